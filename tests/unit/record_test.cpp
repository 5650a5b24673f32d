// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game record: population clamping, the fast-shot budget, the end flag.
#include <gtest/gtest.h>

#include "game.h"

namespace {

struct healthcase {
    int start;
    int delta;
    int expected;
};

class HealthClamp : public ::testing::TestWithParam<healthcase> {};

TEST_P(HealthClamp, AddsThenClampsToTheRange)
{
    game g;
    // modifyhealth adds a difference, so the step to the starting value is worked out from the
    // current one: from 100 to 98 it is -2.
    g.modifyhealth(GetParam().start - g.getHealth());
    // Stops the case here on failure, since the clamp would otherwise be judged from the wrong
    // start.
    ASSERT_EQ(g.getHealth(), GetParam().start);
    g.modifyhealth(GetParam().delta);
    EXPECT_EQ(g.getHealth(), GetParam().expected);
}

// 98 + 5 would be 103 and stops at 100, and 3 - 5 would be -2 and stops at 0.
INSTANTIATE_TEST_SUITE_P(Record, HealthClamp,
                         ::testing::Values(healthcase{98, 5, 100}, healthcase{100, 5, 100},
                                           healthcase{3, -5, 0}, healthcase{0, -5, 0},
                                           healthcase{50, -5, 45}, healthcase{50, 5, 55},
                                           healthcase{100, -1000, 0}, healthcase{0, 1000, 100}));

TEST(Record, StartsAsANewGame)
{
    game g;
    EXPECT_FALSE(g.isOver());
    EXPECT_EQ(g.getLevel(), 1);
    EXPECT_EQ(g.getHealth(), 100);
    EXPECT_EQ(g.score(), 0);
    EXPECT_FALSE(g.fastshot());
}

TEST(Record, FastShotBudgetNeverGoesNegative)
{
    game g;
    // Asking also spends, so this call on an empty budget must cost nothing. Were it to go to -1,
    // the 40 shots counted below would come out short.
    EXPECT_FALSE(g.fastshot());
    g.increaseFastshot();
    g.increaseFastshot();
    int taken = 0;
    while (g.fastshot()) {
        taken++;
    }
    EXPECT_EQ(taken, 40);
    EXPECT_FALSE(g.fastshot());
}

TEST(Record, OverStaysOverAndScoreAndLevelOnlyRise)
{
    game g;
    g.setOver();
    // Set twice to show that the flag is not a toggle.
    g.setOver();
    EXPECT_TRUE(g.isOver());
    g.increaseScore(1);
    g.increaseScore(2);
    EXPECT_EQ(g.score(), 3);
    g.levelup();
    EXPECT_EQ(g.getLevel(), 2);
}

TEST(Record, GlobalRecordExistsBeforeMain)
{
    // Stops the test before the line below would follow a null pointer.
    ASSERT_NE(cgame, nullptr);
    EXPECT_FALSE(cgame->isOver());
}

} // namespace
