// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// readinput: the keys, leaving the title screen, firing into the bullet
// table, the cool-down, fast shots, turret movement along the ground and the
// barrel's swing.
#include "common.h"

#include <cstdio>
#include <vector>

#include "frame.h"
#include "platform.h"
#include "settings.h"

namespace {

// Fixture for readinput alone: apart from one showbuffer() in a child process, its tests paint and
// present nothing themselves. Bullets stay where they were fired, because moving them is draw()'s
// work. A reset leaves the title screen up, sound on, the turret at (260, 300) with the barrel at
// 0, and an empty bullet table; the expected numbers below start from there.
class Input : public GameTest {
protected:
    void SetUp() override { resetwithstandins(); }

    // Runs readinput on `frames` frames with exactly these keys held.
    static void hold(std::initializer_list<int> keys, int frames = 1)
    {
        holdkeys(keys);
        for (int i = 0; i < frames; i++) {
            readinput();
        }
        // Letting go here keeps one call's keys out of the next, so hold({}, n) gives n idle
        // frames and a key check made after hold() sees F2 up.
        holdkeys({});
    }

    // Counts slots that differ from the zeroed start, which is not the game's own rule for a free
    // slot: a bullet at (-7, 285) counts here although the game may overwrite it.
    static int occupiedslots()
    {
        int n = 0;
        for (const bullet &b : gamefire) {
            n += b.x != 0 || b.y != 0;
        }
        return n;
    }

