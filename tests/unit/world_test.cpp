// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The world tables at start-up, the spawn rule and its use of the random
// generator, and how many asteroids and pickups each level puts in play.
#include "common.h"

#include <vector>

#include "frame.h"

namespace {

class StartUp : public GameTest {
protected:
    void SetUp() override
    {
        resetwithstandins();
        srand(1);
    }

    static void fill()
    {
        loadbullets();
        loadhealth();
        loadasteroids();
    }
};

TEST_F(StartUp, EmptiesEveryBulletSlotButLeavesTheAngle)
{
    for (int i = 0; i < TABLE_SIZE; i++) {
        gamefire[i] = bullet{i + 1, i + 7, 30};
    }
    fill();
    for (int i = 0; i < TABLE_SIZE; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gamefire[i].x, 0);
        EXPECT_EQ(gamefire[i].y, 0);
        EXPECT_EQ(gamefire[i].angle, 30);
    }
}

TEST_F(StartUp, SpawnsThirtyAsteroidsAndAllPickupsAboveTheWindow)
{
    gameasteroids[30] = asteroid{11, 22, 33};
    fill();
    for (int i = 0; i < SPAWNED_ASTEROIDS; i++) {
        SCOPED_TRACE(i);
        EXPECT_GE(gameasteroids[i].x, 0);
        EXPECT_LE(gameasteroids[i].x, 599);
        EXPECT_GE(gameasteroids[i].y, -999);
        EXPECT_LE(gameasteroids[i].y, 0);
        EXPECT_EQ(gameasteroids[i].state, 3);
    }
    // Slots 30 and beyond are never spawned: a marker survives, the rest stay zero.
    EXPECT_EQ(gameasteroids[30].x, 11);
    EXPECT_EQ(gameasteroids[30].y, 22);
    EXPECT_EQ(gameasteroids[30].state, 33);
    for (int i = 31; i < TABLE_SIZE; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gameasteroids[i].x, 0);
        EXPECT_EQ(gameasteroids[i].y, 0);
        EXPECT_EQ(gameasteroids[i].state, 0);
    }
    for (int i = 0; i < TABLE_SIZE; i++) {
        SCOPED_TRACE(i);
        EXPECT_GE(gamehealth[i].x, 0);
        EXPECT_LE(gamehealth[i].x, 599);
        EXPECT_GE(gamehealth[i].y, -999);
        EXPECT_LE(gamehealth[i].y, 0);
        EXPECT_GE(gamehealth[i].kind, 0);
        EXPECT_LE(gamehealth[i].kind, 2);
    }
}

// Pickups first (reseed, x, y, kind per slot), then 30 asteroids (reseed,
// x, y), each reseed reading the clock; the generator ends where the
// reference ends. Two clocks show the clock really takes part.
class StartUpDraws : public StartUp, public ::testing::WithParamInterface<time_t> {};

TEST_P(StartUpDraws, FollowTheReferenceOrder)
{
    time_t clock = GetParam();
    std::vector<pickup> pickups;
    std::vector<place> rocks;
    srand(1);
    for (int i = 0; i < TABLE_SIZE; i++) {
        place p = refspawn(clock);
        pickups.push_back(pickup{p.x, p.y, rand() % 3});
    }
    for (int i = 0; i < SPAWNED_ASTEROIDS; i++) {
        rocks.push_back(refspawn(clock));
    }
    int nextafter = rand();

    fixedtime = clock;
    srand(1);
    fill();
    for (int i = 0; i < TABLE_SIZE; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gamehealth[i].x, pickups[i].x);
        EXPECT_EQ(gamehealth[i].y, pickups[i].y);
        EXPECT_EQ(gamehealth[i].kind, pickups[i].kind);
    }
    for (int i = 0; i < SPAWNED_ASTEROIDS; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gameasteroids[i].x, rocks[i].x);
        EXPECT_EQ(gameasteroids[i].y, rocks[i].y);
    }
    EXPECT_EQ(rand(), nextafter);
}

INSTANTIATE_TEST_SUITE_P(Clocks, StartUpDraws, ::testing::Values(time_t{1000}, time_t{1700000000}));

TEST_F(StartUp, RespawnStaysInItsRange)
{
    int minx = 1000, maxx = -1, miny = 1, maxy = -1000;
    for (int i = 0; i < 20000; i++) {
        fixedtime = 1000 + i / 50;
        int32_t x = 12345, y = 12345;
        respawn(x, y);
        minx = std::min<int>(minx, x);
        maxx = std::max<int>(maxx, x);
        miny = std::min<int>(miny, y);
        maxy = std::max<int>(maxy, y);
    }
    EXPECT_EQ(minx, 0);
    EXPECT_EQ(maxx, 599);
    EXPECT_EQ(miny, -999);
    EXPECT_EQ(maxy, 0);
}

