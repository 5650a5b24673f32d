// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The player's keys: a line's value read into keys or buttons, every name
// read back from what the game writes, a settings text's key lines with
// their clashes settled, and remapped keys playing the frame steps.
#include "common.h"

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "keys.h"
#include "pad.h"
#include "pause.h"
#include "settings.h"

namespace {

// Feeds key names and whole settings texts to the readers and compares the resulting bindings, key
// maps and complaints with tables of expected results. Single values go through readbinding alone.
// Whole texts go through parsesettings, and the map they should give is built by expectedmap from
// the defaults plus a row's changes. The RemappedKeys fixture then installs a parsed map in
// gamesettings and runs input frames, so the ship, barrel, bullets, sound and pause show which
// keys act. The last test does the same for pad buttons, with no frames, by handing a map to
// padactionsof.
struct valuecase {
    const char *value;
    bool pad;
    bool reads;
    int first;   // the codes read, when it reads
    int second;
    const char *why;  // part of the complaint, when it does not
};

const valuecase VALUE_CASES[] = {
    {"a, 1", false, true, KEY_A, KEY_1, ""},
    {"space", false, true, KEY_SPACE, NO_KEY, ""},
    {"a,1", false, true, KEY_A, KEY_1, ""},
    {"  Enter ,\tESCAPE  ", false, true, KEY_ENTER, KEY_ESC, ""},
    {"F11", false, true, KEY_F11, NO_KEY, ""},
    {"f1, f12", false, true, KEY_F1, KEY_F12, ""},
    {"esc", false, true, KEY_ESC, NO_KEY, ""},
    {"0_pad, enter_pad", false, true, KEY_0_PAD, KEY_ENTER_PAD, ""},
    {"left, RIGHT", false, true, KEY_LEFT, KEY_RIGHT, ""},
    {"tab, pause", false, true, KEY_TAB, KEY_PAUSE, ""},
    {"lcontrol, altgr", false, true, KEY_LCONTROL, KEY_ALTGR, ""},
    {"j, j", false, true, KEY_J, NO_KEY, ""},
    {"f13", false, false, 0, 0, "no key is called \"f13\""},
    {"f0", false, false, 0, 0, "no key is called \"f0\""},
    {"f01", false, false, 0, 0, "no key is called \"f01\""},
    {"spacebar", false, false, 0, 0, "no key is called \"spacebar\""},
    {"a b", false, false, 0, 0, "no key is called \"a b\""},
    {"\xc3\xa9", false, false, 0, 0, "no key is called"},
    {"a, b, c", false, false, 0, 0, "more than two keys"},
    {"", false, false, 0, 0, "no key named"},
    {"a,", false, false, 0, 0, "no key named"},
    {", a", false, false, 0, 0, "no key named"},
    {"a, rt", true, true, PAD_A, PAD_RT, ""},
    {"LB", true, true, PAD_LB, NO_KEY, ""},
    {"back, start", true, true, PAD_BACK, PAD_START, ""},
    {"space", true, false, 0, 0, "no button is called \"space\""},
    {"a, b, x", true, false, 0, 0, "more than two buttons"},
};

// A row that reads must match both codes, so "j, j" has to come back as KEY_J and NO_KEY: a key
// named twice takes one place.
TEST(KeyValue, EachValueGivesItsKeysOrSaysWhatIsWrong)
{
    for (const valuecase &c : VALUE_CASES) {
        binding b;
        // A marker that no key row expects as its first code. It shows that a failed read leaves
        // the binding as it was, and that a successful one really wrote to it.
        b.codes[0] = KEY_Z;
        std::string why;
        bool reads = readbinding(c.value, c.pad, b, why);
        EXPECT_EQ(reads, c.reads) << "\"" << c.value << "\": " << why;
        if (c.reads) {
            EXPECT_EQ(b.codes[0], c.first) << c.value;
            EXPECT_EQ(b.codes[1], c.second) << c.value;
        } else {
            EXPECT_EQ(b.codes[0], KEY_Z) << "a value that cannot be read changed the binding: " << c.value;
            // Matched as a part of the message, so a row can leave out the rest. The row with the
            // non-ASCII bytes names just the opening words.
            EXPECT_NE(why.find(c.why), std::string::npos) << "\"" << c.value << "\": " << why;
        }
    }
}

// Goes from code to name and back to code. If two keys shared a name, reading it could give back
// just one of them, so the names must also be distinct.
TEST(KeyValue, EveryNameTheGameWritesReadsBackAsItsKey)
{
    std::set<std::string> names;
    int named = 0;
    // Starts at 1 because code 0 stands for no key, and stops before KEY_MAX, which is a bound and
    // not a key.
    for (int code = 1; code < KEY_MAX; code++) {
        std::string name = keyname(code, false);
        if (name.empty()) {
            // An empty name is accepted just for the block of unknown keys. Any other code without
            // a name could not be written to the settings and read again.
            EXPECT_TRUE(code >= KEY_UNKNOWN1 && code <= KEY_UNKNOWN8) << "key " << code << " has no name";
            continue;
        }
        named++;
        EXPECT_TRUE(names.insert(name).second) << name << " names two keys";
        binding b;
        std::string why;
        ASSERT_TRUE(readbinding(name, false, b, why)) << name << ": " << why;
        EXPECT_EQ(b.codes[0], code) << name;
    }
    // The check inside the loop lets an unknown key have a name; this count does not. It takes the
    // codes 1 to KEY_MAX - 1 and subtracts the unknown block, with + 1 because both its ends
    // belong to it.
    EXPECT_EQ(named, KEY_MAX - 1 - (KEY_UNKNOWN8 - KEY_UNKNOWN1 + 1));
    // The same round trip for buttons, where the flag true makes keyname and readbinding use the
    // button names instead of the key names.
    for (int button = PAD_NO_BUTTON + 1; button < PAD_BUTTON_COUNT; button++) {
        binding b;
        std::string why;
        ASSERT_TRUE(readbinding(keyname(button, true), true, b, why)) << button << ": " << why;
        EXPECT_EQ(b.codes[0], button);
    }
}

TEST(KeyValue, SettingNamesAndLabels)
{
    std::vector<std::string> names;
    for (keyslot slot : allkeyslots()) {
        names.push_back(slotname(slot));
        keyslot found{};
        ASSERT_TRUE(findkeyslot(slotname(slot), found));
        EXPECT_EQ(found, slot);
    }
    // Pins both the spelling and the order of the slots. A renamed setting would no longer be
    // found in settings files that players already have.
    EXPECT_EQ(names, (std::vector<std::string>{"key_start", "key_fire", "key_drive_left", "key_drive_right",
                                                "key_aim_left", "key_aim_right", "key_pause", "key_sound",
                                                "key_fullscreen", "key_quit", "pad_start", "pad_fire",
                                                "pad_aim_left", "pad_aim_right", "pad_quit"}));
    keyslot none{};
    // Setting names must match exactly, capitals included, whereas the key names in a value are
    // read in either case.
    EXPECT_FALSE(findkeyslot("key_jump", none));
    EXPECT_FALSE(findkeyslot("KEY_FIRE", none));
    // Labels are for showing, not for reading back: KEY_0_PAD has the label "0 pad" but is written
    // as "0_pad" in a settings value.
    EXPECT_EQ(keylabel(KEY_P) + " " + keylabel(KEY_PAUSE) + " " + keylabel(KEY_F11) + " " + keylabel(KEY_0_PAD),
              "P Pause F11 0 pad");
}

// What a settings text makes of the key map: the slots that differ from
// the defaults, and how many lines it complains with.
struct remap {
    const char *slot;
    const char *keys;
};

// An empty list of changes means the map must equal the defaults, whether the text was harmless or
// its lines were refused.
struct textcase {
    const char *name;
    const char *text;
    std::vector<remap> changed;
    int complaints;
};

// Clashes are judged on the finished map, not line by line: "key_fire = a" stands when a later
// line moves key_drive_left off a. A later line yields to an earlier one and gets its default.
// When both lines ask for space, key_fire falls back to its default, which is space again, so
// key_drive_left must yield too. That makes two complaints and leaves the default map.
const textcase TEXT_CASES[] = {
    {"nothing", "", {}, 0},
    {"the defaults written out", "key_drive_left = a, 1\nkey_fire = space\npad_fire = a, rt\n", {}, 0},
    {"one key", "key_fire = f\n", {{"key_fire", "f"}}, 0},
    {"two keys, spaces and case", "  key_drive_left=J ,  Left \nkey_aim_left = z\n",
     {{"key_drive_left", "j, left"}, {"key_aim_left", "z"}}, 0},
    {"a comment after the keys", "key_fire = f, g  # both hands\n", {{"key_fire", "f, g"}}, 0},
    {"the last line wins", "key_fire = f\nkey_fire = g\n", {{"key_fire", "g"}}, 0},
    {"an unknown name gives the default", "key_fire = spacebar\n", {}, 1},
    {"an unknown name resets an earlier line", "key_fire = f\nkey_fire = ff\n", {}, 1},
    {"three keys", "key_fire = f, g, h\n", {}, 1},
    {"an unknown action", "key_jump = j\n", {}, 1},
    {"a key another action has by default", "key_fire = a\n", {}, 1},
    {"a key moved away first is free", "key_fire = a\nkey_drive_left = j, 1\n",
     {{"key_fire", "a"}, {"key_drive_left", "j, 1"}}, 0},
    {"swapped keys", "key_drive_left = space\nkey_fire = a\n", {{"key_drive_left", "space"}, {"key_fire", "a"}}, 0},
    {"one key for two actions: the later line yields", "key_fire = j\nkey_drive_left = j\n", {{"key_fire", "j"}}, 1},
    {"one key for three actions", "key_fire = j\nkey_drive_left = j\nkey_drive_right = j\n", {{"key_fire", "j"}}, 2},
    {"a default given back clashes again", "key_drive_left = space\nkey_fire = space\n", {}, 2},
    {"the second key of a pair clashes", "key_pause = q, escape\n", {}, 1},
    {"keys and buttons never clash", "key_fire = x\npad_fire = x\n", {{"key_fire", "x"}, {"pad_fire", "x"}}, 0},
    {"a button for two pad actions", "pad_fire = b\npad_quit = b\n", {{"pad_fire", "b"}}, 1},
    {"a key name for a button", "pad_fire = space\n", {}, 1},
    {"the README's example for the left hand alone",
     "key_drive_left = a\nkey_drive_right = d\nkey_aim_left = q\nkey_aim_right = e\nkey_fire = w, space\n",
     {{"key_drive_left", "a"}, {"key_drive_right", "d"}, {"key_aim_left", "q"}, {"key_aim_right", "e"},
      {"key_fire", "w, space"}},
     0},
    {"buttons and triggers", "pad_fire = lt, rt\npad_start = y\n", {{"pad_fire", "lt, rt"}, {"pad_start", "y"}}, 0},
};

// Reads the row's keys with readbinding, the reader that the KeyValue tests check on its own. The
// slot is filled in place through slotof, and slots not listed keep their defaults.
keymap expectedmap(const std::vector<remap> &changes)
{
    keymap m = defaultkeys();
    for (const remap &r : changes) {
        keyslot slot{};
        // EXPECT and not ASSERT, because a fatal GoogleTest assertion returns without a value and
        // so does not compile in a function that returns one.
        EXPECT_TRUE(findkeyslot(r.slot, slot)) << r.slot;
        std::string why;
        EXPECT_TRUE(readbinding(r.keys, slot.pad, slotof(m, slot), why)) << r.keys;
    }
    return m;
}

// Spells out the whole map for a failure message, since two unequal keymaps would otherwise give
// the reader little to compare.
std::string describe(const keymap &m)
{
    std::string s;
    for (keyslot slot : allkeyslots()) {
        s += slotname(slot) + " = " + bindingtext(slotof(m, slot), slot.pad) + "; ";
    }
    return s;
}

// Counts line ends, so text after the last newline would not count. This works as a count of
// complaints because each one ends with a newline.
int lines(const std::string &s)
{
    int n = 0;
    for (char c : s) {
        // The comparison adds 1 for a newline and 0 for other characters.
        n += c == '\n';
    }
    return n;
}

TEST(KeyLines, EachTextGivesItsMapAndItsComplaints)
{
    for (const textcase &c : TEXT_CASES) {
        std::ostringstream complaints;
        settings s = parsesettings(c.text, "earthguard.cfg", complaints);
        keymap expected = expectedmap(c.changed);
        EXPECT_EQ(s.keys, expected) << c.name << "\n got " << describe(s.keys) << "\nwant " << describe(expected);
        EXPECT_EQ(lines(complaints.str()), c.complaints) << c.name << ": " << complaints.str();
        // Checked for each row, also those with no complaint: however the lines were settled, the
        // final map may not leave one key with two actions.
        keyclash clash{};
        EXPECT_FALSE(findclash(s.keys, clash)) << c.name << ": a key is left with two actions";
    }
}

TEST(KeyLines, AClashNamesTheLineTheKeyAndTheDefaultGivenBack)
{
    std::ostringstream complaints;
    parsesettings("scale = 2\nkey_fire = j\nkey_drive_left = j, 1\n", "earthguard.cfg", complaints);
    EXPECT_EQ(complaints.str(), "earthguard: earthguard.cfg:3: key_drive_left = \"j, 1\": j is key_fire's already, "
                                "the default (a, 1) is used\n");
    std::ostringstream unknown;
    parsesettings("key_aim_right = rigth\n", "earthguard.cfg", unknown);
    EXPECT_EQ(unknown.str(), "earthguard: earthguard.cfg:1: key_aim_right = \"rigth\": no key is called "
                             "\"rigth\", the default (right) is used\n");
}

TEST(KeyLines, RemappedKeysAreWrittenAndReadBack)
{
    // One stream serves both parses. It is empty before the second, so its being empty at the end
    // means each line formatsettings wrote was accepted.
    std::ostringstream complaints;
    settings s = parsesettings("key_fire = f\nkey_drive_left = j, left\nkey_aim_left = z\npad_fire = lt\n", "x",
                               complaints);
    ASSERT_EQ(complaints.str(), "");
    std::string text = formatsettings(s);
    // The newlines at both ends make this match a whole line, not a piece of a longer one such as
    // a comment.
    EXPECT_NE(text.find("\nkey_drive_left = j, left\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\npad_fire = lt\n"), std::string::npos) << text;
    // Compares the complete settings, so a value other than the keys that is lost in writing would
    // show here too.
    EXPECT_EQ(parsesettings(text, "x", complaints), s);
    EXPECT_EQ(complaints.str(), "");
}

// The frame steps with the player's keys: the new keys act and the old
// ones no longer do.
class RemappedKeys : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        std::ostringstream complaints;
        // Giving one key to a slot drops both its defaults: "key_drive_left = j" frees a and also
        // 1. The complaints must be empty, as a refused line would quietly leave the default keys
        // in place.
        gamesettings.keys = parsesettings("key_drive_left = j\nkey_drive_right = l\nkey_fire = f\n"
                                          "key_aim_left = q\nkey_aim_right = e\nkey_pause = o\n"
                                          "key_quit = backspace\nkey_sound = f5\nkey_start = s\n",
                                          "x", complaints)
                                .keys;
        EXPECT_EQ(complaints.str(), "");
        show = false;
    }

    // Runs n frames with the keys held, reading the hold keys before the rest of the input in
    // each. The release at the end is not followed by a frame, so two calls with the same key are
    // one long press to the game. A call with no keys and one frame is needed to let it see the
    // key up.
    static void frames(std::initializer_list<int> keys, int n)
    {
        holdkeys(keys);
        for (int i = 0; i < n; i++) {
            readholdkeys();
            readinput();
        }
        holdkeys({});
    }

    // A slot of gamefire at (0, 0) is free, so a bullet in flight is one with either coordinate
    // set.
    static int bullets()
    {
        int n = 0;
        for (const bullet &b : gamefire) {
            n += b.x != 0 || b.y != 0;
        }
        return n;
    }
};

