// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The voice rule on a stand-in mixer: a sample started again before its
// voice has played takes that voice, and a group that starts together is
// held under the effects' ceiling.
#include <gtest/gtest.h>

#include <allegro.h>
#include <cmath>
#include <map>
#include <vector>

#include "voices.h"

namespace {

// The stand-in mixer: voices numbered as started; the test moves them.
struct standin {
    std::vector<const SAMPLE *> sample;
    std::vector<int> volume;
    std::vector<int> position;
    int gain = 255;
};
standin mixer;

int standinplay(const SAMPLE *spl, int vol, int, int, int)
{
    mixer.sample.push_back(spl);
    mixer.volume.push_back(vol);
    mixer.position.push_back(0);
    return static_cast<int>(mixer.sample.size()) - 1;
}
int standinposition(int voice) { return mixer.position[voice]; }
const SAMPLE *standinplaying(int voice) { return mixer.position[voice] < 0 ? nullptr : mixer.sample[voice]; }
void standinsetvolume(int voice, int volume) { mixer.volume[voice] = volume; }
int standingain() { return mixer.gain; }

// A 16-bit mono sample of `len` frames, each at `value` (-1..1) of full scale.
SAMPLE *flatsample(double value, int len = 64)
{
    SAMPLE *s = create_sample(16, FALSE, 44100, len);
    for (int i = 0; i < len; i++) {
        static_cast<unsigned short *>(s->data)[i] = static_cast<unsigned short>(std::lround(32768 + value * 32767));
    }
    return s;
}

double ceiling() { return std::pow(10.0, EFFECTS_CEILING_DB / 20.0); }

class Voices : public ::testing::Test {
protected:
    void SetUp() override
    {
        mixer = standin{};
        usevoicecalls({standinplay, standinposition, standinplaying, standinsetvolume, standingain});
    }
    void TearDown() override
    {
        uselibraryvoices();
        for (SAMPLE *s : made) {
            destroy_sample(s);
        }
    }
    SAMPLE *sample(double value, int len = 64)
    {
        made.push_back(flatsample(value, len));
        return made.back();
    }
    // What the group peaks at in the mixer's output, from the stand-in's volumes.
    double outputpeak()
    {
        std::vector<int> vols;
        for (size_t v = 0; v < mixer.sample.size(); v++) {
            if (mixer.position[v] == 0) {
                vols.push_back(mixer.volume[v]);
            }
        }
        std::vector<const SAMPLE *> spls;
        for (size_t v = 0; v < mixer.sample.size(); v++) {
            if (mixer.position[v] == 0) {
                spls.push_back(mixer.sample[v]);
            }
        }
        return alignedpeak(spls.data(), vols.data(), static_cast<int>(spls.size())) * mixer.gain / 255.0;
    }
    std::vector<SAMPLE *> made;
};

TEST_F(Voices, TheAlignedPeakIsThatOfTheSum)
{
    SAMPLE *up = sample(0.5);
    SAMPLE *down = sample(-0.25);
    SAMPLE *shortup = sample(0.5, 8);
    const struct {
        std::vector<const SAMPLE *> samples;
        std::vector<int> volumes;
        double peak;
    } cases[] = {
        {{up}, {255}, 0.5},
        {{up}, {51}, 0.1},
        {{up, up}, {255, 255}, 1.0},         // one sample twice: twice its amplitude
        {{up, down}, {255, 255}, 0.25},      // opposite signs take away
        {{up, shortup}, {255, 255}, 1.0},    // while both sound
        {{down, shortup}, {255, 255}, 0.25}, // and after the shorter one ends
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.peak);
        EXPECT_NEAR(alignedpeak(c.samples.data(), c.volumes.data(), static_cast<int>(c.samples.size())), c.peak,
                    1e-3);
    }
}

TEST_F(Voices, ASampleAloneUnderTheCeilingPlaysAsAsked)
{
    SAMPLE *quiet = sample(0.1);
    EXPECT_EQ(startvoice(quiet, 200, 128, 1000, 0), 0);
    ASSERT_EQ(mixer.sample.size(), 1u);
    EXPECT_EQ(mixer.volume[0], 200);
}

