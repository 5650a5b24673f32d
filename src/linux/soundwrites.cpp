// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Which writes to the sound device went through. The library's ALSA module
// (loaded by the library at run time) finds this snd_pcm_writei before
// ALSA's own, as the game exports it, and each write is passed on to ALSA.
// A driver whose stream failed as it connected (a sound server that was
// still starting) gets an error from every write, yet goes on mixing: its
// voices move as if it played.
#include "port.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>

namespace {

using steady = std::chrono::steady_clock;
using pcmwrite = long (*)(void *, const void *, unsigned long);

constexpr steady::rep NOT_FAILING = 0;

// When the writes began to fail, with none gone through since; written by
// the library's sound thread, read by the frame loop's watch.
std::atomic<steady::rep> failingsince{NOT_FAILING};

// How many writes found the device run dry (the server played all it had).
std::atomic<long> underruns{0};

pcmwrite alsawrite()
{
    void *alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    return alsa == nullptr ? nullptr : reinterpret_cast<pcmwrite>(dlsym(alsa, "snd_pcm_writei"));
}

void notewrite(long written)
{
    if (written == -EPIPE || written == -ESTRPIPE) {
        underruns.fetch_add(1);
    }
    if (written >= 0) {
        failingsince.store(NOT_FAILING);
    } else if (written != -EAGAIN) {
        // A full device (EAGAIN) is neither: the driver tries again.
        steady::rep since = NOT_FAILING;
        failingsince.compare_exchange_strong(since, steady::now().time_since_epoch().count());
    }
}

} // namespace

extern "C" long snd_pcm_writei(void *pcm, const void *buffer, unsigned long frames)
{
    static const pcmwrite alsa = alsawrite();
    long written = alsa == nullptr ? -ENOSYS : alsa(pcm, buffer, frames);
    notewrite(written);
    return written;
}

bool soundwritesfailing(std::chrono::milliseconds span)
{
    steady::rep since = failingsince.load();
    return since != NOT_FAILING && steady::now().time_since_epoch() - steady::duration(since) > span;
}

long soundunderruns()
{
    return underruns.load();
}

void forgetsoundwrites()
{
    failingsince.store(NOT_FAILING);
}

// ALSA never holds a device back: a device that does not play has failed.
bool soundheldback() { return false; }

// ALSA's device plays on through a hold; it costs little.
void restsound(bool) {}