TEST_F(RemappedKeys, TheOldKeysDoNothing)
{
    // Five frames is an odd count. The sound flips on each frame its key is held, so an old sound
    // key that still acted would leave the sound off.
    frames({KEY_A, KEY_1, KEY_D, KEY_2, KEY_SPACE, KEY_LEFT, KEY_RIGHT, KEY_F2, KEY_ESC}, 5);
    EXPECT_EQ(shipx, 260);
    EXPECT_EQ(rotate, 0);
    EXPECT_EQ(bullets(), 0);
    EXPECT_TRUE(soundon);
    EXPECT_FALSE(cgame->isOver());
    bool paused = pausedbyplayer();
    frames({KEY_P}, 1);
    frames({KEY_PAUSE}, 1);
    EXPECT_EQ(pausedbyplayer(), paused);
}

TEST_F(RemappedKeys, TheNewKeysDriveAimFireAndSwitch)
{
    // The ship moves 2 a frame: five frames left take it from 260 to 250, and ten frames right
    // take it to 270. The barrel turns 2 a frame as well, 3 frames to 6 and then 5 frames back to
    // -4.
    frames({KEY_J}, 5);
    EXPECT_EQ(shipx, 250);
    frames({KEY_L}, 10);
    EXPECT_EQ(shipx, 270);
    frames({KEY_E}, 3);
    EXPECT_EQ(rotate, 6);
    frames({KEY_Q}, 5);
    EXPECT_EQ(rotate, -4);
    frames({KEY_F}, 1);
    EXPECT_EQ(bullets(), 1);
    // Three flips from on give off, on, off. An even number of frames would end where it began and
    // prove nothing.
    frames({KEY_F5}, 3);
    EXPECT_FALSE(soundon) << "the sound key flips the sound on every frame it is held";
    bool paused = pausedbyplayer();
    frames({KEY_O}, 1);
    EXPECT_NE(pausedbyplayer(), paused);
    frames({KEY_O}, 3);
    EXPECT_NE(pausedbyplayer(), paused) << "a held pause key counts once";
    // A frame with no key held ends the long press, so the next O counts as a new one and pauses
    // or resumes again.
    frames({}, 1);
    frames({KEY_O}, 1);
    EXPECT_EQ(pausedbyplayer(), paused);
    // Kept for last because it ends the game. A quit key acts on its first frame, unlike the pad's
    // Back, which must be held.
    frames({KEY_BACKSPACE}, 1);
    EXPECT_TRUE(cgame->isOver());
}

