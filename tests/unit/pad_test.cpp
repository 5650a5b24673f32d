// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The gamepad: how each driver's report of the common pad and of other pads
// becomes actions, the dead zone, Back held to quit, Start's press, a pad
// that vanishes, and the pad beside the keys in readinput.
#include "common.h"

#include <string>
#include <vector>

#include "frame.h"
#include "pad.h"
#include "port.h"

namespace {

// Builds made-up pad reports and checks what the game makes of them, first as pure translation and
// then over frames. For the translation tests a JOYSTICK_INFO is read with a layout, or an XInput
// report is turned into a padstate and read with the default map, and names() flattens the actions
// into one string to compare. The frame tests build the running platform's own pad from its layout
// and pass it to updatepad before each readinput. The pad code remembers what was held from frame
// to frame, so these tests clear it with updatepad(nullptr) before and after.
constexpr int FULL = 127;         // the joydev driver's full push
// A resting trigger sits at the far end of its axis and not at the centre, so its travel has to be
// measured from that end. Left at 0, it would look half pulled.
constexpr int TRIGGER_REST = -127; // joydev's resting trigger

// A pad with these numbers of axes per stick and this many buttons, every
// axis centred and every button up.
JOYSTICK_INFO shapedpad(std::initializer_list<int> axes, int buttons)
{
    // Zeroed, which centres the axes and lifts the buttons, and also starts num_sticks at 0 for
    // the loop below to count up.
    JOYSTICK_INFO pad{};
    for (int n : axes) {
        // num_sticks is both the next free place and the running count: {3, 2} gives stick 0 three
        // axes, stick 1 two, and ends with num_sticks at 2.
        pad.stick[pad.num_sticks++].num_axis = n;
    }
    pad.num_buttons = buttons;
    return pad;
}

// The Linux driver's Xbox-style pad: 8 axes paired into 4 sticks, 11
// buttons, both triggers (axes 2 and 5) at rest.
JOYSTICK_INFO joydevxbox()
{
    JOYSTICK_INFO pad = shapedpad({2, 2, 2, 2}, 11);
    // With the axes paired in order, axis n is stick n / 2, axis n % 2. Axis 2 is therefore stick
    // 1 axis 0, and axis 5 is stick 2 axis 1.
    pad.stick[1].axis[0].pos = TRIGGER_REST;
    pad.stick[2].axis[1].pos = TRIGGER_REST;
    return pad;
}

// The same pad through the DirectInput driver: X, Y and the shared trigger
// axis Z as one stick, the hat as another, 10 buttons.
JOYSTICK_INFO dinputxbox() { return shapedpad({3, 2}, 10); }

enum shape { JOYDEV_XBOX, DINPUT_XBOX, JOYDEV_SIX_AXES, JOYDEV_SEVEN_AXES, TWO_AXES_FOUR_BUTTONS, ONE_AXIS, BARE };

// Returns a fresh pad on each call, so a case can push its axes and buttons without disturbing the
// next one.
JOYSTICK_INFO makepad(shape s)
{
    switch (s) {
    case JOYDEV_XBOX:
        return joydevxbox();
    case DINPUT_XBOX:
        return dinputxbox();
    case JOYDEV_SIX_AXES: // an Xbox pad whose d-pad the kernel reports as buttons
        return shapedpad({2, 2, 2}, 15);
    case JOYDEV_SEVEN_AXES: // the last axis alone becomes a one-axis throttle
        return shapedpad({2, 2, 2, 1}, 11);
    case TWO_AXES_FOUR_BUTTONS:
        return shapedpad({2}, 4);
    case ONE_AXIS:
        return shapedpad({1}, 2);
    // Leaves the switch for the return at the end, which gives a pad with no sticks and no
    // buttons.
    case BARE:
        break;
    }
    return shapedpad({}, 0);
}

// Lists the actions in a fixed order, not the order of the buttons. Buttons 6 and 7 held together
// give "start back", although Back is the lower number, and the expected strings must follow that.
std::string names(const padactions &a)
{
    std::string s;
    auto add = [&s](bool on, const char *name) {
        if (on) {
            // Puts a space before every name but the first, so no action at all gives an empty
            // string.
            s += s.empty() ? name : std::string(" ") + name;
        }
    };
    add(a.left, "left");
    add(a.right, "right");
    add(a.barrelleft, "barrelleft");
    add(a.barrelright, "barrelright");
    add(a.fire, "fire");
    add(a.start, "start");
    add(a.back, "back");
    return s;
}

// Stick and axis are the driver's raw indexes, before a layout gives them a meaning.
struct axisset {
    int stick;
    int axis;
    int pos;
};

// The pad and the layout are chosen separately, so a case can also read a pad with a layout that
// does not fit it.
struct padcase {
    const char *name;
    shape pad;
    const padlayout *layout;
    std::vector<axisset> axes;
    std::vector<int> buttons;
    const char *actions;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of padcase.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const padcase &c, std::ostream *os) { *os << c.name; }

class PadMapping : public ::testing::TestWithParam<padcase> {};

TEST_P(PadMapping, ControlsBecomeActions)
{
    JOYSTICK_INFO pad = makepad(GetParam().pad);
    for (const axisset &a : GetParam().axes) {
        // Applied on top of the resting pad, so triggers that a case does not mention stay at rest
        // and do not fire.
        pad.stick[a.stick].axis[a.axis].pos = a.pos;
    }
    for (int b : GetParam().buttons) {
        pad.button[b].b = 1;
    }
    // The whole string is compared, so an action too many fails a case just as a missing one does.
    EXPECT_EQ(names(padactionsof(pad, *GetParam().layout)), GetParam().actions);
}

const padlayout *JD = &JOYDEV_LAYOUT;
const padlayout *DI = &DIRECTINPUT_LAYOUT;

// The pairing of axes splits the right stick: its sideways axis is stick 1 axis 1, its up and down
// axis is stick 2 axis 0. A trigger uses the full range from -128 up, twice a stick's travel from
// the centre, hence the doubled dead zone. With a zone of 32, -128 + 64 = -64 is still at rest and
// -63 fires.
INSTANTIATE_TEST_SUITE_P(
    Joydev, PadMapping,
    ::testing::Values(
        padcase{"at rest, triggers resting far negative", JOYDEV_XBOX, JD, {}, {}, ""},
        padcase{"left stick left", JOYDEV_XBOX, JD, {{0, 0, -FULL}}, {}, "left"},
        padcase{"left stick right", JOYDEV_XBOX, JD, {{0, 0, FULL}}, {}, "right"},
        padcase{"left stick up and down do nothing", JOYDEV_XBOX, JD, {{0, 1, -FULL}}, {}, ""},
        padcase{"d-pad left", JOYDEV_XBOX, JD, {{3, 0, -FULL}}, {}, "left"},
        padcase{"d-pad right", JOYDEV_XBOX, JD, {{3, 0, FULL}}, {}, "right"},
        padcase{"d-pad down does nothing", JOYDEV_XBOX, JD, {{3, 1, FULL}}, {}, ""},
        padcase{"right stick left", JOYDEV_XBOX, JD, {{1, 1, -FULL}}, {}, "barrelleft"},
        padcase{"right stick right", JOYDEV_XBOX, JD, {{1, 1, FULL}}, {}, "barrelright"},
        padcase{"right stick up does nothing", JOYDEV_XBOX, JD, {{2, 0, -FULL}}, {}, ""},
        padcase{"the left trigger pulled does nothing", JOYDEV_XBOX, JD, {{1, 0, FULL}}, {}, ""},
        padcase{"the right trigger pulled fires", JOYDEV_XBOX, JD, {{2, 1, FULL}}, {}, "fire"},
        padcase{"the right trigger a quarter in is still at rest", JOYDEV_XBOX, JD,
                {{2, 1, -128 + 2 * PAD_DEAD_ZONE}}, {}, ""},
        padcase{"the right trigger just beyond a quarter", JOYDEV_XBOX, JD, {{2, 1, -128 + 2 * PAD_DEAD_ZONE + 1}},
                {}, "fire"},
        padcase{"A fires", JOYDEV_XBOX, JD, {}, {0}, "fire"},
        padcase{"B, X and Y do nothing", JOYDEV_XBOX, JD, {}, {1, 2, 3}, ""},
        padcase{"LB", JOYDEV_XBOX, JD, {}, {4}, "barrelleft"},
        padcase{"RB", JOYDEV_XBOX, JD, {}, {5}, "barrelright"},
        padcase{"Back", JOYDEV_XBOX, JD, {}, {6}, "back"},
        padcase{"Start", JOYDEV_XBOX, JD, {}, {7}, "start"},
        padcase{"guide and stick clicks do nothing", JOYDEV_XBOX, JD, {}, {8, 9, 10}, ""},
        padcase{"stick and d-pad opposite ways: both", JOYDEV_XBOX, JD, {{0, 0, -FULL}, {3, 0, FULL}}, {},
                "left right"},
        padcase{"everything at once", JOYDEV_XBOX, JD, {{0, 0, FULL}, {1, 1, -FULL}}, {0, 6, 7},
                "right barrelleft fire start back"}));

// The limit itself is dead, on both sides: with a zone of 32, positions -32 to 32 do nothing,
// while -33 and 33 act.
INSTANTIATE_TEST_SUITE_P(
    DeadZone, PadMapping,
    ::testing::Values(
        padcase{"a quarter left is still dead", JOYDEV_XBOX, JD, {{0, 0, -PAD_DEAD_ZONE}}, {}, ""},
        padcase{"just beyond a quarter left", JOYDEV_XBOX, JD, {{0, 0, -PAD_DEAD_ZONE - 1}}, {}, "left"},
        padcase{"a quarter right is still dead", JOYDEV_XBOX, JD, {{0, 0, PAD_DEAD_ZONE}}, {}, ""},
        padcase{"just beyond a quarter right", JOYDEV_XBOX, JD, {{0, 0, PAD_DEAD_ZONE + 1}}, {}, "right"},
        padcase{"right stick within the dead zone", JOYDEV_XBOX, JD, {{1, 1, PAD_DEAD_ZONE}}, {}, ""},
        padcase{"right stick beyond it", JOYDEV_XBOX, JD, {{1, 1, -PAD_DEAD_ZONE - 1}}, {}, "barrelleft"}));

// Both triggers move the one Z axis, stick 0 axis 2, in opposite directions, and neither direction
// may fire. That axis rests at the centre, so the zeroed pad is at rest as built. The hat is stick
// 1 here, not stick 3.
INSTANTIATE_TEST_SUITE_P(
    DirectInput, PadMapping,
    ::testing::Values(
        padcase{"at rest", DINPUT_XBOX, DI, {}, {}, ""},
        padcase{"left stick left", DINPUT_XBOX, DI, {{0, 0, -128}}, {}, "left"},
        padcase{"left stick right", DINPUT_XBOX, DI, {{0, 0, 128}}, {}, "right"},
        padcase{"a trigger on the shared Z axis does nothing", DINPUT_XBOX, DI, {{0, 2, 128}}, {}, ""},
        padcase{"the other trigger", DINPUT_XBOX, DI, {{0, 2, -128}}, {}, ""},
        padcase{"hat left", DINPUT_XBOX, DI, {{1, 0, -128}}, {}, "left"},
        padcase{"hat right", DINPUT_XBOX, DI, {{1, 0, 128}}, {}, "right"},
        padcase{"hat up does nothing", DINPUT_XBOX, DI, {{1, 1, -128}}, {}, ""},
        padcase{"A, LB, RB, Back, Start", DINPUT_XBOX, DI, {}, {0, 4, 5, 6, 7},
                "barrelleft barrelright fire start back"},
        padcase{"B and the stick clicks do nothing", DINPUT_XBOX, DI, {}, {1, 8, 9}, ""}));

// A pad that does not fit the layout keeps just its first axis for driving and button 0 for
// firing; its other controls are ignored. Fitting takes more than counts of sticks and buttons:
// the seven-axis pad has 4 sticks and 11 buttons like the Xbox pad, but its last stick has one
// axis, so neither that axis nor button 7 acts.
INSTANTIATE_TEST_SUITE_P(
    OtherPads, PadMapping,
    ::testing::Values(
        padcase{"a small pad's stick drives", TWO_AXES_FOUR_BUTTONS, JD, {{0, 0, -FULL}}, {}, "left"},
        padcase{"its first button fires, the rest do nothing", TWO_AXES_FOUR_BUTTONS, JD, {}, {0, 1, 2, 3},
                "fire"},
        padcase{"a one-axis pad drives with it", ONE_AXIS, JD, {{0, 0, FULL}}, {}, "right"},
        padcase{"six axes: no d-pad, no right stick, no Start", JOYDEV_SIX_AXES, JD,
                {{1, 1, FULL}, {2, 0, FULL}}, {4, 5, 6, 7}, ""},
        padcase{"six axes: stick 0 and button 0", JOYDEV_SIX_AXES, JD, {{0, 0, FULL}}, {0}, "right fire"},
        padcase{"seven axes: the throttle is no d-pad", JOYDEV_SEVEN_AXES, JD, {{3, 0, FULL}}, {7}, ""},
        padcase{"the Linux pad read with the DirectInput layout", JOYDEV_XBOX, DI, {{3, 0, FULL}}, {0, 7},
                "fire"},
        padcase{"the DirectInput pad read with the Linux layout", DINPUT_XBOX, JD, {{0, 0, -128}}, {0, 5},
                "left fire"},
        padcase{"no sticks, no buttons", BARE, JD, {}, {}, ""}));

// An XInput pad's report: sticks of -32768 to 32767, triggers of 0 to 255,
// the rest as bits; the same quarter of the travel counts as for the others.
struct xinputcase {
    const char *name;
    // Filled by position in the rows: button bits, left trigger, right trigger, left stick across
    // and up, right stick across and up.
    xinputpad pad;
    const char *actions;
};

void PrintTo(const xinputcase &c, std::ostream *os) { *os << c.name; }

class XInputMapping : public ::testing::TestWithParam<xinputcase> {};

TEST_P(XInputMapping, ReportBecomesActions)
{
    // Takes the other route to the actions: the report becomes a padstate first, and the key map,
    // not a layout, then decides what each button does.
    EXPECT_EQ(names(padactionsof(xinputstateof(GetParam().pad), defaultkeys())), GetParam().actions);
}

// One less than the full push to the left, as a signed 16-bit value runs from -32768 to 32767.
constexpr short XFULL = 32767;
// A quarter of 32768. Divided by 256 it is 32 on the library's scale, the last position that is
// still dead.
constexpr short XQUARTER = 8192;
// The first position past a quarter, on the library's scale of 128.
constexpr short XBEYOND = 33 * 256;

// The triggers count from 0 here, so a quarter of their 256 steps is 64: that still does nothing,
// and 65 fires.
INSTANTIATE_TEST_SUITE_P(
    Cases, XInputMapping,
    ::testing::Values(
        xinputcase{"at rest", {0, 0, 0, 0, 0, 0, 0}, ""},
        xinputcase{"left stick left", {0, 0, 0, -32768, 0, 0, 0}, "left"},
        xinputcase{"left stick right", {0, 0, 0, XFULL, 0, 0, 0}, "right"},
        xinputcase{"left stick a quarter either way is dead", {0, 0, 0, XQUARTER, 0, 0, 0}, ""},
        xinputcase{"left stick a quarter left is dead", {0, 0, 0, -XQUARTER, 0, 0, 0}, ""},
        xinputcase{"left stick just beyond a quarter right", {0, 0, 0, XBEYOND, 0, 0, 0}, "right"},
        xinputcase{"left stick just beyond a quarter left", {0, 0, 0, -XBEYOND, 0, 0, 0}, "left"},
        xinputcase{"left stick up does nothing", {0, 0, 0, 0, XFULL, 0, 0}, ""},
        xinputcase{"d-pad left", {XINPUT_BIT_DPAD_LEFT, 0, 0, 0, 0, 0, 0}, "left"},
        xinputcase{"d-pad right", {XINPUT_BIT_DPAD_RIGHT, 0, 0, 0, 0, 0, 0}, "right"},
        xinputcase{"right stick left", {0, 0, 0, 0, 0, -32768, 0}, "barrelleft"},
        xinputcase{"right stick right", {0, 0, 0, 0, 0, XFULL, 0}, "barrelright"},
        xinputcase{"right stick within the dead zone", {0, 0, 0, 0, 0, -XQUARTER, 0}, ""},
        xinputcase{"right stick down does nothing", {0, 0, 0, 0, 0, 0, -32768}, ""},
        xinputcase{"A fires", {XINPUT_BIT_A, 0, 0, 0, 0, 0, 0}, "fire"},
        xinputcase{"the right trigger fires", {0, 0, 255, 0, 0, 0, 0}, "fire"},
        xinputcase{"the right trigger a quarter in does not", {0, 0, 64, 0, 0, 0, 0}, ""},
        xinputcase{"the right trigger just beyond a quarter", {0, 0, 65, 0, 0, 0, 0}, "fire"},
        xinputcase{"the left trigger does nothing", {0, 255, 0, 0, 0, 0, 0}, ""},
        xinputcase{"LB and RB", {XINPUT_BIT_LB | XINPUT_BIT_RB, 0, 0, 0, 0, 0, 0}, "barrelleft barrelright"},
        xinputcase{"Back and Start", {XINPUT_BIT_BACK | XINPUT_BIT_START, 0, 0, 0, 0, 0, 0}, "start back"},
        xinputcase{"B, X, Y, the stick clicks and d-pad up do nothing",
                   {XINPUT_BIT_B | XINPUT_BIT_X | XINPUT_BIT_Y | XINPUT_BIT_LS | XINPUT_BIT_RS | 0x0001, 0, 0, 0,
                    0, 0, 0},
                   ""},
        xinputcase{"everything at once",
                   {XINPUT_BIT_A | XINPUT_BIT_START | XINPUT_BIT_BACK, 0, 255, XFULL, 0, -32768, 0},
                   "right barrelleft fire start back"}));

// The common pad as the platform's own driver reports it, at rest.
JOYSTICK_INFO nativepad()
{
    // The shape is copied from the layout of the platform the tests run on, so the pad fits it by
    // construction and the frame tests need no case for each driver.
    const padlayout &l = nativepadlayout();
    JOYSTICK_INFO pad{};
    pad.num_sticks = l.sticks;
    for (int s = 0; s < l.sticks; s++) {
        pad.stick[s].num_axis = l.axes[s];
    }
    pad.num_buttons = l.buttons;
    for (padaxis trigger : {l.lefttrigger, l.righttrigger}) {
        // A layout may have no axis of its own for a trigger. PAD_NONE is then no stick index and
        // must not reach the array.
        if (trigger.stick != PAD_NONE) {
            pad.stick[trigger.stick].axis[trigger.axis].pos = TRIGGER_REST;
        }
    }
    return pad;
}

// Moves a control by its meaning in the layout. It does not test for PAD_NONE, so it may be given
// only axes that the layout has.
void push(JOYSTICK_INFO &pad, padaxis where, int pos) { pad.stick[where.stick].axis[where.axis].pos = pos; }

// The pad's frame state; each test starts and ends with no pad.
class PadFrames : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // Drops what an earlier test may have left held, such as a half-counted Back.
        updatepad(nullptr);
    }
    void TearDown() override
    {
        updatepad(nullptr);
        GameTest::TearDown();
    }

    // `frames` frames of readinput with this pad and these keys held.
    static void play(const JOYSTICK_INFO *pad, int frames, const std::vector<int> &keys = {})
    {
        // Lifts keys left from before, so that just the ones listed are down.
        holdkeys({});
        for (int k : keys) {
            key[k] = 1;
        }
        for (int i = 0; i < frames; i++) {
            // The pad is updated ahead of readinput, which acts on the pad's state, and exactly
            // once a frame, since Back and Start are judged by frames.
            updatepad(pad);
            readinput();
        }
        // Releases the keys but not the pad: a following call with the same button down goes on
        // with the same press.
        holdkeys({});
    }
};

