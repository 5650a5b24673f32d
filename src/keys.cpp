// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "keys.h"

#include <allegro.h>

#include <cctype>

#include "port.h"
#include "settings.h"

namespace {

// One table row, searched by name when reading and by code when writing. The code is a scancode or
// a padbutton, depending on the table.
struct named {
    const char *name;
    int code;
};

// The library's keys by their names in lower case (KEY_ESC is "escape");
// the letters and digits come from their ranges.
constexpr named KEY_NAMES[] = {
    {"escape", KEY_ESC}, {"tilde", KEY_TILDE}, {"minus", KEY_MINUS}, {"equals", KEY_EQUALS},
    {"backspace", KEY_BACKSPACE}, {"tab", KEY_TAB}, {"openbrace", KEY_OPENBRACE},
    {"closebrace", KEY_CLOSEBRACE}, {"enter", KEY_ENTER}, {"colon", KEY_COLON}, {"quote", KEY_QUOTE},
    {"backslash", KEY_BACKSLASH}, {"backslash2", KEY_BACKSLASH2}, {"comma", KEY_COMMA}, {"stop", KEY_STOP},
    {"slash", KEY_SLASH}, {"space", KEY_SPACE}, {"insert", KEY_INSERT}, {"del", KEY_DEL}, {"home", KEY_HOME},
    {"end", KEY_END}, {"pgup", KEY_PGUP}, {"pgdn", KEY_PGDN}, {"left", KEY_LEFT}, {"right", KEY_RIGHT},
    {"up", KEY_UP}, {"down", KEY_DOWN}, {"slash_pad", KEY_SLASH_PAD}, {"asterisk", KEY_ASTERISK},
    {"minus_pad", KEY_MINUS_PAD}, {"plus_pad", KEY_PLUS_PAD}, {"del_pad", KEY_DEL_PAD},
    {"enter_pad", KEY_ENTER_PAD}, {"prtscr", KEY_PRTSCR}, {"pause", KEY_PAUSE}, {"abnt_c1", KEY_ABNT_C1},
    {"yen", KEY_YEN}, {"kana", KEY_KANA}, {"convert", KEY_CONVERT}, {"noconvert", KEY_NOCONVERT},
    {"at", KEY_AT}, {"circumflex", KEY_CIRCUMFLEX}, {"colon2", KEY_COLON2}, {"kanji", KEY_KANJI},
    {"equals_pad", KEY_EQUALS_PAD}, {"backquote", KEY_BACKQUOTE}, {"semicolon", KEY_SEMICOLON},
    {"command", KEY_COMMAND}, {"lshift", KEY_LSHIFT}, {"rshift", KEY_RSHIFT}, {"lcontrol", KEY_LCONTROL},
    {"rcontrol", KEY_RCONTROL}, {"alt", KEY_ALT}, {"altgr", KEY_ALTGR}, {"lwin", KEY_LWIN},
    {"rwin", KEY_RWIN}, {"menu", KEY_MENU}, {"scrlock", KEY_SCRLOCK}, {"numlock", KEY_NUMLOCK},
    {"capslock", KEY_CAPSLOCK},
};

// Read too, never written: the library's own short name.
constexpr named KEY_ALIASES[] = {{"esc", KEY_ESC}};

constexpr named PAD_NAMES[] = {
    {"a", PAD_A}, {"b", PAD_B}, {"x", PAD_X}, {"y", PAD_Y}, {"lb", PAD_LB}, {"rb", PAD_RB},
    {"back", PAD_BACK}, {"start", PAD_START}, {"ls", PAD_LS}, {"rs", PAD_RS}, {"lt", PAD_LT}, {"rt", PAD_RT},
};

// These lengths bound the runs of consecutive codes that keycode and keyname work out by
// arithmetic, so both must use the same ones.
constexpr int FUNCTION_KEYS = 12;
constexpr int DIGITS = 10;
constexpr int LETTERS = 26;

// Indexed by keyaction, so the order must match the enum; entry 1, "fire", belongs to
// keyaction::shoot. An entry left out would be a null pointer, which slotname would build a string
// from.
constexpr const char *KEY_ACTION_NAMES[KEY_ACTION_COUNT] = {
    "start", "fire", "drive_left", "drive_right", "aim_left", "aim_right", "pause", "sound", "fullscreen", "quit",
};
// Indexed by padaction, which has no driving: "aim_left" is entry 2 here but entry 4 in the list
// above.
constexpr const char *PAD_ACTION_NAMES[PAD_ACTION_COUNT] = {"start", "fire", "aim_left", "aim_right", "quit"};

// The prefixes tell apart actions that both devices have, such as key_start and pad_start.
constexpr const char *KEY_PREFIX = "key_";
constexpr const char *PAD_PREFIX = "pad_";

binding bind(int a, int b = NO_KEY)
{
    binding out;
    out.codes[0] = a;
    out.codes[1] = b;
    return out;
}

keymap makedefaults()
{
    keymap m;
    m.of(keyaction::start) = bind(KEY_ENTER);
    m.of(keyaction::shoot) = bind(KEY_SPACE);
    m.of(keyaction::driveleft) = bind(KEY_A, KEY_1);
    m.of(keyaction::driveright) = bind(KEY_D, KEY_2);
    m.of(keyaction::aimleft) = bind(KEY_LEFT);
    m.of(keyaction::aimright) = bind(KEY_RIGHT);
    m.of(keyaction::pause) = bind(KEY_P, KEY_PAUSE);
    m.of(keyaction::sound) = bind(KEY_F2);
    m.of(keyaction::fullscreen) = bind(KEY_F11);
    m.of(keyaction::quit) = bind(KEY_ESC);
    // keymap::of gives only a const binding for a padaction, so the pad's half is filled through
    // the array.
    m.pad[int(padaction::start)] = bind(PAD_START);
    m.pad[int(padaction::shoot)] = bind(PAD_A, PAD_RT);
    m.pad[int(padaction::aimleft)] = bind(PAD_LB);
    m.pad[int(padaction::aimright)] = bind(PAD_RB);
    m.pad[int(padaction::quit)] = bind(PAD_BACK);
    return m;
}

std::string lower(std::string s)
{
    for (char &c : s) {
        // tolower is undefined for negative values, which a plain char can hold for bytes outside
        // ASCII; hence the cast.
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// Strips spaces and tabs only. Text made of nothing else comes back empty, which readbinding
// reports as a missing name.
std::string trim(const std::string &s)
{
    const char *space = " \t";
    size_t first = s.find_first_not_of(space);
    if (first == std::string::npos) {
        return "";
    }
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// The key of a lower-case name, or NO_KEY.
int keycode(const std::string &name)
{
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        return KEY_A + (name[0] - 'a');
    }
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        return KEY_0 + (name[0] - '0');
    }
    // The keypad digits: "7_pad" gives KEY_0_PAD + 7.
    if (name.size() == 5 && name.compare(1, 4, "_pad") == 0 && name[0] >= '0' && name[0] <= '9') {
        return KEY_0_PAD + (name[0] - '0');
    }
    // At most two digits get through, so stoi cannot throw, and a leading zero as in "f01" is
    // refused. "f11" gives KEY_F1 + 10; "f13" passes this test but not the range below, and ends
    // as NO_KEY. A lone "f" was already taken as a letter.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
        name.find_first_not_of("0123456789", 1) == std::string::npos && name[1] != '0') {
        int n = std::stoi(name.substr(1));
        if (n >= 1 && n <= FUNCTION_KEYS) {
            return KEY_F1 + n - 1;
        }
    }
    for (const named &k : KEY_NAMES) {
        if (name == k.name) {
            return k.code;
        }
    }
    for (const named &k : KEY_ALIASES) {
        if (name == k.name) {
            return k.code;
        }
    }
    return NO_KEY;
}

int padcode(const std::string &name)
{
    for (const named &b : PAD_NAMES) {
        if (name == b.name) {
            return b.code;
        }
    }
    return NO_KEY;
}

} // namespace

