// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Whole frames as the frame loop runs them: start-up as the game does it,
// the title screen, Enter, twenty shots that each bring a rock down, the
// level-up at 20, and the ends of a game; checking the score, the tables
// and every sound, track, present and pause the game asks for.
#include "common.h"

#include <cstring>
#include <vector>

#include "frame.h"
#include "platform.h"
#include "shell.h"

namespace {

using calls = std::vector<std::string>;

// Which explosion sound a hit picks is the hit tests' business; here any of
// the three counts as "sample explosion".
calls normalised(const calls &in)
{
    calls out;
    for (const std::string &c : in) {
        out.push_back(c.rfind("sample sounds/explosion/explode", 0) == 0 ? "sample explosion" : c);
    }
    return out;
}

void append(calls &to, const calls &more) { to.insert(to.end(), more.begin(), more.end()); }

// Start-up as the game runs it, sound on, with the clock fixed.
void startgame()
{
    srand(1);
    loadbullets();
    loadhealth();
    loadasteroids();
    instructions();
    if (soundon) {
        gameplaymidi(bgintro, TRUE);
    }
}

void runframe(std::initializer_list<int> keys)
{
    holdkeys(keys);
    frame();
    holdkeys({});
}

// The turret's first bullet leaves (301, 285) and is at 283 when hits are
// tested; a rock at (290, 211) falls to 231 by then and holds it.
constexpr int ROCK_X = 290;
constexpr int ROCK_Y = 211;

// The player may press F2 once on the title screen to play without sound.
class ScriptedGame : public GameTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ScriptedGame, TitleEnterTwentyHitsAndTheLevelUp)
{
    bool mute = GetParam();
    startgame();
    EXPECT_EQ(platformcalls, (calls{"midi sounds/background/intro.mid"}));
    asteroid rocksatstart[TABLE_SIZE];
    pickup pickupsatstart[TABLE_SIZE];
    memcpy(rocksatstart, gameasteroids, sizeof gameasteroids);
    memcpy(pickupsatstart, gamehealth, sizeof gamehealth);

    // Title screen: the instructions presented unchanged, nothing moves.
    platformcalls.clear();
    runframe({});
    runframe(mute ? std::initializer_list<int>{KEY_F2} : std::initializer_list<int>{});
    runframe({});
    EXPECT_EQ(platformcalls, (calls{"present", "present", "present"}));
    EXPECT_EQ(soundon, !mute);
    EXPECT_EQ(presentedpixel(0, 0), insc());
    EXPECT_EQ(presentedpixel(639, 591), insc());
    EXPECT_FALSE(anywhite(screen));
    EXPECT_EQ(memcmp(rocksatstart, gameasteroids, sizeof gameasteroids), 0);
    EXPECT_EQ(memcmp(pickupsatstart, gamehealth, sizeof gamehealth), 0);

    // Only the player's rock takes part at level 1: the others wait far up.
    for (int i = 0; i < 5; i++) {
        gameasteroids[i] = asteroid{560, -5000 - i, FALLING};
    }
    for (int i = 0; i < 2; i++) {
        gamehealth[i] = pickup{560, -5000 - i, GREEN_PICKUP};
    }

    platformcalls.clear();
    runframe({KEY_ENTER});
    calls expected = {"stopmidi", "present", "rest 2000"};
    if (!mute) {
        expected.push_back("midi sounds/background/level1.mid");
    }
    expected.push_back("present");
    EXPECT_EQ(platformcalls, expected);
    EXPECT_FALSE(show);
    EXPECT_TRUE(textat(screen, "Earth's Population", 20, 567));
    EXPECT_EQ(presentedpixel(639, 560), bargreen());
    EXPECT_EQ(presentedpixel(305, 345), shipc());

    gameasteroids[0] = asteroid{ROCK_X, ROCK_Y + 19, FALLING};
    for (int shotno = 1; shotno <= 20; shotno++) {
        SCOPED_TRACE(shotno);
        platformcalls.clear();
        runframe({KEY_SPACE});
        expected.clear();
        if (!mute) {
            append(expected, {"sample sounds/gun/shot.wav", "sample explosion"});
        }
        if (shotno == 20) {
            append(expected, {"stopmidi", "sample sounds/levelup/levelup.wav", "midi sounds/background/level2.mid"});
        }
        expected.push_back("present");
        if (shotno == 20) {
            expected.push_back("rest 2000");
        }
        ASSERT_EQ(normalised(platformcalls), expected);
        ASSERT_EQ(cgame->score(), shotno);
        EXPECT_EQ(gamefire[99].x, 0);
        EXPECT_EQ(gamefire[99].y, 0);
        EXPECT_GE(gameasteroids[0].x, 0);
        EXPECT_LE(gameasteroids[0].x, 599);
        EXPECT_LE(gameasteroids[0].y, 0);

        // Put the rock back in the line of fire and wait out the cool-down.
        gameasteroids[0] = asteroid{ROCK_X, ROCK_Y, FALLING};
        if (shotno < 20) {
            platformcalls.clear();
            for (int f = 0; f < 19; f++) {
                runframe({});
            }
            ASSERT_EQ(platformcalls, calls(19, "present"));
        }
    }
    EXPECT_EQ(cgame->getLevel(), 2);
    EXPECT_TRUE(newlevel);
    EXPECT_FALSE(paused);
    EXPECT_TRUE(textat(screen, "Level 2", 275, 246));
    EXPECT_EQ(cgame->getHealth(), 100);
    EXPECT_EQ(bulletspeed, 2);
    for (int i = 0; i < TABLE_SIZE; i++) {
        EXPECT_FALSE(bulletactive(gamefire[i])) << i;
    }