// Back quits only once held for a second of frames in a row.
struct backcase {
    std::vector<int> runs; // frames held, then up one frame, then held...
    bool quits;
};

class BackHold : public PadFrames, public ::testing::WithParamInterface<backcase> {};

TEST_P(BackHold, QuitsAfterASecondInARow)
{
    JOYSTICK_INFO back = nativepad();
    // The layout turns the button's meaning into the driver's own number for it, which differs
    // from pad to pad.
    back.button[nativepadlayout().button[PAD_BACK]].b = 1;
    JOYSTICK_INFO rest = nativepad();
    for (size_t i = 0; i < GetParam().runs.size(); i++) {
        if (i > 0) {
            // One frame with the pad at rest between two runs is enough to break the hold.
            play(&rest, 1);
        }
        play(&back, GetParam().runs[i]);
    }
    EXPECT_EQ(padquitheld(), GetParam().quits);
    EXPECT_EQ(cgame->isOver(), GetParam().quits);
}

// One frame short does not quit and the full count does. Two runs of BACK_HOLD_FRAMES - 1 add up
// to far more than the limit, yet do not quit, because the count begins again after the gap. The
// last case shows that a short early run does not spoil a full one.
INSTANTIATE_TEST_SUITE_P(Runs, BackHold,
                         ::testing::Values(backcase{{1}, false}, backcase{{BACK_HOLD_FRAMES - 1}, false},
                                           backcase{{BACK_HOLD_FRAMES}, true},
                                           backcase{{BACK_HOLD_FRAMES - 1, BACK_HOLD_FRAMES - 1}, false},
                                           backcase{{10, BACK_HOLD_FRAMES}, true}));

