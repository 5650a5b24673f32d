// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The outcome and the levels: the caption, the five score thresholds with
// their alternating latch, the banner pause, and the lost and won game.
#include "common.h"

#include <vector>

#include "frame.h"

namespace {

using calls = std::vector<std::string>;

class Outcome : public GameTest {
protected:
    void SetUp() override
    {
        resetwithstandins();
        show = false;
        clear_to_color(buffer, bgc());
    }

    // Raises the score to `target` and runs the level steps as a frame does.
    static void reach(int target)
    {
        cgame->increaseScore(target - cgame->score());
        levelup();
        levelupRest();
    }
};

TEST_F(Outcome, CaptionOnlyAfterTheTitleScreen)
{
    show = true;
    showinfo();
    EXPECT_FALSE(anywhite(buffer));
    show = false;
    showinfo();
    EXPECT_TRUE(textat(buffer, "Earth's Population", 20, 567));
}

struct rowcase {
    int score;
    const char *banner;
    const char *track;
    int level;
};

const rowcase rows[] = {
    {20, "Level 2", "midi sounds/background/level2.mid", 2},
    {40, "Level 3", "midi sounds/background/level3.mid", 3},
    {60, "Level 4", "midi sounds/background/level4.mid", 4},
    {80, "Level 5", "midi sounds/background/level5.mid", 5},
    {100, "Final Level", "midi sounds/background/level6.mid", 6},
};

// Each threshold in turn, with sound on and off: the jingle and the track
// play regardless, the banner is written, the level rises, one pause.
class Threshold : public Outcome, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(Threshold, FiresItsRowOnce)
{
    const rowcase &row = rows[std::get<0>(GetParam())];
    soundon = std::get<1>(GetParam());
    for (const rowcase &before : rows) {
        if (before.score == row.score) {
            break;
        }
        reach(before.score);
    }
    platformcalls.clear();
    clear_to_color(buffer, bgc());
    cgame->increaseScore(row.score - cgame->score());
    levelup();
    EXPECT_TRUE(paused);
    EXPECT_EQ(cgame->getLevel(), row.level);
    EXPECT_TRUE(textat(buffer, row.banner, 275, 246));
    levelupRest();
    EXPECT_FALSE(paused);
    EXPECT_EQ(platformcalls, (calls{"stopmidi", "sample sounds/levelup/levelup.wav", row.track, "rest 2000"}));

    // The score staying at the threshold fires and pauses no more.
    platformcalls.clear();
    for (int i = 0; i < 3; i++) {
        levelup();
        levelupRest();
    }
    EXPECT_TRUE(platformcalls.empty());
    EXPECT_EQ(cgame->getLevel(), row.level);
}

INSTANTIATE_TEST_SUITE_P(Rows, Threshold, ::testing::Combine(::testing::Range(0, 5), ::testing::Bool()));

TEST_F(Outcome, NothingFiresBetweenOrAfterTheThresholds)
{
    for (int s = 0; s <= 149; s++) {
        reach(s);
    }
    EXPECT_EQ(cgame->getLevel(), 6);
    EXPECT_TRUE(newlevel);
    EXPECT_EQ(callsstarting("sample").size(), 5u);
    EXPECT_EQ(callsstarting("rest 2000").size(), 5u);
    EXPECT_EQ(platformcalls.size(), 20u);
}

// Jumping from 19 to 21 misses the row at 20 and keeps the latch, so 40
// does not fire either; 60 then shows "Level 4" while the level becomes 2.
TEST_F(Outcome, SkippingTwentySkipsFortyToo)
{
    reach(19);
    reach(21);
    for (int s = 22; s <= 59; s++) {
        reach(s);
    }
    EXPECT_TRUE(platformcalls.empty());
    EXPECT_EQ(cgame->getLevel(), 1);
    EXPECT_FALSE(newlevel);

    cgame->increaseScore(1);
    levelup();
    EXPECT_TRUE(textat(buffer, "Level 4", 275, 246));
    levelupRest();
    EXPECT_EQ(cgame->getLevel(), 2);
    EXPECT_EQ(platformcalls,
              (calls{"stopmidi", "sample sounds/levelup/levelup.wav", "midi sounds/background/level4.mid", "rest 2000"}));

    platformcalls.clear();
    reach(80);
    EXPECT_EQ(cgame->getLevel(), 3);
    EXPECT_EQ(callsstarting("midi"), (calls{"midi sounds/background/level5.mid"}));
}

TEST_F(Outcome, LevelPauseNeedsABannerOfTheSameFrame)
{
    cgame->increaseScore(20);
    levelupRest();
    EXPECT_TRUE(platformcalls.empty());
    paused = true;
    cgame->increaseScore(1);
    levelupRest();
    EXPECT_TRUE(platformcalls.empty());
    EXPECT_TRUE(paused);
}

// The loss test, then the win test whatever the loss test found.
struct endcase {
    const char *name;
    int health;
    int score;
    bool sound;
    bool over;
    calls expected;
    int (*picture)(); // colour at (300, 300) after the step, or null
};

const calls LOSS = {"stopmidi", "sample sounds/over/end.wav", "present", "rest 6500"};
const calls WIN = {"stopmidi", "sample sounds/won/praise.wav", "midi sounds/won/wongame.mid", "present",
                   "rest 10000"};

calls both()
{
    calls c = LOSS;
    c.insert(c.end(), WIN.begin(), WIN.end());
    return c;
}

class Ending : public Outcome, public ::testing::WithParamInterface<endcase> {};

TEST_P(Ending, PlaysPresentsAndPauses)
{
    const endcase &c = GetParam();
    cgame->modifyhealth(c.health - 100);
    cgame->increaseScore(c.score);
    soundon = c.sound;
    checkgame();
    EXPECT_EQ(cgame->isOver(), c.over);
    EXPECT_EQ(platformcalls, c.expected);
    if (c.picture) {
        EXPECT_EQ(getpixel(buffer, 300, 300), c.picture());
        EXPECT_EQ(presentedpixel(300, 300), c.picture());
    } else {
        EXPECT_EQ(getpixel(buffer, 300, 300), bgc());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Ending,
    ::testing::Values(endcase{"Playing", 1, 149, true, false, {}, nullptr},
                      endcase{"Lost", 0, 10, true, true, LOSS, gameoverc},
                      endcase{"LostWithSoundOff", 0, 10, false, true, LOSS, gameoverc},
                      endcase{"WonAtExactly150", 50, 150, true, true, WIN, wonc},
                      endcase{"WonAbove150WithSoundOff", 50, 151, false, true, WIN, wonc},
                      endcase{"LostAndWonInOneStep", 0, 150, true, true, both(), wonc}),
    [](const ::testing::TestParamInfo<endcase> &info) { return std::string(info.param.name); });

TEST_F(Outcome, PicturesSitAtTheirPlaces)
{
    cgame->modifyhealth(-100);
    checkgame();
    EXPECT_EQ(getpixel(buffer, 220, 200), gameoverc());
    EXPECT_EQ(getpixel(buffer, 219, 200), bgc());
    EXPECT_EQ(getpixel(buffer, 220, 199), bgc());

    resetwithstandins();
    clear_to_color(buffer, bgc());
    cgame->increaseScore(150);
    checkgame();
    EXPECT_EQ(getpixel(buffer, 200, 200), wonc());
    EXPECT_EQ(getpixel(buffer, 199, 200), bgc());
    EXPECT_EQ(getpixel(buffer, 200, 199), bgc());
}

} // namespace