    // Level 2 brings the sixth rock and two more pickups into play from
    // where start-up put them; the banner is gone from the next frame.
    platformcalls.clear();
    runframe({});
    EXPECT_EQ(gameasteroids[5].x, rocksatstart[5].x);
    EXPECT_EQ(gameasteroids[5].y, rocksatstart[5].y + 1);
    EXPECT_EQ(gameasteroids[6].y, rocksatstart[6].y);
    EXPECT_EQ(gamehealth[2].y, pickupsatstart[2].y + 1);
    EXPECT_EQ(gamehealth[3].y, pickupsatstart[3].y + 1);
    EXPECT_EQ(gamehealth[4].y, pickupsatstart[4].y);
    EXPECT_FALSE(textat(screen, "Level 2", 275, 246));

    // Esc: the frame runs to its end, present included, and the game is over.
    platformcalls.clear();
    runframe({KEY_ESC});
    EXPECT_TRUE(cgame->isOver());
    EXPECT_EQ(callsstarting("present").size(), 1u);
    EXPECT_EQ(cgame->score(), 20);
}

INSTANTIATE_TEST_SUITE_P(Sound, ScriptedGame, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "MutedOnTheTitle" : "SoundOn");
                         });

class PlayFrames : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        startgame();
        parkworld();
        runframe({KEY_ENTER});
        platformcalls.clear();
    }
};

// The loss is found by the next frame's checkgame, after the landings of the
// frame before have emptied the planet.
TEST_F(PlayFrames, LandingsEmptyThePlanetAndTheNextFrameLoses)
{
    for (int f = 1; f <= 4; f++) {
        SCOPED_TRACE(f);
        for (int i = 0; i < 5; i++) {
            gameasteroids[i] = asteroid{100 * i, 490, FALLING};
        }
        platformcalls.clear();
        runframe({});
        EXPECT_EQ(normalised(platformcalls), (calls{"sample explosion", "sample explosion", "sample explosion",
                                                    "sample explosion", "sample explosion", "present"}));
        EXPECT_EQ(cgame->getHealth(), 100 - 25 * f);
        EXPECT_FALSE(cgame->isOver());
    }
    EXPECT_EQ(presentedpixel(0, 560), barred());

    parkworld();
    platformcalls.clear();
    runframe({});
    EXPECT_TRUE(cgame->isOver());
    EXPECT_EQ(platformcalls, (calls{"stopmidi", "sample sounds/over/end.wav", "present", "rest 6500", "present"}));
}

// A frame that loses and then reaches 20 still shows its banner and pauses.
TEST_F(PlayFrames, AnEndingFrameStillShowsItsLevelBanner)
{
    cgame->modifyhealth(-100);
    cgame->increaseScore(19);
    gameasteroids[0] = asteroid{ROCK_X, ROCK_Y + 19, FALLING};
    gamefire[50] = bullet{301, 285, 0};
    runframe({});
    EXPECT_TRUE(cgame->isOver());
    EXPECT_EQ(cgame->score(), 20);
    EXPECT_EQ(normalised(platformcalls),
              (calls{"stopmidi", "sample sounds/over/end.wav", "present", "rest 6500", "sample explosion", "stopmidi",
                     "sample sounds/levelup/levelup.wav", "midi sounds/background/level2.mid", "present",
                     "rest 2000"}));
    EXPECT_TRUE(textat(screen, "Level 2", 275, 246));
}

// Two hits in one frame carry the score from 19 past 20: no level-up.
TEST_F(PlayFrames, TwoHitsInOneFrameSkipTheThreshold)
{
    cgame->increaseScore(19);
    gameasteroids[0] = asteroid{ROCK_X, ROCK_Y + 19, FALLING};
    gameasteroids[1] = asteroid{ROCK_X + 100, ROCK_Y + 19, FALLING};
    gamefire[50] = bullet{301, 285, 0};
    gamefire[51] = bullet{401, 285, 0};
    runframe({});
    EXPECT_EQ(cgame->score(), 21);
    EXPECT_EQ(cgame->getLevel(), 1);
    EXPECT_EQ(normalised(platformcalls), (calls{"sample explosion", "sample explosion", "present"}));
}

} // namespace

namespace {

// The same start and first hit with the generated catalogue from the build.
class RealCatalogue : public GameTest {};

TEST_F(RealCatalogue, TitleEnterAndAHit)
{
    loadrealassets();
    ASSERT_EQ(firstmissingasset(), nullptr);
    startgame();
    platformcalls.clear();
    runframe({});
    for (int y = 0; y < 592; y += 37) {
        for (int x = 0; x < 640; x += 41) {
            ASSERT_EQ(presentedpixel(x, y), getpixel(ins, x, y)) << x << ", " << y;
        }
    }
    parkworld();
    runframe({KEY_ENTER});
    EXPECT_TRUE(textat(screen, "Earth's Population", 20, 567));
    EXPECT_EQ(presentedpixel(639, 560), bargreen());

    gameasteroids[0] = asteroid{ROCK_X, ROCK_Y + 19, FALLING};
    platformcalls.clear();
    runframe({KEY_SPACE});
    EXPECT_EQ(cgame->score(), 1);
    EXPECT_EQ(normalised(platformcalls), (calls{"sample sounds/gun/shot.wav", "sample explosion", "present"}));
}

} // namespace