// Spawns within one second do not restart from the clock: each seed adds the
// generator's next number, so the places follow one chain.
TEST_F(StartUp, SpawnsInTheSameSecondFollowAChainOfSeeds)
{
    srand(77);
    place first = refspawn(fixedtime);
    place second = refspawn(fixedtime);
    place third = refspawn(fixedtime);
    ASSERT_FALSE(first.x == second.x && first.y == second.y);

    srand(77);
    int32_t x1, y1, x2, y2, x3, y3;
    respawn(x1, y1);
    respawn(x2, y2);
    respawn(x3, y3);
    EXPECT_EQ(x1, first.x);
    EXPECT_EQ(y1, first.y);
    EXPECT_EQ(x2, second.x);
    EXPECT_EQ(y2, second.y);
    EXPECT_EQ(x3, third.x);
    EXPECT_EQ(y3, third.y);
}

// The seed is the clock plus the generator's draw modulo 2^32, also where
// that sum passes the largest signed and unsigned 32-bit numbers (on
// WebAssembly, where time_t and int are 32 bits, a signed sum would
// overflow there) and for a clock beyond 32 bits.
class Reseed : public GameTest, public ::testing::WithParamInterface<time_t> {};

TEST_P(Reseed, SeedsWithTheClockPlusTheDrawModulo2To32)
{
    const time_t clock = GetParam();
    for (unsigned int start : {1u, 77u, 4242u}) {
        srand(start);
        int draw = rand();
        srand(refseed(clock, draw));
        int expected = rand();

        srand(start);
        fixedtime = clock;
        reseed();
        EXPECT_EQ(rand(), expected) << "clock " << clock << ", draw " << draw;
    }
    // The reference itself wraps as meant.
    EXPECT_EQ(refseed(time_t{0x7FFFFFFF}, 1), 0x80000000u);
    EXPECT_EQ(refseed(time_t{0xFFFFFFFF}, 2), 1u);
}

INSTANTIATE_TEST_SUITE_P(Clocks, Reseed,
                         ::testing::Values(time_t{1000}, time_t{0x7FFFFFFF} - 5, time_t{0xFFFFFFFF} - 5,
                                           time_t{0x7FFFFFFF} * 4 + 3));

// Only the first n asteroids and 2 x level pickups are moved and hit.
struct inplay {
    int level;
    int asteroids;
    int pickups;
};

class InPlay : public GameTest, public ::testing::WithParamInterface<inplay> {
protected:
    void SetUp() override
    {
        resetwithstandins();
        show = false;
        for (int i = 1; i < GetParam().level; i++) {
            cgame->levelup();
        }
        ASSERT_EQ(cgame->getLevel(), GetParam().level);
    }
};

TEST_P(InPlay, DrawMovesOnlyTheSlotsInPlay)
{
    for (int i = 0; i < SPAWNED_ASTEROIDS; i++) {
        gameasteroids[i] = asteroid{20 * i, -600, FALLING};
    }
    for (int i = 0; i < TABLE_SIZE; i++) {
        gamehealth[i] = pickup{5 * i, -600, GREEN_PICKUP};
    }
    draw();
    for (int i = 0; i < SPAWNED_ASTEROIDS; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gameasteroids[i].y, i < GetParam().asteroids ? -599 : -600);
    }
    for (int i = 0; i < TABLE_SIZE; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gamehealth[i].y, i < GetParam().pickups ? -599 : -600);
    }
}

TEST_P(InPlay, CheckhitTestsOnlyTheSlotsInPlay)
{
    // One asteroid per column, each with a bullet in its box.
    parkworld();
    for (bullet &b : gamefire) {
        b = bullet{1000, 1000, 0};
    }
    for (int i = 0; i < SPAWNED_ASTEROIDS; i++) {
        gameasteroids[i] = asteroid{20 * i, 100, FALLING};
        gamefire[i] = bullet{20 * i + 10, 160, 0};
    }
    soundon = false;
    checkhit();
    EXPECT_EQ(cgame->score(), GetParam().asteroids);

    // Pickups two rows apart, each with a bullet in its box.
    resetwithstandins();
    for (int i = 1; i < GetParam().level; i++) {
        cgame->levelup();
    }
    parkworld();
    for (bullet &b : gamefire) {
        b = bullet{1000, 1000, 0};
    }
    for (int i = 0; i < 20; i++) {
        gamehealth[i] = pickup{30 * i, 100, YELLOW_PICKUP};
        gamefire[i] = bullet{30 * i + 5, 105, 0};
    }
    soundon = false;
    checkhit();
    int granted = 0;
    while (cgame->fastshot()) {
        granted++;
    }
    EXPECT_EQ(granted, 20 * GetParam().pickups);
}

INSTANTIATE_TEST_SUITE_P(Levels, InPlay,
                         ::testing::Values(inplay{1, 5, 2}, inplay{2, 6, 4}, inplay{3, 9, 6},
                                           inplay{4, 12, 8}, inplay{5, 15, 10}, inplay{6, 18, 12}));

} // namespace