// One press must not do two things: the Start that leaves the title would otherwise pause the game
// it has just begun.
TEST_F(PadFrames, StartLeavesTheTitleAndIsNoPauseThere)
{
    JOYSTICK_INFO start = nativepad();
    start.button[nativepadlayout().button[PAD_START]].b = 1;
    play(&start, 1);
    EXPECT_FALSE(show);
    EXPECT_FALSE(padpausepressed());
    std::vector<std::string> expected = {"stopmidi", "present", "rest 2000", "midi sounds/background/level1.mid"};
    EXPECT_EQ(platformcalls, expected);
    // No frame at rest comes in between, so this is still the first press.
    play(&start, 3);
    EXPECT_FALSE(padpausepressed()) << "the press that left the title, still held";
}

TEST_F(PadFrames, StartInPlayIsAPressOnItsFirstFrameOnly)
{
    show = false;
    JOYSTICK_INFO start = nativepad();
    start.button[nativepadlayout().button[PAD_START]].b = 1;
    JOYSTICK_INFO rest = nativepad();
    std::vector<bool> seen;
    // One frame for each entry: up, pressed, still held, released, pressed again. Just the second
    // and the fifth are the first frame of a press.
    for (const JOYSTICK_INFO *p : {&rest, &start, &start, &rest, &start}) {
        play(p, 1);
        seen.push_back(padpausepressed());
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, false, true}));
    EXPECT_TRUE(platformcalls.empty()) << "Start does nothing else in play";
}

