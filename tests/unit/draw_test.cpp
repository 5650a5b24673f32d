// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// draw: the play screen painted back to front, bullets moved by their
// angle's sector at the shared speed, asteroids falling, shrinking and
// landing, pickups falling and going back up, the population bar and turret.
#include "common.h"

#include <vector>

#include "frame.h"

namespace {

class Draw : public GameTest {
protected:
    void SetUp() override
    {
        resetwithstandins();
        show = false;
        parkworld();
        srand(1);
    }

    static int px(int x, int y) { return getpixel(buffer, x, y); }
};

TEST_F(Draw, TitleScreenLeavesEverythingAlone)
{
    show = true;
    clear_to_color(buffer, insc());
    gamefire[3] = bullet{300, 200, 0};
    gameasteroids[0] = asteroid{50, 490, FALLING};
    gameasteroids[1] = asteroid{100, 0, FALLING};
    gamehealth[0] = pickup{200, 490, PINK_PICKUP};
    draw();
    for (int y = 0; y < 592; y += 7) {
        for (int x = 0; x < 640; x += 7) {
            ASSERT_EQ(px(x, y), insc()) << x << ", " << y;
        }
    }
    EXPECT_EQ(gamefire[3].x, 300);
    EXPECT_EQ(gamefire[3].y, 200);
    EXPECT_EQ(gameasteroids[0].y, 490);
    EXPECT_EQ(gameasteroids[1].y, 0);
    EXPECT_EQ(gamehealth[0].y, 490);
    EXPECT_EQ(cgame->getHealth(), 100);
    EXPECT_TRUE(platformcalls.empty());
}

TEST_F(Draw, PaintsBackToFrontOverTheBackground)
{
    clear_to_color(buffer, white());
    // A bullet, an asteroid and a pickup on one spot, then the turret on
    // another asteroid: each later layer covers the earlier one.
    gamefire[10] = bullet{100, 100, 0};
    gameasteroids[0] = asteroid{95, 95, FALLING};
    gamehealth[0] = pickup{98, 98, YELLOW_PICKUP};
    gamefire[11] = bullet{120, 150, 0};
    gameasteroids[1] = asteroid{270, 310, FALLING};
    gameasteroids[2] = asteroid{450, 489, FALLING};
    draw();
    EXPECT_EQ(px(600, 10), bgc());
    EXPECT_EQ(px(100, 100), yellowc());
    EXPECT_EQ(px(96, 96), largec());
    EXPECT_EQ(px(121, 151), largec());
    EXPECT_EQ(px(305, 345), shipc());
    EXPECT_EQ(px(451, 540), smallc());
    EXPECT_EQ(px(451, 555), bargreen());
}

// Each active bullet is painted where it is, then moved by the current
// bulletspeed along its angle's sector.
struct sectorcase {
    int angle;
    int dx;
    int dy;
};

class Sector : public Draw, public ::testing::WithParamInterface<std::tuple<sectorcase, int>> {};

TEST_P(Sector, MovesAlongTheAnglesSector)
{
    sectorcase c = std::get<0>(GetParam());
    int s = std::get<1>(GetParam());
    bulletspeed = s;
    gamefire[40] = bullet{300, 200, c.angle};
    draw();
    EXPECT_EQ(gamefire[40].x, 300 + c.dx * s);
    EXPECT_EQ(gamefire[40].y, 200 + c.dy * s);
    EXPECT_EQ(gamefire[40].angle, c.angle);
    EXPECT_EQ(px(300, 200), firec());
    EXPECT_EQ(px(299, 200), bgc());
}

INSTANTIATE_TEST_SUITE_P(Angles, Sector,
                         ::testing::Combine(::testing::Values(sectorcase{-60, -1, 0}, sectorcase{-59, -1, -1},
                                                              sectorcase{-26, -1, -1}, sectorcase{-25, 0, -1},
                                                              sectorcase{0, 0, -1}, sectorcase{25, 0, -1},
                                                              sectorcase{26, 1, -1}, sectorcase{59, 1, -1},
                                                              sectorcase{60, 1, 0}),
                                            ::testing::Values(2, 4)));

// A slot is moved and painted while either coordinate is positive.
struct activecase {
    int x;
    int y;
    bool moves;
};

class ActiveSlot : public Draw, public ::testing::WithParamInterface<activecase> {};

TEST_P(ActiveSlot, MovesWhileEitherCoordinateIsPositive)
{
    gamefire[0] = bullet{GetParam().x, GetParam().y, 0};
    draw();
    EXPECT_EQ(gamefire[0].x, GetParam().x);
    EXPECT_EQ(gamefire[0].y, GetParam().y - (GetParam().moves ? 2 : 0));
}

INSTANTIATE_TEST_SUITE_P(Slots, ActiveSlot,
                         ::testing::Values(activecase{0, 0, false}, activecase{-5, -5, false},
                                           activecase{0, -3, false}, activecase{-3, 0, false},
                                           activecase{0, 10, true}, activecase{-3, 10, true},
                                           activecase{10, 0, true}, activecase{10, -3, true}));

// Leaving through the right edge without rising, a bullet keeps its slot.
TEST_F(Draw, ABulletFiredLevelToTheRightFliesOnAndHoldsItsSlot)
{
    gamefire[99] = bullet{630, 300, 60};
    for (int i = 0; i < 100; i++) {
        draw();
    }
    EXPECT_EQ(gamefire[99].x, 830);
    EXPECT_EQ(gamefire[99].y, 300);
    holdkeys({KEY_SPACE});
    readinput();
    EXPECT_EQ(gamefire[99].x, 830);
    EXPECT_EQ(gamefire[98].x, 301);
}

// One speed for every bullet in flight: a fast shot speeds up the bullets
// already in the air, the next ordinary shot slows them all down again.
TEST_F(Draw, EachShotSetsTheSpeedOfEveryBulletInFlight)
{
    gamefire[10] = bullet{300, 300, 0};
    gamefire[11] = bullet{300, 300, 40};
    draw();
    EXPECT_EQ(gamefire[10].y, 298);
    cgame->increaseFastshot();
    holdkeys({KEY_SPACE});
    readinput();
    draw();
    EXPECT_EQ(gamefire[10].y, 294);
    EXPECT_EQ(gamefire[11].x, 306);
    EXPECT_EQ(gamefire[11].y, 294);
    lastshot = 0;
    while (cgame->fastshot()) {
    }
    readinput();
    draw();
    EXPECT_EQ(gamefire[10].y, 292);
    EXPECT_EQ(gamefire[11].x, 308);
    EXPECT_EQ(gamefire[99].y, 279);
    EXPECT_EQ(gamefire[98].y, 283);
}

// Large rock down to y 300, medium (20 lower) to 399, small (30 lower) to
// 489; at 490 the explosion and a landing.
struct rockcase {
    int y;
    int (*colour)();
    int painty;
};

class RockImage : public Draw, public ::testing::WithParamInterface<rockcase> {};

TEST_P(RockImage, ChosenAndShiftedByHeight)
{
    gameasteroids[2] = asteroid{50, GetParam().y, FALLING};
    draw();
    EXPECT_EQ(px(51, GetParam().painty), GetParam().colour());
    if (GetParam().painty > 0) {
        EXPECT_EQ(px(51, GetParam().painty - 1), bgc());
    }
    if (GetParam().y < 490) {
        EXPECT_EQ(gameasteroids[2].y, GetParam().y + 1);
        EXPECT_EQ(gameasteroids[2].x, 50);
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, RockImage,
                         ::testing::Values(rockcase{-30, largec, 0}, rockcase{300, largec, 300},
                                           rockcase{301, mediumc, 321}, rockcase{399, mediumc, 419},
                                           rockcase{400, smallc, 430}, rockcase{489, smallc, 519},
                                           rockcase{490, explosionc, 490}));

// A landing: explosion painted, respawn (reseed, x, y), then with sound a
// second reseed picks the explosion sound, and 5 population are lost in
// the same frame, so that frame's bar already shows it.
class Landing : public Draw, public ::testing::WithParamInterface<bool> {};

TEST_P(Landing, RespawnsPlaysAndCostsFiveInTheSameFrame)
{
    soundon = GetParam();
    srand(42);
    place p = refspawn(fixedtime);
    std::vector<std::string> sounds;
    if (soundon) {
        refreseed(fixedtime);
        sounds.push_back(explosionsample(rand() % 3));
    }
    int next = rand();

    srand(42);
    gameasteroids[1] = asteroid{50, 490, 0};
    draw();
    EXPECT_EQ(px(51, 490), explosionc());
    EXPECT_EQ(gameasteroids[1].x, p.x);
    EXPECT_EQ(gameasteroids[1].y, p.y + 1);
    EXPECT_EQ(gameasteroids[1].state, 3);
    EXPECT_EQ(platformcalls, sounds);
    EXPECT_EQ(rand(), next);
    EXPECT_EQ(cgame->getHealth(), 95);
    EXPECT_EQ(px(607, 560), bargreen());
    EXPECT_EQ(px(608, 560), barred());
}

INSTANTIATE_TEST_SUITE_P(Sound, Landing, ::testing::Bool());

TEST_F(Draw, TwoLandingsInOneFrameCostTen)
{
    gameasteroids[0] = asteroid{50, 490, FALLING};
    gameasteroids[4] = asteroid{400, 490, FALLING};
    draw();
    EXPECT_EQ(cgame->getHealth(), 90);
    EXPECT_EQ(callsstarting("sample sounds/explosion/").size(), 2u);
    EXPECT_EQ(px(575, 560), bargreen());
    EXPECT_EQ(px(576, 560), barred());
}

// The fall sound plays when a rock's top edge is at the top of the window.
struct fallcase {
    int y;
    bool sound;
    bool plays;
};

class FallSound : public Draw, public ::testing::WithParamInterface<fallcase> {};

TEST_P(FallSound, PlaysAtYZeroWithSoundOn)
{
    soundon = GetParam().sound;
    gameasteroids[3] = asteroid{50, GetParam().y, FALLING};
    draw();
    std::vector<std::string> expected;
    if (GetParam().plays) {
        expected.push_back("sample sounds/asteroids/fall.wav");
    }
    EXPECT_EQ(platformcalls, expected);
    EXPECT_EQ(gameasteroids[3].y, GetParam().y + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, FallSound,
                         ::testing::Values(fallcase{0, true, true}, fallcase{0, false, false},
                                           fallcase{-1, true, false}, fallcase{1, true, false}));

TEST_F(Draw, AsteroidWithNoStateIsPaintedButDoesNotFall)
{
    gameasteroids[0] = asteroid{50, 100, 0};
    draw();
    EXPECT_EQ(gameasteroids[0].y, 100);
    EXPECT_EQ(px(51, 100), largec());
}

// Pickups fall one pixel a frame and at 490 go back up with their kind.
struct pickupcase {
    int kind;
    int (*colour)();
};

class PickupFall : public Draw, public ::testing::WithParamInterface<pickupcase> {};

TEST_P(PickupFall, PaintedByKindAndRespawnedAtTheGround)
{
    gamehealth[1] = pickup{200, 489, GetParam().kind};
    draw();
    EXPECT_EQ(px(201, 489), GetParam().colour());
    EXPECT_EQ(gamehealth[1].y, 490);

    srand(9);
    place p = refspawn(fixedtime);
    int next = rand();
    srand(9);
    draw();
    EXPECT_EQ(px(201, 490), GetParam().colour());
    EXPECT_EQ(gamehealth[1].x, p.x);
    EXPECT_EQ(gamehealth[1].y, p.y);
    EXPECT_EQ(gamehealth[1].kind, GetParam().kind);
    EXPECT_EQ(rand(), next);
    EXPECT_TRUE(platformcalls.empty());
    EXPECT_EQ(cgame->getHealth(), 100);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PickupFall,
                         ::testing::Values(pickupcase{GREEN_PICKUP, greenc}, pickupcase{YELLOW_PICKUP, yellowc},
                                           pickupcase{PINK_PICKUP, pinkc}));

// The bar: green up to split - 1, red from split, split = trunc(h x 6.4).
struct barcase {
    int health;
    int split;
};

class PopulationBar : public Draw, public ::testing::WithParamInterface<barcase> {};

TEST_P(PopulationBar, SplitsAtTheTruncatedColumn)
{
    cgame->modifyhealth(GetParam().health - 100);
    ASSERT_EQ(cgame->getHealth(), GetParam().health);
    draw();
    for (int row : {552, 571, 591}) {
        for (int x = 0; x < 640; x++) {
            ASSERT_EQ(px(x, row), x < GetParam().split ? bargreen() : barred()) << "column " << x << " row " << row;
        }
    }
    EXPECT_EQ(px(0, 551), bgc());
    EXPECT_EQ(px(639, 551), bgc());
}

INSTANTIATE_TEST_SUITE_P(Health, PopulationBar,
                         ::testing::Values(barcase{0, 0}, barcase{1, 6}, barcase{2, 12}, barcase{4, 25},
                                           barcase{50, 320}, barcase{99, 633}, barcase{100, 640}));

TEST_F(Draw, TurretIsDrawnTurnedAboutItsCentre)
{
    draw();
    EXPECT_EQ(px(305, 345), shipc());
    EXPECT_EQ(px(261, 301), shipc());
    EXPECT_EQ(px(348, 388), shipc());
    EXPECT_EQ(px(259, 301), bgc());
    EXPECT_EQ(px(261, 299), bgc());

    rotate = 32; // an eighth of a turn: the corners swing away
    draw();
    EXPECT_EQ(px(305, 345), shipc());
    EXPECT_EQ(px(261, 301), bgc());
    EXPECT_EQ(px(305, 295), shipc());
}

} // namespace