// Built on the first call and then shared, so it can be used whatever the order of static
// initialisation; to change keys, work on a copy.
const keymap &defaultkeys()
{
    static const keymap defaults = makedefaults();
    return defaults;
}

// The match is exact, including case, and `slot` is left untouched when nothing matches.
bool findkeyslot(const std::string &name, keyslot &slot)
{
    for (keyslot s : allkeyslots()) {
        if (name == slotname(s)) {
            slot = s;
            return true;
        }
    }
    return false;
}

// The keyboard's slots must stay together ahead of the pad's: findclash stops at the change from
// one to the other.
std::vector<keyslot> allkeyslots()
{
    std::vector<keyslot> slots;
    for (int a = 0; a < KEY_ACTION_COUNT; a++) {
        slots.push_back({false, a});
    }
    for (int a = 0; a < PAD_ACTION_COUNT; a++) {
        slots.push_back({true, a});
    }
    return slots;
}

std::string slotname(keyslot slot)
{
    return slot.pad ? std::string(PAD_PREFIX) + PAD_ACTION_NAMES[slot.action]
                    : std::string(KEY_PREFIX) + KEY_ACTION_NAMES[slot.action];
}

binding &slotof(keymap &map, keyslot slot) { return slot.pad ? map.pad[slot.action] : map.keys[slot.action]; }

const binding &slotof(const keymap &map, keyslot slot)
{
    return slot.pad ? map.pad[slot.action] : map.keys[slot.action];
}

