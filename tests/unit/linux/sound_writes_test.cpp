// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The watch over the sound device's writes, on ALSA's own "null" device:
// writes pass through the game's snd_pcm_writei to ALSA, and only writes
// that have all failed for longer than the span count as a failing device.
#include <gtest/gtest.h>

#include <chrono>
#include <cerrno>
#include <dlfcn.h>
#include <thread>

#include "port.h"

extern "C" long snd_pcm_writei(void *pcm, const void *buffer, unsigned long frames);

namespace {

using namespace std::chrono_literals;

// ALSA's values, from its headers, which the game's build does without.
constexpr int PLAYBACK = 0;
constexpr int S16_LE = 2;
constexpr int RW_INTERLEAVED = 3;
constexpr unsigned int RATE = 44100;
constexpr unsigned int LATENCY_US = 50000;
constexpr unsigned long FRAMES = 64;

class NullDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        alsa = dlopen("libasound.so.2", RTLD_NOW);
        if (alsa == nullptr) {
            GTEST_SKIP() << "no ALSA library: " << dlerror();
        }
        auto open = reinterpret_cast<int (*)(void **, const char *, int, int)>(dlsym(alsa, "snd_pcm_open"));
        auto setparams = reinterpret_cast<int (*)(void *, int, int, unsigned int, unsigned int, int, unsigned int)>(
            dlsym(alsa, "snd_pcm_set_params"));
        drop = reinterpret_cast<int (*)(void *)>(dlsym(alsa, "snd_pcm_drop"));
        prepare = reinterpret_cast<int (*)(void *)>(dlsym(alsa, "snd_pcm_prepare"));
        close = reinterpret_cast<int (*)(void *)>(dlsym(alsa, "snd_pcm_close"));
        if (open(&pcm, "null", PLAYBACK, 0) != 0) {
            GTEST_SKIP() << "no ALSA configuration with its null device";
        }
        ASSERT_EQ(setparams(pcm, S16_LE, RW_INTERLEAVED, 2, RATE, 1, LATENCY_US), 0);
        forgetsoundwrites();
    }

    void TearDown() override
    {
        if (pcm != nullptr) {
            close(pcm);
        }
        if (alsa != nullptr) {
            dlclose(alsa);
        }
    }

    long write() { return snd_pcm_writei(pcm, silence, FRAMES); }

    // A stopped device refuses writes until it is prepared again.
    long refusedwrite()
    {
        drop(pcm);
        long written = write();
        prepare(pcm);
        return written;
    }

    void *alsa = nullptr;
    void *pcm = nullptr;
    int (*drop)(void *) = nullptr;
    int (*prepare)(void *) = nullptr;
    int (*close)(void *) = nullptr;
    short silence[FRAMES * 2] = {};
};

TEST_F(NullDevice, WritesThatGoThroughAreNoFailure)
{
    EXPECT_EQ(write(), static_cast<long>(FRAMES));
    std::this_thread::sleep_for(2ms);
    EXPECT_FALSE(soundwritesfailing(0ms));
}

TEST_F(NullDevice, FailedWritesCountOnlyOnceTheSpanHasPassed)
{
    EXPECT_EQ(refusedwrite(), -EBADFD);
    EXPECT_FALSE(soundwritesfailing(1h));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(refusedwrite(), -EBADFD);
    // Timed from the first failure, not the last.
    EXPECT_TRUE(soundwritesfailing(10ms));
}

TEST_F(NullDevice, OneWriteThatGoesThroughOrANewDeviceEndsTheFailure)
{
    refusedwrite();
    std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(soundwritesfailing(0ms));
    EXPECT_EQ(write(), static_cast<long>(FRAMES));
    EXPECT_FALSE(soundwritesfailing(0ms));

    refusedwrite();
    std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(soundwritesfailing(0ms));
    forgetsoundwrites();
    EXPECT_FALSE(soundwritesfailing(0ms));
}

} // namespace