TEST_F(Voices, TheSameSampleStartedAgainTakesItsVoiceALittleLouder)
{
    SAMPLE *boom = sample(0.1);
    const int asked = 100;
    const struct {
        int copies;
        double rise_db;
    } cases[] = {{1, 0.0}, {2, COPY_RISE_DB}, {3, COPIES_RISE_MOST_DB}, {4, COPIES_RISE_MOST_DB}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.copies);
        SetUp();
        int voice = -1;
        for (int i = 0; i < c.copies; i++) {
            int v = startvoice(boom, asked, 128, 1000, 0);
            if (i > 0) {
                EXPECT_EQ(v, voice);
            }
            voice = v;
        }
        ASSERT_EQ(mixer.sample.size(), 1u) << "one voice for every copy";
        EXPECT_EQ(mixer.volume[0], std::lround(asked * std::pow(10.0, c.rise_db / 20.0)));
    }
}

TEST_F(Voices, OnceTheMixerHasPlayedAVoiceTheSameSampleStartsAnother)
{
    SAMPLE *boom = sample(0.1);
    startvoice(boom, 100, 128, 1000, 0);
    mixer.position[0] = 512;
    EXPECT_EQ(startvoice(boom, 100, 128, 1000, 0), 1);
    EXPECT_EQ(mixer.volume[0], 100);
    EXPECT_EQ(mixer.volume[1], 100);
    // and one that has ended closes its group too
    mixer.position[1] = -1;
    EXPECT_EQ(startvoice(boom, 100, 128, 1000, 0), 2);
}

TEST_F(Voices, AGroupThatStartsTogetherIsHeldUnderTheCeilingAsOne)
{
    const struct {
        double a, b;
        int gain;
    } cases[] = {{0.9, 0.9, 255}, {0.9, 0.45, 255}, {0.9, 0.9, 100}, {0.9, -0.3, 255}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " + " << c.b << " at " << c.gain);
        SetUp();
        mixer.gain = c.gain;
        SAMPLE *a = sample(c.a);
        SAMPLE *b = sample(c.b);
        startvoice(a, 255, 128, 1000, 0);
        startvoice(b, 255, 128, 1000, 0);
        const double unheld = std::fabs(c.a + c.b) * c.gain / 255.0;
        if (unheld > ceiling()) {
            EXPECT_NEAR(outputpeak(), ceiling(), 0.01);
            // the two keep their balance
            EXPECT_NEAR(mixer.volume[0], mixer.volume[1], 1);
        } else {
            EXPECT_EQ(mixer.volume[0], 255);
            EXPECT_EQ(mixer.volume[1], 255);
        }
    }
}

TEST_F(Voices, VoicesStillSoundingFromEarlierFramesTakeTheirRoomUnderTheCeiling)
{
    const double c = ceiling();
    const struct {
        double earlier;  // value of the voice the mixer is playing
        bool ended;
        double expected; // the new voice's volume, 0-1
    } cases[] = {
        {0.3, false, (c - 0.3) / 0.4},
        {0.3, true, 1.0},                               // an ended voice leaves all of it
        {c, false, std::pow(10.0, -20.0 / 20)},         // one that fills it: turned down as far as it goes
        {0.05, false, 1.0},                             // room enough
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.earlier << (k.ended ? " ended" : ""));
        SetUp();
        SAMPLE *long_ = sample(k.earlier, 4096);
        SAMPLE *boom = sample(0.4, 1024);
        startvoice(long_, 255, 128, 1000, 0);
        mixer.position[0] = k.ended ? -1 : 1024;
        startvoice(boom, 255, 128, 1000, 0);
        ASSERT_EQ(mixer.sample.size(), 2u);
        EXPECT_NEAR(mixer.volume[1], std::min(255.0, 255 * k.expected), 1.0);
        EXPECT_EQ(mixer.volume[0], 255) << "what plays already is left as it is";
    }
}

TEST_F(Voices, ThreeCopiesOfALoudSampleStayUnderTheCeiling)
{
    SAMPLE *boom = sample(0.55);
    for (int i = 0; i < 3; i++) {
        startvoice(boom, 255, 128, 1000, 0);
    }
    ASSERT_EQ(mixer.sample.size(), 1u);
    EXPECT_LE(outputpeak(), ceiling() + 0.005);
    EXPECT_GE(outputpeak(), 0.55 * 0.99);
}

} // namespace