// Gathers the names in a local binding and copies it to `out` only at the end, so a refused line
// leaves the caller's binding as it was.
bool readbinding(const std::string &value, bool pad, binding &out, std::string &why)
{
    binding b;
    int count = 0;
    size_t start = 0;
    for (;;) {
        size_t comma = value.find(',', start);
        // For "a, 1" the comma is at 1, so the first piece is "a"; the next starts at 2 and is "
        // 1", trimmed to "1". Without a further comma the piece runs to the end.
        std::string name = lower(trim(value.substr(start, comma == std::string::npos ? comma : comma - start)));
        // Catches an empty value as well as a stray comma: "a,", ",a" and "a,,1" are all refused.
        if (name.empty()) {
            why = pad ? "no button named" : "no key named";
            return false;
        }
        // Tested before the name is looked up, which keeps the write below inside the array. Since
        // repeats are not counted, "a, a, 1" is read as two keys, but "a, 1, a" is refused at its
        // third name.
        if (count == KEYS_PER_ACTION) {
            why = pad ? "more than two buttons" : "more than two keys";
            return false;
        }
        int code = pad ? padcode(name) : keycode(name);
        if (code == NO_KEY) {
            why = (pad ? "no button is called \"" : "no key is called \"") + name + "\"";
            return false;
        }
        // The same key twice is the one key.
        if (!b.has(code)) {
            b.codes[count++] = code;
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    out = b;
    return true;
}

// The reverse of keycode and padcode, using the same ranges and tables. Aliases are not searched,
// so KEY_ESC gives "escape" even if the line said "esc".
std::string keyname(int code, bool pad)
{
    if (code == NO_KEY) {
        return "";
    }
    if (pad) {
        for (const named &b : PAD_NAMES) {
            if (b.code == code) {
                return b.name;
            }
        }
        return "";
    }
    if (code >= KEY_A && code < KEY_A + LETTERS) {
        return std::string(1, char('a' + code - KEY_A));
    }
    if (code >= KEY_0 && code < KEY_0 + DIGITS) {
        return std::string(1, char('0' + code - KEY_0));
    }
    if (code >= KEY_0_PAD && code < KEY_0_PAD + DIGITS) {
        return std::string(1, char('0' + code - KEY_0_PAD)) + "_pad";
    }
    if (code >= KEY_F1 && code < KEY_F1 + FUNCTION_KEYS) {
        // The number counts from 1: KEY_F1 + 10 gives "11", then "f11".
        std::string name = std::to_string(code - KEY_F1 + 1);
        name.insert(name.begin(), 'f');
        return name;
    }
    for (const named &k : KEY_NAMES) {
        if (k.code == code) {
            return k.name;
        }
    }
    return "";
}

// Turns "slash_pad" into "Slash pad". A code without a name stays empty, and the test below keeps
// the first letter from being written then.
std::string keylabel(int code)
{
    std::string label = keyname(code, false);
    for (char &c : label) {
        if (c == '_') {
            c = ' ';
        }
    }
    if (!label.empty()) {
        label[0] = char(std::toupper(static_cast<unsigned char>(label[0])));
    }
    return label;
}

// Unused codes are skipped, so one key gives no comma. A binding with no keys gives "", which
// readbinding would refuse.
std::string bindingtext(const binding &b, bool pad)
{
    std::string text;
    for (int code : b.codes) {
        if (code != NO_KEY) {
            text += (text.empty() ? "" : ", ") + keyname(code, pad);
        }
    }
    return text;
}

// Compares each pair of slots once and stops at the first shared code, so a map with several
// clashes reports one at a time.
bool findclash(const keymap &map, keyclash &clash)
{
    std::vector<keyslot> slots = allkeyslots();
    for (size_t i = 0; i < slots.size(); i++) {
        // Scancodes and button numbers overlap, as both count up from 1, so a key must never be
        // compared with a button. The loop ends at the first slot of the other device.
        for (size_t j = i + 1; j < slots.size() && slots[j].pad == slots[i].pad; j++) {
            for (int code : slotof(map, slots[j]).codes) {
                // Unused places hold NO_KEY in both slots, but has() is false for it, so they do
                // not count as shared.
                if (slotof(map, slots[i]).has(code)) {
                    clash = {slots[i], slots[j], code};
                    return true;
                }
            }
        }
    }
    return false;
}

int keyindex(int code)
{
    if (code >= KEY_A && code < KEY_A + LETTERS) {
        // The offset from KEY_A becomes a capital letter for letterkey: KEY_A + 2 asks for 'C'.
        // Other codes are used as the index unchanged.
        return letterkey(char('A' + code - KEY_A));
    }
    return code;
}

// NO_KEY is ruled out first, so an unused place in a binding never reads key[0].
bool keyheld(int code) { return code != NO_KEY && key[keyindex(code)] != 0; }

// Looks the binding up in the settings at each call, so a changed map counts from the next call.
// It tells that a key is down, not that it was just pressed: a caller that wants one action per
// press must watch for the release itself.
bool actionheld(keyaction a)
{
    const binding &b = gamesettings.keys.of(a);
    return keyheld(b.codes[0]) || keyheld(b.codes[1]);
}