    // Counting uses the shots up, since fastshot() takes one each time it returns true. Call it
    // last in a test; afterwards the stock is empty.
    static int fastshotsleft()
    {
        int n = 0;
        while (cgame->fastshot()) {
            n++;
        }
        return n;
    }
};

// F2 inverts the sound switch on every frame it is held, and never starts
// or stops music.
struct f2case {
    int frames;
    bool soundafter;
};

class F2Toggle : public Input, public ::testing::WithParamInterface<f2case> {};

// Sound starts on, so an odd number of held frames ends with it off and an even number with it on:
// 3 frames give off, on, off.
TEST_P(F2Toggle, InvertsOncePerHeldFrame)
{
    hold({KEY_F2}, GetParam().frames);
    EXPECT_EQ(soundon, GetParam().soundafter);
    EXPECT_TRUE(platformcalls.empty());
}

INSTANTIATE_TEST_SUITE_P(Frames, F2Toggle,
                         ::testing::Values(f2case{1, false}, f2case{2, true}, f2case{3, false},
                                           f2case{4, true}));

// The switch goes to the settings only once F2 is let go: held, it flips
// on every frame.
TEST_F(Input, F2sSwitchIsKeptOnceF2IsLetGo)
{
    // The settings are changed through keepsoundswitch(), so a copy is put back at the end. The
    // checks in between are EXPECTs, which do not return early, so a failure still reaches that
    // last line.
    const settings before = gamesettings;
    holdkeys({KEY_F2});
    readinput();
    keepsoundswitch();
    EXPECT_FALSE(soundon);
    EXPECT_TRUE(gamesettings.sound) << "kept while F2 is still held";
    holdkeys({});
    keepsoundswitch();
    EXPECT_FALSE(gamesettings.sound);
    // The second press flips the switch from off to on, and hold() has released F2 by the time
    // keepsoundswitch() looks, so the new value is stored at once.
    hold({KEY_F2});
    keepsoundswitch();
    EXPECT_TRUE(gamesettings.sound);
    gamesettings = before;
}

// Enter acts only on the title screen: the background, the "Level 1" banner
// presented, a 2000 ms pause, then level-one music if sound is on.
struct entercase {
    bool title;
    bool sound;
    std::vector<std::string> calls;
};

class Enter : public Input, public ::testing::WithParamInterface<entercase> {};

TEST_P(Enter, LeavesTheTitleScreenWithTheBanner)
{
    show = GetParam().title;
    soundon = GetParam().sound;
    // A fill that differs from the background colour shows whether the step repainted: pixel (100,
    // 100), clear of the banner, turns to background on leaving the title and keeps the fill
    // otherwise.
    clear_to_color(buffer, insc());
    hold({KEY_ENTER});
    EXPECT_EQ(platformcalls, GetParam().calls);
    EXPECT_FALSE(show);
    if (GetParam().title) {
        EXPECT_TRUE(textat(buffer, "Level 1", 275, 246));
        // The banner must be on the screen as well as in the buffer, which shows that it was
        // presented after the text was written and not before.
        EXPECT_TRUE(textat(screen, "Level 1", 275, 246));
        EXPECT_EQ(getpixel(screen, 100, 100), bgc());
    } else {
        EXPECT_EQ(getpixel(buffer, 100, 100), insc());
        EXPECT_FALSE(anywhite(buffer));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Enter,
    ::testing::Values(
        entercase{true, true, {"stopmidi", "present", "rest 2000", "midi sounds/background/level1.mid"}},
        entercase{true, false, {"stopmidi", "present", "rest 2000"}},
        entercase{false, true, {}}));

// A close request (an ending signal, the window's close button) during the
// banner's pause: the game quits, so the level's track is not started, and
// the frames left present without waiting for a retrace. A request lasts
// for the process's life: the case runs in a child process.
void restthenclose(unsigned int ms)
{
    platformcalls.push_back("rest " + std::to_string(ms));
    requestclose();
}

// Body of the child process; returns whether the case held. The pause hook and the close request
// are not undone, as the process ends right after.
bool closeinthebanner()
{
    gamerest = restthenclose;
    holdkeys({KEY_ENTER});
    readinput();
    showbuffer();
    // Enter is still held, but the title screen is gone, so this second step must add no second
    // banner to the log.
    readinput();
    const std::vector<std::string> expected = {"stopmidi", "present", "rest 2000"};
    // The parent sees only an exit code, so the calls go to stderr, which googletest shows when
    // the death test fails.
    for (const std::string &call : platformcalls) {
        fprintf(stderr, "call: %s\n", call.c_str());
    }
    return platformcalls == expected && cgame->isOver() && !show;
}

TEST_F(Input, ACloseRequestInTheBannerStartsNoTrackAndWaitsForNoRetrace)
{
    // The threadsafe style starts the test program afresh for the child instead of continuing from
    // a bare fork, so the child does not depend on threads that a fork would not carry over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern accepts whatever was written to stderr; the exit code alone decides.
    EXPECT_EXIT(exit(closeinthebanner() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// One step does both: the title branch runs to its end, pause and music included, and the same
// call then goes on to fire. The shot sound therefore comes last in the log.
TEST_F(Input, EnterWithSpaceFiresAfterThePause)
{
    hold({KEY_ENTER, KEY_SPACE});
    std::vector<std::string> expected = {"stopmidi", "present", "rest 2000",
                                         "midi sounds/background/level1.mid", "sample sounds/gun/shot.wav"};
    EXPECT_EQ(platformcalls, expected);
    EXPECT_EQ(gamefire[99].x, 301);
    EXPECT_EQ(gamefire[99].y, 285);
}

// Esc only marks the game as over; there is no early return. The shot still leaves from x 301, the
// muzzle for shipx 260, although the turret ends the step at 262, so firing comes before movement.
TEST_F(Input, EscEndsTheGameAndTheRestOfTheStepStillRuns)
{
    hold({KEY_ESC, KEY_SPACE, KEY_D, KEY_RIGHT, KEY_F2});
    EXPECT_TRUE(cgame->isOver());
    EXPECT_FALSE(soundon);
    EXPECT_EQ(gamefire[99].x, 301);
    EXPECT_EQ(shipx, 262);
    EXPECT_EQ(rotate, 2);
}

TEST_F(Input, ShotsFillTheTableFromTheTopAtTwentyFrameIntervals)
{
    std::vector<int> firedat;
    holdkeys({KEY_SPACE});
    // Frames 0 to 60 are 61 steps, just enough to include the fourth shot. A shot sets lastshot to
    // 20, and the count is lowered before the firing check, so the shot of frame 0 allows the next
    // on frame 20.
    for (int f = 0; f < 61; f++) {
        int before = occupiedslots();
        readinput();
        if (occupiedslots() != before) {
            firedat.push_back(f);
        }
    }
    EXPECT_EQ(firedat, (std::vector<int>{0, 20, 40, 60}));
    for (int slot = 96; slot < TABLE_SIZE; slot++) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(gamefire[slot].x, 301);
        EXPECT_EQ(gamefire[slot].y, 285);
    }
    EXPECT_EQ(gamefire[95].x, 0);
    EXPECT_EQ(callsstarting("sample sounds/gun/shot.wav").size(), 4u);
}

TEST_F(Input, CoolDownStopsAtZeroSoAnIdlePlayerFiresAtOnce)
{
    hold({KEY_SPACE});
    EXPECT_EQ(lastshot, 20);
    // 500 idle frames far outlast the count of 20; lastshot must rest at 0 and not run on to -480.
    hold({}, 500);
    EXPECT_EQ(lastshot, 0);
    hold({KEY_SPACE});
    // The first bullet has not moved and still holds slot 99, so the second takes 98.
    EXPECT_EQ(gamefire[98].x, 301);
}

// A slot is free while its x < 1 or its y < 1; the highest free slot is taken.
struct slotcase {
    int x;
    int y;
    bool free;
};

class SlotChoice : public Input, public ::testing::WithParamInterface<slotcase> {};

// The other slots are filled with (1, 1), the lowest position that still counts as taken, so slot
// 50 is the only one that can be free. If it is not, the key press must cost nothing: no cool-down
// and no sound.
TEST_P(SlotChoice, FreeWhenEitherCoordinateIsBelowOne)
{
    for (bullet &b : gamefire) {
        b = bullet{1, 1, 0};
    }
    gamefire[50] = bullet{GetParam().x, GetParam().y, 0};
    hold({KEY_SPACE});
    if (GetParam().free) {
        EXPECT_EQ(gamefire[50].x, 301);
        EXPECT_EQ(gamefire[50].y, 285);
        EXPECT_EQ(lastshot, 20);
    } else {
        EXPECT_EQ(gamefire[50].x, GetParam().x);
        EXPECT_EQ(lastshot, 0);
        EXPECT_TRUE(platformcalls.empty());
    }
}

// One coordinate below 1 is enough to free a slot, as in (-7, 285). Being past the right edge is
// not: (640, 591) stays taken.
INSTANTIATE_TEST_SUITE_P(Slots, SlotChoice,
                         ::testing::Values(slotcase{0, 0, true}, slotcase{0, 200, true},
                                           slotcase{200, 0, true}, slotcase{-7, 285, true},
                                           slotcase{300, -4, true}, slotcase{1, 1, false},
                                           slotcase{640, 591, false}));

// The free slot must be found before fastshot() is asked, or each held frame would use up a fast
// shot without firing. One increaseFastshot() gives 20, and all 20 are left after three frames.
TEST_F(Input, NoFreeSlotMeansNoShotAndNoFastShotUsed)
{
    for (bullet &b : gamefire) {
        b = bullet{10, 10, 0};
    }
    cgame->increaseFastshot();
    hold({KEY_SPACE}, 3);
    EXPECT_TRUE(platformcalls.empty());
    EXPECT_EQ(bulletspeed, 2);
    EXPECT_EQ(gamefire[99].x, 10);
    EXPECT_EQ(fastshotsleft(), 20);
}

TEST_F(Input, FastShotThenOrdinaryShotSetTheSpeedOfAllBullets)
{
    cgame->increaseFastshot();
    // Uses 19 of the 20 fast shots, so the next shot is the last fast one and the one after it is
    // ordinary.
    for (int i = 0; i < 19; i++) {
        ASSERT_TRUE(cgame->fastshot());
    }
    hold({KEY_SPACE});
    EXPECT_EQ(bulletspeed, 4);
    // 19 idle frames and then the firing frame make up the 20 frames of the cool-down.
    hold({}, 19);
    hold({KEY_SPACE});
    EXPECT_EQ(bulletspeed, 2);
    EXPECT_EQ(platformcalls,
              (std::vector<std::string>{"sample sounds/gun/fastshot.wav", "sample sounds/gun/shot.wav"}));
    EXPECT_EQ(fastshotsleft(), 0);
}

TEST_F(Input, SoundOffFiresSilently)
{
    soundon = false;
    cgame->increaseFastshot();
    hold({KEY_SPACE});
    EXPECT_EQ(bulletspeed, 4);
    EXPECT_EQ(gamefire[99].x, 301);
    EXPECT_TRUE(platformcalls.empty());
}

// The muzzle: shipx + rotate + 41, shipy + |rotate| - 15, from the turret as
// it was before this frame's movement and swing.
struct muzzlecase {
    int shipx, shipy, rotate;
    int x, y;
};

class Muzzle : public Input, public ::testing::WithParamInterface<muzzlecase> {};

// A and Right are held along with Space to move the turret and barrel in the same step. Were the
// muzzle worked out after the movement, the first case would start at x 301 - 2 + 2 = 301 but with
// angle 2, so the angle check is needed too.
TEST_P(Muzzle, BulletStartsAtTheBarrelTip)
{
    shipx = GetParam().shipx;
    shipy = GetParam().shipy;
    rotate = GetParam().rotate;
    hold({KEY_SPACE, KEY_A, KEY_RIGHT});
    EXPECT_EQ(gamefire[99].x, GetParam().x);
    EXPECT_EQ(gamefire[99].y, GetParam().y);
    EXPECT_EQ(gamefire[99].angle, GetParam().rotate);
}

// For shipx 260, shipy 300 and rotate -60: x is 260 - 60 + 41 = 241 and y is 300 + 60 - 15 = 345.
// The barrel's end drops by the same amount to either side.
INSTANTIATE_TEST_SUITE_P(Turret, Muzzle,
                         ::testing::Values(muzzlecase{260, 300, 0, 301, 285},
                                           muzzlecase{260, 300, -60, 241, 345},
                                           muzzlecase{260, 300, 58, 359, 343},
                                           muzzlecase{100, 320, -30, 111, 335},
                                           muzzlecase{500, 310, 20, 561, 315}));

TEST_F(Input, ABulletPlacedLeftOfTheWindowLeavesItsSlotFree)
{
    // At the left end the muzzle is at -48 + 41 = -7, below 1, so the new bullet's slot counts as
    // free at once. The next shot, from 100 + 41 = 141, overwrites slot 99 and leaves 98
    // untouched.
    shipx = -48;
    hold({KEY_SPACE});
    EXPECT_EQ(gamefire[99].x, -7);
    EXPECT_EQ(gamefire[99].y, 285);
    shipx = 100;
    hold({}, 19);
    hold({KEY_SPACE});
    EXPECT_EQ(gamefire[99].x, 141);
    EXPECT_EQ(gamefire[98].x, 0);
}

// Holding left from the start: level until the step that ends at 180, then
// one pixel lower per frame down to the left end.
TEST_F(Input, HoldingLeftFollowsTheGroundToTheLeftEnd)
{
    holdkeys({KEY_A});
    // -1000 means "not lowered yet"; the turret stops at -48 and cannot reach it.
    int firstlow = -1000;
    for (int f = 0; f < 400; f++) {
        readinput();
        if (shipy == 301 && firstlow == -1000) {
            firstlow = shipx;
        }
        if (shipx > 180) {
            ASSERT_EQ(shipy, 300) << "at shipx " << shipx;
        }
    }
    // The steps ending at 180, 178 and so on to -48 number 228 / 2 + 1 = 115, which takes shipy
    // from 300 to 415. The 400 frames far exceed the 154 needed, so the stop at the end is tested
    // too.
    EXPECT_EQ(firstlow, 180);
    EXPECT_EQ(shipx, -48);
    EXPECT_EQ(shipy, 415);
}

// Holding right: a step that starts beyond 340 lowers the turret by one, so
// the steps starting at 342 to 590 make 125 pixels.
TEST_F(Input, HoldingRightFollowsTheGroundToTheRightEnd)
{
    struct point {
        int x, y;
    };
    // Positions reached in steps of 2 from 260, hence even. At 400, the steps that started at 342
    // to 398 number 29, giving 329.
    const point checks[] = {{340, 300}, {342, 300}, {344, 301}, {400, 329}, {500, 379}, {592, 425}};
    holdkeys({KEY_2});
    std::vector<point> seen;
    for (int f = 0; f < 400; f++) {
        readinput();
        seen.push_back(point{shipx, shipy});
    }
    for (const point &c : checks) {
        bool found = false;
        // The first match is taken, since the last position repeats once the turret has stopped.
        for (const point &s : seen) {
            if (s.x == c.x) {
                EXPECT_EQ(s.y, c.y) << "at shipx " << c.x;
                found = true;
                break;
            }
        }
        EXPECT_TRUE(found) << "never at shipx " << c.x;
    }
    EXPECT_EQ(shipx, 592);
    EXPECT_EQ(shipy, 425);
}

// The height counts frames, not pixels: out at speed 2, back at speed 5,
// the turret ends lower on the flat middle than it started.
TEST_F(Input, ATripOutSlowAndBackFastLeavesTheTurretLower)
{
    // The way out lowers the turret 29 times. Back at speed 5, a step climbs only if it ends
    // beyond 340: those ending at 395 down to 345 are 11, so shipy is 329 - 11 = 318.
    holdkeys({KEY_D});
    while (shipx < 400) {
        readinput();
    }
    ASSERT_EQ(shipy, 329);
    speed = 5;
    holdkeys({KEY_1});
    while (shipx > 260) {
        readinput();
    }
    EXPECT_EQ(shipx, 260);
    EXPECT_EQ(shipy, 318);
}

// The name becomes part of the test's name, so it must be unique within the list and made of
// letters, digits and underscores.
struct movecase {
    const char *name;
    int shipx, shipy, speed;
    std::vector<int> keys;
    int frames;
    int endx, endy, endspeed;
};

class Movement : public Input, public ::testing::WithParamInterface<movecase> {};

TEST_P(Movement, MovesByTheCappedSpeedWithinTheEnds)
{
    const movecase &c = GetParam();
    shipx = c.shipx;
    shipy = c.shipy;
    speed = c.speed;
    // The keys come from a vector at run time, which cannot be turned into the initializer list
    // hold() takes, so Allegro's key array is set directly and the keys stay down for all the
    // frames.
    for (int k : c.keys) {
        key[k] = 1;
    }
    for (int f = 0; f < c.frames; f++) {
        readinput();
    }
    EXPECT_EQ(shipx, c.endx);
    EXPECT_EQ(shipy, c.endy);
    // The cap is written back and not just applied to the step: a speed of 6 moves the turret by 5
    // and is 5 afterwards.
    EXPECT_EQ(speed, c.endspeed);
}

// The end is checked before a step, not after it: 591 is still below 592, so a step of 5 goes
// through to 596, and the two remaining frames move nothing. The climb back has its own limits:
// going right, the step from 198 to 200 climbs and the one from 200 does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, Movement,
    ::testing::Values(movecase{"BothDirectionsOnTheSlopeStay", 170, 300, 2, {KEY_A, KEY_D}, 5, 170, 300, 2},
                      movecase{"SpeedSixMovesByFive", 260, 300, 6, {KEY_D}, 1, 265, 300, 5},
                      movecase{"SpeedFiveIsNotCapped", 260, 300, 5, {KEY_1}, 1, 255, 300, 5},
                      movecase{"RightEndOvershootsByTheStep", 591, 300, 5, {KEY_2}, 3, 596, 301, 5},
                      movecase{"LeftEndOvershootsByTheStep", -47, 300, 5, {KEY_A}, 3, -52, 301, 5},
                      movecase{"KeypadAndArrowsDoNotMove", 260, 300, 2,
                               {KEY_1_PAD, KEY_2_PAD, KEY_UP, KEY_DOWN}, 3, 260, 300, 2},
                      movecase{"ClimbsBackOnTheLeftSlope", 100, 320, 2, {KEY_D}, 10, 120, 310, 2},
                      movecase{"ClimbsBackOnTheRightSlope", 500, 320, 2, {KEY_A}, 10, 480, 310, 2},
                      movecase{"RightClimbStopsAtTwoHundred", 198, 310, 2, {KEY_D}, 2, 202, 309, 2},
                      movecase{"LeftClimbStopsAtThreeForty", 344, 310, 2, {KEY_A}, 2, 340, 309, 2},
                      movecase{"LowTurretStaysLowGoingRightInTheMiddle", 200, 310, 2, {KEY_D}, 60, 320, 310, 2},
                      movecase{"LowTurretStaysLowGoingLeftInTheMiddle", 340, 310, 2, {KEY_A}, 79, 182, 310, 2}),
    [](const ::testing::TestParamInfo<movecase> &info) { return std::string(info.param.name); });

struct rotatecase {
    const char *name;
    int start;
    std::vector<int> keys;
    int frames;
    int end;
};

class Rotate : public Input, public ::testing::WithParamInterface<rotatecase> {};

// 40 frames of 2 would reach 80, so the end cases show the stop at 60.
TEST_P(Rotate, SwingsByTwoWithinSixty)
{
    rotate = GetParam().start;
    for (int k : GetParam().keys) {
        key[k] = 1;
    }
    for (int f = 0; f < GetParam().frames; f++) {
        readinput();
    }
    EXPECT_EQ(rotate, GetParam().end);
}

// The cases with both keys fix the order, Right before Left. At 60, Right is blocked and Left
// gives 58; later frames go to 60 and back to 58. At -60, Right gives -58 and Left returns to -60.
// The other order would end at 60 and -58.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rotate,
    ::testing::Values(rotatecase{"RightStopsAtSixty", 0, {KEY_RIGHT}, 40, 60},
                      rotatecase{"LeftStopsAtMinusSixty", 0, {KEY_LEFT}, 40, -60},
                      rotatecase{"OneFrameRight", 10, {KEY_RIGHT}, 1, 12},
                      rotatecase{"BothInTheMiddleStay", 20, {KEY_LEFT, KEY_RIGHT}, 5, 20},
                      rotatecase{"BothAtSixtyDropToFiftyEight", 60, {KEY_LEFT, KEY_RIGHT}, 5, 58},
                      rotatecase{"BothAtMinusSixtyStay", -60, {KEY_LEFT, KEY_RIGHT}, 5, -60}),
    [](const ::testing::TestParamInfo<rotatecase> &info) { return std::string(info.param.name); });

} // namespace
