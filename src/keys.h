// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The player's keys: which keys and pad buttons do each action, their names
// in the settings file, and the reading of a settings line that gives them.
// The reading works on text alone, so any source of settings can use it.
#ifndef EARTHGUARD_KEYS_H
#define EARTHGUARD_KEYS_H

#include <string>
#include <vector>

// What the keyboard does, in the order the settings file lists it.
enum class keyaction { start, shoot, driveleft, driveright, aimleft, aimright, pause, sound, fullscreen, quit };
constexpr int KEY_ACTION_COUNT = 10;

// What the pad's buttons do (its sticks and d-pad always drive and aim).
// Start also pauses play, as the key_pause keys do.
enum class padaction { start, shoot, aimleft, aimright, quit };
constexpr int PAD_ACTION_COUNT = 5;

// The buttons of the common Xbox-style pad, by the names the settings file
// gives them; the triggers count as buttons once pulled a quarter of the way.
enum padbutton {
    PAD_NO_BUTTON,
    PAD_A, PAD_B, PAD_X, PAD_Y, PAD_LB, PAD_RB, PAD_BACK, PAD_START, PAD_LS, PAD_RS, PAD_LT, PAD_RT,
    PAD_BUTTON_COUNT
};

// No key: the library's scancodes start at 1.
constexpr int NO_KEY = 0;
constexpr int KEYS_PER_ACTION = 2;

// The keys (library scancodes; the letters KEY_A to KEY_Z stand for the key
// that carries that label) or pad buttons of one action, NO_KEY where unused.
struct binding {
    int codes[KEYS_PER_ACTION] = {NO_KEY, NO_KEY};

    bool has(int code) const { return code != NO_KEY && (codes[0] == code || codes[1] == code); }
    bool operator==(const binding &) const = default;
};

struct keymap {
    binding keys[KEY_ACTION_COUNT];
    binding pad[PAD_ACTION_COUNT];

    binding &of(keyaction a) { return keys[int(a)]; }
    const binding &of(keyaction a) const { return keys[int(a)]; }
    const binding &of(padaction a) const { return pad[int(a)]; }
    bool operator==(const keymap &) const = default;
};

// Enter starts, Space fires, A or 1 and D or 2 drive, the arrows aim, P or
// Pause pauses, F2 switches the sound, F11 fullscreen, Esc quits; on the
// pad Start, A or RT, LB, RB and Back.
const keymap &defaultkeys();

// One line of the key map: a key_ or a pad_ setting and its action.
struct keyslot {
    bool pad;
    int action;

    bool operator==(const keyslot &) const = default;
};

// The slot a setting's name (key_fire, pad_aim_left) sets; false for any
// other name.
bool findkeyslot(const std::string &name, keyslot &slot);

// Every slot, the keyboard's first, in the settings file's order.
std::vector<keyslot> allkeyslots();

// The setting's name of a slot: "key_drive_left".
std::string slotname(keyslot slot);

// The binding of a slot in a map.
binding &slotof(keymap &map, keyslot slot);
const binding &slotof(const keymap &map, keyslot slot);

// Reads a line's value: one or two names separated by a comma, in any case,
// with spaces around them ("a, 1"). False, with what is wrong in `why`,
// when it cannot be read.
bool readbinding(const std::string &value, bool pad, binding &out, std::string &why);

// The binding as a line's value, in lower case: "a, 1".
std::string bindingtext(const binding &b, bool pad);

// A key's or button's name ("f11", "space", "rt"), or "" for none.
std::string keyname(int code, bool pad);

// A key's name as the game shows it to the player: "P", "Pause", "F11".
std::string keylabel(int code);

// Two slots of the map that share a key (keys with keys, buttons with
// buttons), `first` before `second` in allkeyslots() order. False when no
// two do.
struct keyclash {
    keyslot first;
    keyslot second;
    int code;
};
bool findclash(const keymap &map, keyclash &clash);

// The library's key[] index of a key of the map: a letter's is that of the
// key that carries its label.
int keyindex(int code);

// Whether the key is held now; a letter is looked up by its label.
bool keyheld(int code);

// Whether any key of the action is held now.
bool actionheld(keyaction a);

#endif