TEST_F(PadFrames, AVanishedPadLeavesNothingHeld)
{
    const padlayout &l = nativepadlayout();
    JOYSTICK_INFO all = nativepad();
    // Full left in either driver's scale, well past the dead zone.
    push(all, l.drive, -128);
    for (int b : {l.button[PAD_A], l.button[PAD_LB], l.button[PAD_BACK]}) {
        all.button[b].b = 1;
    }
    // One frame short of quitting, so the game is still running while the count stands as high as
    // it can.
    play(&all, BACK_HOLD_FRAMES - 1);
    EXPECT_EQ(names(padheld()), "left barrelleft fire back");
    int x = shipx;
    int r = rotate;
    // With no pad the stick and LB must stop acting at once, or the ship and the barrel would go
    // on moving by themselves.
    play(nullptr, 3);
    EXPECT_EQ(names(padheld()), "");
    EXPECT_EQ(shipx, x);
    EXPECT_EQ(rotate, r);
    // The Back count starts again with the pad's return.
    JOYSTICK_INFO back = nativepad();
    back.button[l.button[PAD_BACK]].b = 1;
    // Had the count survived the pad's absence, this single frame would complete it and end the
    // game.
    play(&back, 1);
    EXPECT_FALSE(padquitheld());
    EXPECT_FALSE(cgame->isOver());
}

