// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// checkhit: hit boxes, what a hit on an asteroid or a pickup does, the empty
// (0, 0) slot that still counts as a bullet, and the random draws of a hit.
#include "common.h"

#include <vector>

#include "frame.h"

namespace {

constexpr int AWAY = 2000; // a bullet slot parked where nothing is

class Hits : public GameTest {
protected:
    void SetUp() override
    {
        resetwithstandins();
        show = false;
        parkworld();
        // A slot at (0, 0) still counts as a bullet, so the whole table is moved far away and a
        // test places only the bullets it is about.
        for (bullet &b : gamefire) {
            b = bullet{AWAY, AWAY, 0};
        }
        // A fixed seed makes the draws of a respawn repeat from run to run. Tests that compare
        // draws seed again themselves.
        srand(1);
    }

    // Counts by spending: fastshot() is called until it refuses, so the grant is gone afterwards
    // and a second call would return 0.
    static int fastshotsleft()
    {
        int n = 0;
        while (cgame->fastshot()) {
            n++;
        }
        return n;
    }
};

// Asteroid box: ax - 5 .. ax + 30 across, ay + 40 .. ay + 70 down, inclusive.
struct boxcase {
    // Offsets from the asteroid's or pickup's own position to the bullet, so {-5, 40} with a rock
    // at (200, 200) puts the bullet at (195, 240).
    int dx;
    int dy;
    bool hit;
};

class AsteroidBox : public Hits, public ::testing::WithParamInterface<boxcase> {};

TEST_P(AsteroidBox, BoundsAreInclusive)
{
    soundon = false;
    gameasteroids[2] = asteroid{200, 200, FALLING};
    gamefire[7] = bullet{200 + GetParam().dx, 200 + GetParam().dy, 26};
    checkhit();
    if (GetParam().hit) {
        EXPECT_EQ(cgame->score(), 1);
        EXPECT_EQ(gamefire[7].x, 0);
        EXPECT_EQ(gamefire[7].y, 0);
        // A hit zeroes the slot's position only. The old angle stays behind, since the position is
        // what marks a slot as empty.
        EXPECT_EQ(gamefire[7].angle, 26);
        // The rock is respawned at or above the top of the window. AsteroidHitDraws checks the
        // exact place.
        EXPECT_LE(gameasteroids[2].y, 0);
    } else {
        EXPECT_EQ(cgame->score(), 0);
        EXPECT_EQ(gamefire[7].x, 200 + GetParam().dx);
        EXPECT_EQ(gameasteroids[2].x, 200);
        EXPECT_EQ(gameasteroids[2].y, 200);
    }
}

// The hits are the four corners and one inner point. The first four misses each lie one pixel past
// a single edge with the other coordinate still in range, so a wrong comparison on one edge fails
// one case. In {0, 0} the bullet is on the rock's own position, which is 40 pixels above its box.
INSTANTIATE_TEST_SUITE_P(Edges, AsteroidBox,
                         ::testing::Values(boxcase{-5, 40, true}, boxcase{30, 70, true}, boxcase{-5, 70, true},
                                           boxcase{30, 40, true}, boxcase{12, 55, true},
                                           boxcase{-6, 40, false}, boxcase{31, 70, false},
                                           boxcase{-5, 39, false}, boxcase{30, 71, false},
                                           boxcase{0, 0, false}));

// Pickup box: px .. px + 23 across and down, inclusive.
class PickupBox : public Hits, public ::testing::WithParamInterface<boxcase> {};

TEST_P(PickupBox, BoundsAreInclusive)
{
    soundon = false;
    gamehealth[1] = pickup{300, 100, YELLOW_PICKUP};
    gamefire[0] = bullet{300 + GetParam().dx, 100 + GetParam().dy, 0};
    checkhit();
    // A yellow pickup grants 20 fast shots and the count starts at 0, so the number left shows
    // whether the pickup took effect.
    EXPECT_EQ(fastshotsleft(), GetParam().hit ? 20 : 0);
    EXPECT_EQ(gamefire[0].x, GetParam().hit ? 0 : 300 + GetParam().dx);
    // A pickup that was hit respawns at y 0 or less, while a missed one is still at 100.
    EXPECT_EQ(gamehealth[1].y <= 0, GetParam().hit);
}

INSTANTIATE_TEST_SUITE_P(Edges, PickupBox,
                         ::testing::Values(boxcase{0, 0, true}, boxcase{23, 23, true}, boxcase{0, 23, true},
                                           boxcase{23, 0, true}, boxcase{24, 0, false},
                                           boxcase{0, 24, false}, boxcase{-1, 0, false},
                                           boxcase{0, -1, false}));

// The rock's box is x 195..230, y 240..270, and both bullets are inside it. Bullet 3 is tried
// first and the rock respawns at once, so bullet 8 is compared with the new place and flies on:
// one point, not two.
TEST_F(Hits, LowerIndexBulletWinsAndTheOtherMissesTheRespawnedRock)
{
    soundon = false;
    gameasteroids[0] = asteroid{200, 200, FALLING};
    gamefire[3] = bullet{210, 250, 0};
    gamefire[8] = bullet{215, 255, 0};
    checkhit();
    EXPECT_EQ(cgame->score(), 1);
    EXPECT_EQ(gamefire[3].x, 0);
    EXPECT_EQ(gamefire[3].y, 0);
    EXPECT_EQ(gamefire[8].x, 215);
    EXPECT_EQ(gamefire[8].y, 255);
}

// The bullet at (210, 250) is inside both the rock's box and the pickup's, x 205..228, y 245..268.
// The rock is tried first and the hit empties the slot, so the bullet is no longer there for the
// pickup. Sound stays on, so that a missing health sound is evidence too.
TEST_F(Hits, AsteroidTakesTheBulletBeforeAPickupInTheSameSpot)
{
    gameasteroids[0] = asteroid{200, 200, FALLING};
    gamehealth[0] = pickup{205, 245, GREEN_PICKUP};
    gamefire[0] = bullet{210, 250, 0};
    checkhit();
    EXPECT_EQ(cgame->score(), 1);
    EXPECT_EQ(gamehealth[0].x, 205);
    EXPECT_EQ(gamehealth[0].y, 245);
    EXPECT_EQ(callsstarting("sample sounds/health/").size(), 0u);
}

TEST_F(Hits, SeveralHitsInOneFrameAddSeveralPoints)
{
    soundon = false;
    // The rocks stand 100 pixels apart and a box is 36 wide, so each bullet is inside the box of
    // its own rock alone.
    for (int i = 0; i < 4; i++) {
        gameasteroids[i] = asteroid{100 * i, 300, FALLING};
        gamefire[20 + i] = bullet{100 * i + 10, 350, 0};
    }
    checkhit();
    EXPECT_EQ(cgame->score(), 4);
}

// An empty slot is a bullet at (0, 0): it shoots down a rock waiting above
// the window at x 0..5, y -70..-40.
struct zerocase {
    int ax;
    int ay;
    bool hit;
};

class EmptySlotAsteroid : public Hits, public ::testing::WithParamInterface<zerocase> {};

TEST_P(EmptySlotAsteroid, HitsRocksAboveTheTopLeftCorner)
{
    gamefire[60] = bullet{0, 0, 0};
    // The bullet at (0, 0) is inside the box when ax - 5 <= 0 <= ax + 30 and ay + 40 <= 0 <= ay +
    // 70. With ax 5 the left edge is exactly 0 and hits; with ax 6 it is 1 and misses. With ay -70
    // the bottom edge is 0, and with ay -71 it is -1.
    gameasteroids[1] = asteroid{GetParam().ax, GetParam().ay, FALLING};
    checkhit();
    EXPECT_EQ(cgame->score(), GetParam().hit ? 1 : 0);
    EXPECT_EQ(callsstarting("sample sounds/explosion/").size(), GetParam().hit ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Places, EmptySlotAsteroid,
                         ::testing::Values(zerocase{0, -70, true}, zerocase{5, -40, true}, zerocase{0, -40, true},
                                           zerocase{5, -70, true}, zerocase{6, -55, false},
                                           zerocase{0, -39, false}, zerocase{0, -71, false}));

class EmptySlotPickup : public Hits, public ::testing::WithParamInterface<zerocase> {};

TEST_P(EmptySlotPickup, HitsPickupsAtTheTopLeftCorner)
{
    gamefire[60] = bullet{0, 0, 0};
    // A pickup's box begins at its own position, so x 0 hits and x 1 misses. Downwards it reaches
    // y + 23: from -23 it ends at 0 and hits, from -24 it ends at -1 and misses.
    gamehealth[0] = pickup{GetParam().ax, GetParam().ay, YELLOW_PICKUP};
    checkhit();
    EXPECT_EQ(fastshotsleft(), GetParam().hit ? 20 : 0);
    EXPECT_EQ(callsstarting("sample sounds/health/yellow.wav").size(), GetParam().hit ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Places, EmptySlotPickup,
                         ::testing::Values(zerocase{0, -23, true}, zerocase{0, 0, true}, zerocase{0, -12, true},
                                           zerocase{0, -24, false}, zerocase{1, 0, false},
                                           zerocase{0, 1, false}));

// The draws of an asteroid hit: reseed, x, y, a slowdown number only above
// speed 2, and with sound a second reseed and the sound's number.
struct hitdraws {
    place spot;
    int speed;
    const char *sound;
    int next;
};

// Works out the expected result of a hit by drawing from the same rand() in the same order as
// checkhit should. Each draw shifts the ones after it, so the order here matters. The generator is
// left advanced, and a caller must seed again before running the game's code.
hitdraws referencehit(unsigned int seed, int speed, bool sound)
{
    srand(seed);
    hitdraws d{};
    d.spot = refspawn(fixedtime);
    d.speed = speed;
    // The test on speed comes first so that at speed 2 or less no number is drawn at all. Above
    // that, one remainder in eight slows the turret by one.
    if (speed > 2 && rand() % 8 == 0) {
        d.speed = speed - 1;
    }
    d.sound = nullptr;
    if (sound) {
        refreseed(fixedtime);
        d.sound = explosionsample(rand() % 3);
    }
    // The number after the hit checks the count of draws: one too many or too few in checkhit
    // would show up here.
    d.next = rand();
    return d;
}

struct drawcase {
    int speed;
    bool sound;
    bool slows; // look for a seed on which the reference slows the turret
};

class AsteroidHitDraws : public Hits, public ::testing::WithParamInterface<drawcase> {};

TEST_P(AsteroidHitDraws, FollowTheReference)
{
    const drawcase &c = GetParam();
    unsigned int seed = 1;
    hitdraws want = referencehit(seed, c.speed, c.sound);
    // Tries seeds from 1 until the reference slows the turret exactly when the case wants it to.
    // At speed 2 the first seed already fits, because no slowdown is possible. The limit of 1000
    // ends a hopeless search, and the assertion below then reports it.
    while ((want.speed != c.speed) != c.slows && seed < 1000) {
        want = referencehit(++seed, c.speed, c.sound);
    }
    ASSERT_EQ(want.speed != c.speed, c.slows) << "no seed found";

    // The search used up numbers, so the generator goes back to the start of the chosen seed.
    srand(seed);
    speed = c.speed;
    soundon = c.sound;
    // The state starts at 0, so the 3 expected below comes from the hit. The bullet at (200, 240)
    // is on the top edge of the box.
    gameasteroids[0] = asteroid{200, 200, 0};
    gamefire[0] = bullet{200, 240, 0};
    checkhit();
    EXPECT_EQ(gameasteroids[0].x, want.spot.x);
    EXPECT_EQ(gameasteroids[0].y, want.spot.y);
    EXPECT_EQ(gameasteroids[0].state, 3);
    EXPECT_EQ(speed, want.speed);
    std::vector<std::string> sounds;
    if (want.sound) {
        sounds.push_back(want.sound);
    }
    // Compares the whole log: one explosion sample with sound on, an empty list with sound off.
    EXPECT_EQ(platformcalls, sounds);
    EXPECT_EQ(rand(), want.next);
}

INSTANTIATE_TEST_SUITE_P(Cases, AsteroidHitDraws,
                         ::testing::Values(drawcase{2, true, false}, drawcase{2, false, false},
                                           drawcase{3, true, true}, drawcase{3, true, false},
                                           drawcase{5, false, true}, drawcase{5, false, false}));

// Pickup effects, each with its sound, then a respawn and a new kind.
struct effectcase {
    const char *name;
    int kind;
    int health;
    int speed;
    const char *sound;
    int healthafter;
    int speedafter;
    int fastshots;
};

class PickupEffect : public Hits, public ::testing::WithParamInterface<effectcase> {};

TEST_P(PickupEffect, AppliesItsKind)
{
    const effectcase &c = GetParam();
    // modifyhealth adds to the health, which starts at 100, so a case with 80 passes -20.
    cgame->modifyhealth(c.health - 100);
    speed = c.speed;
    // The expected place, kind and following number are drawn first, in the order a pickup's
    // respawn draws them. Seeding with 5 again below lets checkhit start from the same point.
    srand(5);
    place p = refspawn(fixedtime);
    int kind = rand() % 3;
    int next = rand();

    srand(5);
    gamehealth[1] = pickup{300, 100, c.kind};
    gamefire[9] = bullet{310, 110, 0};
    checkhit();
    EXPECT_EQ(platformcalls, std::vector<std::string>{c.sound});
    EXPECT_EQ(cgame->getHealth(), c.healthafter);
    EXPECT_EQ(speed, c.speedafter);
    EXPECT_EQ(fastshotsleft(), c.fastshots);
    EXPECT_EQ(gamehealth[1].x, p.x);
    EXPECT_EQ(gamehealth[1].y, p.y);
    EXPECT_EQ(gamehealth[1].kind, kind);
    EXPECT_EQ(rand(), next);
    EXPECT_EQ(gamefire[9].x, 0);
    EXPECT_EQ(gamefire[9].y, 0);
    EXPECT_EQ(cgame->score(), 0);
}

// Green adds 5 and stops at 100: 80 becomes 85, 98 becomes 100. Pink adds 1 to the speed with no
// upper limit at this point, so 5 becomes 6.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PickupEffect,
    ::testing::Values(effectcase{"GreenHeals", 0, 80, 2, "sample sounds/health/green.wav", 85, 2, 0},
                      effectcase{"GreenCapsAt100", 0, 98, 2, "sample sounds/health/green.wav", 100, 2, 0},
                      effectcase{"GreenAtFull", 0, 100, 2, "sample sounds/health/green.wav", 100, 2, 0},
                      effectcase{"YellowGrantsTwenty", 1, 60, 3, "sample sounds/health/yellow.wav", 60, 3, 20},
                      effectcase{"PinkSpeedsUp", 2, 100, 2, "sample sounds/health/pink.wav", 100, 3, 0},
                      effectcase{"PinkAtFiveGivesSix", 2, 100, 5, "sample sounds/health/pink.wav", 100, 6, 0}),
    [](const ::testing::TestParamInfo<effectcase> &info) { return std::string(info.param.name); });

TEST_F(Hits, PinkSpeedSixIsCappedAtTheNextFrame)
{
    speed = 5;
    gamehealth[0] = pickup{300, 100, PINK_PICKUP};
    gamefire[9] = bullet{310, 110, 0};
    checkhit();
    // An assertion that stops the test, because the cap in readinput shows nothing unless the
    // speed got above 5 first.
    ASSERT_EQ(speed, 6);
    readinput();
    EXPECT_EQ(speed, 5);
}

TEST_F(Hits, PickupSoundIsSilencedButTheEffectStays)
{
    soundon = false;
    // Health goes from 100 to 50, and the green pickup's 5 makes 55.
    cgame->modifyhealth(-50);
    gamehealth[0] = pickup{300, 100, GREEN_PICKUP};
    gamefire[9] = bullet{300, 100, 0};
    checkhit();
    EXPECT_TRUE(platformcalls.empty());
    EXPECT_EQ(cgame->getHealth(), 55);
}

} // namespace