TEST_F(RemappedKeys, TheStartKeyLeavesTheTitleAndEnterDoesNot)
{
    // Goes back to the title, which SetUp had left for the other tests.
    show = true;
    frames({KEY_ENTER}, 2);
    EXPECT_TRUE(show);
    frames({}, 1);
    frames({KEY_S}, 1);
    EXPECT_FALSE(show);
}

// The pad's buttons with the player's map.
TEST(PadButtons, TheMapDecidesWhatEachButtonDoes)
{
    std::ostringstream complaints;
    // Each of the three slots is moved off its default buttons. pad_fire gets a pair to show that
    // either one is enough: below, LT is held and B is not.
    keymap mine = parsesettings("pad_fire = b, lt\npad_aim_left = x\npad_quit = y\n", "x", complaints).keys;
    ASSERT_EQ(complaints.str(), "");
    padstate state{};
    state.down[PAD_A] = true;
    state.down[PAD_LB] = true;
    state.down[PAD_BACK] = true;
    state.down[PAD_RT] = true;
    padactions old = padactionsof(state, mine);
    // A, LB, Back and RT are all down here, the defaults of the three moved slots, so one default
    // left in the map would show.
    EXPECT_FALSE(old.fire || old.barrelleft || old.back) << "the default buttons still act";
    padstate now{};
    now.down[PAD_LT] = true;
    now.down[PAD_X] = true;
    now.down[PAD_Y] = true;
    padactions a = padactionsof(now, mine);
    EXPECT_TRUE(a.fire && a.barrelleft && a.back);
    // Holding the mapped buttons must not set other actions as a side effect.
    EXPECT_FALSE(a.start || a.barrelright || a.left || a.right);
}

} // namespace