// The pad's controls act in readinput as their keys do, beside the keys.
struct besidecase {
    const char *name;
    int pushdrive;  // drive axis position
    int pushdpad;   // d-pad position
    padbutton button; // a button of the layout, or PAD_NO_BUTTON
    std::vector<int> keys;
    // The three results are read after five frames, from a start of 260 for the ship, 0 for the
    // barrel and no bullets.
    int shipx;
    int rotate;
    int bullets;
};

void PrintTo(const besidecase &c, std::ostream *os) { *os << c.name; }

class Beside : public PadFrames, public ::testing::WithParamInterface<besidecase> {};

TEST_P(Beside, PadAndKeysMoveAimAndFire)
{
    show = false;
    const padlayout &l = nativepadlayout();
    JOYSTICK_INFO pad = nativepad();
    push(pad, l.drive, GetParam().pushdrive);
    push(pad, l.dpad, GetParam().pushdpad);
    // PAD_NO_BUTTON marks a case without a button and must not be used to look one up in the
    // layout.
    if (GetParam().button != PAD_NO_BUTTON) {
        pad.button[l.button[GetParam().button]].b = 1;
    }
    play(&pad, 5, GetParam().keys);
    int bullets = 0;
    for (const bullet &b : gamefire) {
        // A slot at (0, 0) holds no bullet.
        bullets += b.x != 0 || b.y != 0;
    }
    EXPECT_EQ(shipx, GetParam().shipx);
    EXPECT_EQ(rotate, GetParam().rotate);
    EXPECT_EQ(bullets, GetParam().bullets);
}

