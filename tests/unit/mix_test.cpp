// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The player's music and effects volumes on top of the mix's own levels.
#include <gtest/gtest.h>

#include <allegro.h>

#include "assets.h"
#include "common.h"
#include "mix.h"
#include "voices.h"
#include <cmath>

namespace {

class Volumes : public ::testing::Test {
protected:
    void TearDown() override
    {
        musicvolume = FULL_VOLUME;
        effectsvolume = FULL_VOLUME;
    }
};

TEST_F(Volumes, StartAtTheMixAsMade)
{
    EXPECT_EQ(musicvolume, FULL_VOLUME);
    EXPECT_EQ(effectsvolume, FULL_VOLUME);
}

TEST_F(Volumes, MusicScalesTheSynthesiserFromSilenceToItsBaseLevel)
{
    const int base = midilevel(FULL_VOLUME);
    ASSERT_GT(base, 0);
    ASSERT_LT(base, FULL_VOLUME); // the music sits under the effects
    const struct {
        int music;
        int expected;
    } cases[] = {
        {0, 0}, {-40, 0}, {FULL_VOLUME, base}, {1000, base}, {128, base * 128 / FULL_VOLUME},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.music);
        EXPECT_EQ(midilevel(c.music), c.expected);
    }
}

TEST_F(Volumes, EffectsScaleEachSamplesOwnVolume)
{
    const struct {
        int vol;
        int effects;
        int expected;
    } cases[] = {
        {255, 255, 255}, {255, 0, 0},  {0, 255, 0},     {255, 128, 128},
        {128, 128, 64},  {255, 300, 255}, {-5, 255, 0}, {255, -1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.vol << " at " << c.effects);
        EXPECT_EQ(effectlevel(c.vol, c.effects), c.expected);
    }
}

TEST_F(Volumes, ApplyingSetsTheLibrarysVolumes)
{
    const struct {
        int music;
        int effects;
    } cases[] = {{FULL_VOLUME, FULL_VOLUME}, {0, FULL_VOLUME}, {100, 30}, {FULL_VOLUME, 0}};
    int digi = -1;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.music << ", " << c.effects);
        musicvolume = c.music;
        effectsvolume = c.effects;
        applyvolumes();
        int d = -1, m = -1;
        get_volume(&d, &m);
        EXPECT_EQ(m, midilevel(c.music));
        // The mixer's own gain is the mix's, whatever the player's volumes:
        // the effects volume goes on each sample, so it never quiets the music.
        if (digi >= 0) {
            EXPECT_EQ(d, digi);
        }
        EXPECT_GT(d, 0);
        digi = d;
    }
}

TEST_F(Volumes, TheEffectsRiseWithTheTracksLevelByLevel)
{
    resetwithstandins();
    int before = 0;
    for (MIDI *track : {level1, level2, level3, level4, level5, level6}) {
        mixfortrack(track);
        EXPECT_GT(effectsovertrack(), before);
        before = effectsovertrack();
    }
    // the last level's leaves room for a sample started more than once
    EXPECT_LE(effectsovertrack() * std::pow(10.0, COPIES_RISE_MOST_DB / 20), FULL_VOLUME + 0.5);
    mixfortrack(nullptr);
    EXPECT_EQ(effectsovertrack(), before) << "no track: the effects keep the last track's level";
    EXPECT_EQ(playedlevel(255), before);
    effectsvolume = 128;
    EXPECT_EQ(playedlevel(255), 128 * before / FULL_VOLUME);
    effectsvolume = 0;
    EXPECT_EQ(playedlevel(255), 0);
}

} // namespace
