// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The generated catalogue as the library reads it: every file loads, the
// pictures come in at the game's colour depth and the sizes the game's
// geometry needs, the samples as 16-bit sound.
#include <gtest/gtest.h>

#include <allegro.h>
#include <string>

#include "assets.h"
#include "headless.h"

namespace {

class Catalogue : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loadrealassets(); }
};

TEST_F(Catalogue, EveryFileLoads)
{
    for (const assetfile &a : assetfiles) {
        EXPECT_NE(*a.handle, nullptr) << a.path;
    }
}

struct picturesize {
    BITMAP **image;
    const char *name;
    int w;
    int h;
};

TEST_F(Catalogue, PicturesHaveTheSizesTheGameDrawsThemAt)
{
    const picturesize sizes[] = {
        {&ins, "instructions", 640, 592}, {&bg, "background", 640, 592},
        {&green, "green", 24, 24},        {&yellow, "yellow", 24, 24},
        {&pink, "pink", 24, 24},
    };
    for (const picturesize &s : sizes) {
        ASSERT_NE(*s.image, nullptr) << s.name;
        EXPECT_EQ((*s.image)->w, s.w) << s.name;
        EXPECT_EQ((*s.image)->h, s.h) << s.name;
    }
    // The bullet: a few pixels wide, 12 to 15 tall.
    EXPECT_LE(fire->w, 6);
    EXPECT_GE(fire->h, 12);
    EXPECT_LE(fire->h, 15);
}

TEST_F(Catalogue, PicturesComeInAtTheScreenDepthAndSpritesUseMagicPink)
{
    for (int i = MIDI_COUNT + SAMPLE_COUNT; i < ASSET_COUNT; i++) {
        BITMAP *image = static_cast<BITMAP *>(*assetfiles[i].handle);
        ASSERT_NE(image, nullptr) << assetfiles[i].path;
        EXPECT_EQ(bitmap_color_depth(image), 32) << assetfiles[i].path;
    }
    BITMAP *sprites[] = {ship, fire, lasteroid, masteroid, sasteroid, explosion, green, yellow, pink, won, gameover};
    for (BITMAP *sprite : sprites) {
        bool transparent = false;
        for (int y = 0; y < sprite->h && !transparent; y++) {
            for (int x = 0; x < sprite->w && !transparent; x++) {
                transparent = getpixel(sprite, x, y) == bitmap_mask_color(sprite);
            }
        }
        EXPECT_TRUE(transparent) << "a sprite of " << sprite->w << " x " << sprite->h << " has no see-through pixel";
    }
}

TEST_F(Catalogue, SamplesAreSixteenBitSoundOfSomeLength)
{
    for (int i = MIDI_COUNT; i < MIDI_COUNT + SAMPLE_COUNT; i++) {
        SAMPLE *sample = static_cast<SAMPLE *>(*assetfiles[i].handle);
        ASSERT_NE(sample, nullptr) << assetfiles[i].path;
        EXPECT_EQ(sample->bits, 16) << assetfiles[i].path;
        EXPECT_GT(sample->len, sample->freq / 20u) << assetfiles[i].path; // at least 50 ms
    }
}

TEST_F(Catalogue, TracksHaveMusicInThem)
{
    for (int i = 0; i < MIDI_COUNT; i++) {
        MIDI *track = static_cast<MIDI *>(*assetfiles[i].handle);
        ASSERT_NE(track, nullptr) << assetfiles[i].path;
        int bytes = 0;
        for (const auto &t : track->track) {
            bytes += t.len;
        }
        EXPECT_GT(bytes, 1000) << assetfiles[i].path; // half a minute of notes, not a stub
    }
}

} // namespace