// A step is 2 a frame, so five frames move the ship or the barrel by 10. Stick and d-pad count as
// one control and together give 270, not 280. Pad and keys count separately: stick left and D each
// take their step in the same frame, and the ship ends at 260 again. Holding A for the five frames
// gives one bullet, not five.
INSTANTIATE_TEST_SUITE_P(
    Cases, Beside,
    ::testing::Values(besidecase{"pad at rest", 0, 0, PAD_NO_BUTTON, {}, 260, 0, 0},
                      besidecase{"stick left", -128, 0, PAD_NO_BUTTON, {}, 250, 0, 0},
                      besidecase{"stick right", 128, 0, PAD_NO_BUTTON, {}, 270, 0, 0},
                      besidecase{"d-pad left", 0, -128, PAD_NO_BUTTON, {}, 250, 0, 0},
                      besidecase{"stick and d-pad the same way move once a frame", 128, 128, PAD_NO_BUTTON, {}, 270, 0,
                                 0},
                      besidecase{"RB", 0, 0, PAD_RB, {}, 260, 10, 0},
                      besidecase{"LB", 0, 0, PAD_LB, {}, 260, -10, 0},
                      besidecase{"A fires once in five frames", 0, 0, PAD_A, {}, 260, 0, 1},
                      besidecase{"the keys with the pad at rest", 0, 0, PAD_NO_BUTTON, {KEY_D, KEY_RIGHT}, 270, 10, 0},
                      besidecase{"stick left and D: both steps", -128, 0, PAD_NO_BUTTON, {KEY_D}, 260, 0, 0},
                      besidecase{"RB and the left arrow cancel", 0, 0, PAD_RB, {KEY_LEFT},
                                 260, 0, 0}));

} // namespace
