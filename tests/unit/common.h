// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Shared helpers of the unit tests: the stand-in catalogue made once and
// put back for every test, a small reference of the spawn draws, a parked
// world, and pixel checks on bitmaps.
#ifndef EARTHGUARD_UNIT_COMMON_H
#define EARTHGUARD_UNIT_COMMON_H

#include <gtest/gtest.h>

#include <allegro.h>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "assets.h"
#include "game.h"
#include "headless.h"
#include "world.h"

// The stand-in sprites' colours (see makestandinassets).
inline int insc() { return makecol(10, 20, 30); }
inline int bgc() { return makecol(0, 0, 40); }
inline int shipc() { return makecol(200, 200, 200); }
inline int firec() { return makecol(255, 255, 0); }
inline int largec() { return makecol(150, 100, 50); }
inline int mediumc() { return makecol(140, 90, 40); }
inline int smallc() { return makecol(130, 80, 30); }
inline int explosionc() { return makecol(255, 128, 0); }
inline int greenc() { return makecol(0, 255, 0); }
inline int yellowc() { return makecol(255, 255, 1); }
inline int pinkc() { return makecol(255, 100, 200); }
inline int wonc() { return makecol(0, 0, 255); }
inline int gameoverc() { return makecol(128, 0, 0); }
inline int barred() { return makecol(255, 0, 0); }
inline int bargreen() { return makecol(0, 200, 0); }
inline int white() { return makecol(255, 255, 255); }

// resetgame() plus the stand-in catalogue, made on first use and reused.
inline void resetwithstandins()
{
    static void *made[ASSET_COUNT];
    static bool ready = false;
    resetgame();
    if (!ready) {
        makestandinassets();
        for (int i = 0; i < ASSET_COUNT; i++) {
            made[i] = *assetfiles[i].handle;
        }
        ready = true;
    }
    for (int i = 0; i < ASSET_COUNT; i++) {
        *assetfiles[i].handle = made[i];
    }
}

// Base of the fixtures: a reset game with stand-ins before each test, and
// the process-start state put back after it for whatever runs next.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override { resetwithstandins(); }
    void TearDown() override { resetgame(); }
};

// Reference of the generator's use with the fixed clock: a reseed reads the
// clock, draws one number and seeds with their sum modulo 2^32; a spawn
// reseeds, then draws x in 0..599 and y in -999..0.
inline unsigned int refseed(time_t clock, int r)
{
    return static_cast<unsigned int>(static_cast<uint64_t>(clock) + static_cast<uint64_t>(r));
}

inline void refreseed(time_t clock)
{
    int r = rand();
    srand(refseed(clock, r));
}

struct place {
    int x;
    int y;
};

inline place refspawn(time_t clock)
{
    refreseed(clock);
    place p;
    p.x = rand() % 600;
    p.y = -(rand() % 1000);
    return p;
}

inline const char *explosionsample(int r)
{
    static const char *names[] = {"sample sounds/explosion/explode1.wav",
                                  "sample sounds/explosion/explode2.wav",
                                  "sample sounds/explosion/explode3.wav"};
    return names[r];
}

// Every spawned asteroid and every pickup far above the window, where no
// bullet slot reaches them and nothing lands for thousands of frames.
inline void parkworld()
{
    for (int i = 0; i < SPAWNED_ASTEROIDS; i++) {
        gameasteroids[i] = asteroid{560, -5000 - i, FALLING};
    }
    for (int i = 0; i < TABLE_SIZE; i++) {
        gamehealth[i] = pickup{560, -5000 - i, GREEN_PICKUP};
    }
}

// Text as the game writes it: white, transparent, built-in font. Checks that
// the bitmap's white pixels around (x, y) are exactly those of `text` there.
inline ::testing::AssertionResult textat(BITMAP *bmp, const char *text, int x, int y)
{
    int w = text_length(font, text);
    int h = text_height(font);
    BITMAP *want = create_bitmap(bmp->w, bmp->h);
    clear_to_color(want, 0);
    textout_ex(want, font, text, x, y, white(), -1);
    int inked = 0;
    std::string bad;
    for (int py = y - 8; py < y + h + 8; py++) {
        for (int px = x - 8; px < x + w + 8; px++) {
            if (px < 0 || py < 0 || px >= bmp->w || py >= bmp->h) {
                continue;
            }
            bool expected = getpixel(want, px, py) == white();
            bool got = getpixel(bmp, px, py) == white();
            inked += expected;
            if (expected != got && bad.empty()) {
                bad = "first difference at (" + std::to_string(px) + ", " + std::to_string(py) + ")";
            }
        }
    }
    destroy_bitmap(want);
    if (inked == 0) {
        return ::testing::AssertionFailure() << "the reference text has no ink";
    }
    if (!bad.empty()) {
        return ::testing::AssertionFailure() << "\"" << text << "\" not at (" << x << ", " << y << "): " << bad;
    }
    return ::testing::AssertionSuccess();
}

// Whether any pixel of the bitmap is white.
inline bool anywhite(BITMAP *bmp)
{
    for (int py = 0; py < bmp->h; py++) {
        for (int px = 0; px < bmp->w; px++) {
            if (getpixel(bmp, px, py) == white()) {
                return true;
            }
        }
    }
    return false;
}

#endif
