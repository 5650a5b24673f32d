// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

#include "port.h"

// Reads the player's settings from a text file of "key = value" lines and writes them back when
// they change. readgamesettings finds the path and loads the file into gamesettings, and
// keepgamesettings later compares that with saved, the copy of what was last read or tried, to
// decide whether to write. Loading goes through parsesettings, which replaces a known setting's
// unreadable value with its default, reports it and carries on, then settles keys shared between
// actions once the whole text is read. formatsettings writes the names that the parser looks up,
// so the two must change together.
settings gamesettings;

namespace {

constexpr const char *FILE_NAME = "earthguard.cfg";

// What the player's file holds now, as far as this session knows.
settings saved;
std::string savedpath;

// Carriage returns count as space because the file is read in binary, where lines ending in CR LF
// keep their CR. For " a b " first is 1 and the last kept character is at 3, so 3 characters are
// returned.
std::string trim(const std::string &s)
{
    const char *space = " \t\r";
    size_t first = s.find_first_not_of(space);
    if (first == std::string::npos) {
        return "";
    }
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// A whole decimal number in [low, high], nothing else on the value.
bool readnumber(const std::string &value, int low, int high, int &out)
{
    // The limit of four digits keeps std::stoi from overflowing and throwing. Signs are refused
    // too, as "-" is not a digit; "0255" is read as 255, but "00255" is too long.
    if (value.empty() || value.size() > 4 || value.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    int n = std::stoi(value);
    if (n < low || n > high) {
        return false;
    }
    out = n;
    return true;
}

bool readscale(const std::string &value, int &out)
{
    if (value == "auto") {
        out = AUTO_SCALE;
        return true;
    }
    return readnumber(value, 1, MAX_SCALE, out);
}

bool readswitch(const std::string &value, bool &out)
{
    if (value == "yes" || value == "on" || value == "true" || value == "1") {
        out = true;
        return true;
    }
    if (value == "no" || value == "off" || value == "false" || value == "0") {
        out = false;
        return true;
    }
    return false;
}

bool readvolume(const std::string &value, int &out) { return readnumber(value, 0, MAX_VOLUME, out); }

// One key's value into s; false (s unchanged) when it cannot be read.
// `known` tells a bad value from an unknown key.
bool readsetting(settings &s, const std::string &key, const std::string &value, bool &known)
{
    // Set before the value is looked at, so a false return with known still true means a bad
    // value, and parsesettings then resets that setting.
    known = true;
    if (key == "scale") {
        return readscale(value, s.scale);
    }
    if (key == "fullscreen") {
        return readswitch(value, s.fullscreen);
    }
    if (key == "music_volume") {
        return readvolume(value, s.musicvolume);
    }
    if (key == "effects_volume") {
        return readvolume(value, s.effectsvolume);
    }
    if (key == "sound") {
        return readswitch(value, s.sound);
    }
    known = false;
    return false;
}

// Each key that readsetting knows needs a branch here too, or a bad value would leave in force
// what an earlier line set.
void resetsetting(settings &s, const std::string &key)
{
    const settings defaults;
    if (key == "scale") {
        s.scale = defaults.scale;
    } else if (key == "fullscreen") {
        s.fullscreen = defaults.fullscreen;
    } else if (key == "music_volume") {
        s.musicvolume = defaults.musicvolume;
    } else if (key == "effects_volume") {
        s.effectsvolume = defaults.effectsvolume;
    } else if (key == "sound") {
        s.sound = defaults.sound;
    }
}

// These texts repeat the ranges by hand, so a change of MAX_SCALE or MAX_VOLUME must be made here
// and in the heading formatsettings writes. Both volume keys reach the last return.
const char *allowed(const std::string &key)
{
    if (key == "scale") {
        return "auto or 1 to 4";
    }
    if (key == "fullscreen") {
        return "yes or no";
    }
    if (key == "sound") {
        return "on or off";
    }
    return "0 to 255";
}

// The complaints about one text: the first MAX_COMPLAINTS in full, then a
// count, so that a file of bad lines cannot flood stderr.
class complainer {
public:
    complainer(const std::string &source, std::ostream &out) : source_(source), out_(out) {}

    void say(int line, const std::string &text)
    {
        if (shown_ == MAX_COMPLAINTS) {
            unsaid_++;
            return;
        }
        shown_++;
        out_ << "earthguard: " << source_ << ":" << line << ": " << text << "\n";
    }

    void finish()
    {
        if (unsaid_ > 0) {
            out_ << "earthguard: " << source_ << ": " << unsaid_ << " more line" << (unsaid_ == 1 ? "" : "s")
                 << " could not be read, not shown\n";
        }
    }

private:
    // Held by reference: the source's name must outlive the complainer, as the parameter of
    // parsesettings does.
    const std::string &source_;
    std::ostream &out_;
    int shown_ = 0;
    long unsaid_ = 0;
};

// The key and pad lines of one text: each slot's line and value, 0 and ""
// while it has its default.
struct keylines {
    int line[KEY_ACTION_COUNT + PAD_ACTION_COUNT] = {};
    std::string value[KEY_ACTION_COUNT + PAD_ACTION_COUNT];

    // Keyboard actions take the first KEY_ACTION_COUNT places and pad actions follow, so pad
    // action 2 is at KEY_ACTION_COUNT + 2 and never meets keyboard action 2.
    static int index(keyslot slot) { return slot.pad ? KEY_ACTION_COUNT + slot.action : slot.action; }
};

void readkeyline(settings &s, keylines &lines, keyslot slot, const std::string &name, const std::string &value,
                 int number, complainer &complaints)
{
    binding &b = slotof(s.keys, slot);
    int i = keylines::index(slot);
    std::string why;
    if (readbinding(value, slot.pad, b, why)) {
        lines.line[i] = number;
        lines.value[i] = value;
        return;
    }
    // A bad line also undoes a good earlier line for the same slot. Its line number goes back to
    // 0, so settleclashes treats the slot as one holding its default.
    b = slotof(defaultkeys(), slot);
    lines.line[i] = 0;
    complaints.say(number, name + " = \"" + value + "\": " + why + ", the default (" +
                               bindingtext(b, slot.pad) + ") is used");
}

// A key given to two actions stays with one of them: the action that has
// its default, else the one whose line came first. The other gets its
// default, which may clash again with another line, until none do.
void settleclashes(settings &s, keylines &lines, complainer &complaints)
{
    keyclash clash;
    // Each round puts one slot with a nonzero line back to its default and sets that line to 0. No
    // slot can yield twice, so the loop ends after at most as many rounds as there are slots.
    while (findclash(s.keys, clash)) {
        int first = lines.line[keylines::index(clash.first)];
        int second = lines.line[keylines::index(clash.second)];
        if (first == 0 && second == 0) {
            return;  // the defaults never share a key
        }
        bool second_yields = second != 0 && (first == 0 || second > first);
        keyslot yields = second_yields ? clash.second : clash.first;
        keyslot keeps = second_yields ? clash.first : clash.second;
        int i = keylines::index(yields);
        binding &b = slotof(s.keys, yields);
        b = slotof(defaultkeys(), yields);
        complaints.say(lines.line[i], slotname(yields) + " = \"" + lines.value[i] + "\": " +
                                          keyname(clash.code, yields.pad) + " is " + slotname(keeps) +
                                          "'s already, the default (" + bindingtext(b, yields.pad) +
                                          ") is used");
        // Cleared only after the complaint, which still needs the number of the line that lost.
        lines.line[i] = 0;
    }
}

} // namespace

settings parsesettings(const std::string &text, const std::string &source, std::ostream &out)
{
    settings s;
    complainer complaints(source, out);
    // loadsettings reads at most one byte over the limit, which is enough for this test to
    // recognise a file that is too large.
    if (text.size() > MAX_SETTINGS_BYTES) {
        out << "earthguard: " << source << ": larger than " << MAX_SETTINGS_BYTES / 1024
            << " KiB, not a settings file; the default settings are used\n";
        return s;
    }
    keylines keys;
    std::istringstream in(text);
    std::string line;
    bool damaged = false;
    for (int number = 1; std::getline(in, line); number++) {
        // Without a "#", find gives npos and substr keeps the whole line. With one, the rest is
        // dropped even inside a value, so no value can contain "#".
        line = trim(line.substr(0, line.find('#')));
        if (line.empty()) {
            continue;
        }
        size_t equals = line.find('=');
        if (equals == std::string::npos) {
            // A damaged file is said once, not for every line of it.
            if (!damaged) {
                complaints.say(number, "not a \"key = value\" line, ignored");
            }
            damaged = true;
            continue;
        }
        std::string name = trim(line.substr(0, equals));
        std::string value = trim(line.substr(equals + 1));
        keyslot slot;
        // Key and pad names are tried first, so an ordinary setting must not share a name with one
        // of these slots.
        if (findkeyslot(name, slot)) {
            readkeyline(s, keys, slot, name, value, number, complaints);
            continue;
        }
        bool known = false;
        if (readsetting(s, name, value, known)) {
            continue;
        }
        if (known) {
            // The key's default, whatever an earlier line of the file set.
            resetsetting(s, name);
            complaints.say(number, name + " = \"" + value + "\" is not " + allowed(name) + ", the default is used");
        } else {
            complaints.say(number, "unknown setting \"" + name + "\", ignored");
        }
    }
    // Clashes wait until all lines are read, because a later line may move one of the two actions
    // to another key and so end the clash by itself.
    settleclashes(s, keys, complaints);
    complaints.finish();
    return s;
}

std::string formatsettings(const settings &s)
{
    std::ostringstream out;
    out << "# Earthguard's settings, written by the game when they change.\n"
        << "# scale: auto or 1 to 4; fullscreen: yes or no; volumes: 0 to 255; sound (F2): on or off.\n"
        << "scale = " << (s.scale == AUTO_SCALE ? std::string("auto") : std::to_string(s.scale)) << "\n"
        << "fullscreen = " << (s.fullscreen ? "yes" : "no") << "\n"
        << "music_volume = " << s.musicvolume << "\n"
        << "effects_volume = " << s.effectsvolume << "\n"
        << "sound = " << (s.sound ? "on" : "off") << "\n"
        << "# The keys of each action, one or two: a to z, 0 to 9, space, enter,\n"
        << "# escape, tab, left, right, up, down, f1 to f12, ... (see the README).\n";
    bool pad = false;
    for (keyslot slot : allkeyslots()) {
        // The pad heading is written once, above the first pad slot in the list.
        if (slot.pad && !pad) {
            out << "# The pad's buttons: a, b, x, y, lb, rb, back, start, ls, rs, lt, rt.\n";
            pad = true;
        }
        out << slotname(slot) << " = " << bindingtext(slotof(s.keys, slot), slot.pad) << "\n";
    }
    return out.str();
}

std::string settingspath()
{
    std::string folder = settingsfolder();
    if (folder.empty()) {
        return "";
    }
    return (std::filesystem::path(folder) / FILE_NAME).string();
}

settings loadsettings(const std::string &path, std::ostream &complaints)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // The overload with an error code does not throw: a failed look gives the type none, handled
    // below with the error's message. An absent file is not a failure and gives the defaults
    // without a complaint.
    fs::file_status status = path.empty() ? fs::file_status() : fs::status(path, error);
    if (path.empty() || status.type() == fs::file_type::not_found) {
        return settings();
    }
    // Opening a FIFO would wait for a writer, a device might never end:
    // only a regular file is opened, and no more of it read than a
    // settings file can hold.
    if (status.type() == fs::file_type::none) {
        complaints << "earthguard: " << path << ": cannot be read (" << error.message()
                   << "), the default settings are used\n";
        return settings();
    }
    if (status.type() != fs::file_type::regular) {
        complaints << "earthguard: " << path << ": not a regular file, the default settings are used\n";
        return settings();
    }
    std::ifstream in(path, std::ios::binary);
    // One byte more than allowed, so that a file of exactly MAX_SETTINGS_BYTES passes and a longer
    // one is refused by parsesettings.
    std::string text(MAX_SETTINGS_BYTES + 1, '\0');
    in.read(&text[0], std::streamsize(text.size()));
    // A file shorter than the buffer sets both the fail and the end-of-file bits, which is the
    // usual case and no error. Failure without end of file, as when the file could not be opened,
    // is one.
    if (in.bad() || (!in && !in.eof())) {
        complaints << "earthguard: " << path << ": cannot be read, the default settings are used\n";
        return settings();
    }
    text.resize(size_t(in.gcount()));
    return parsesettings(text, path, complaints);
}

bool savesettings(const std::string &path, const settings &s, std::ostream &complaints)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path target(path);
    // The text goes to a second file beside the target, which then takes the target's name. A
    // write that fails half way thus leaves the player's old settings as they were.
    fs::path temporary = target;
    temporary += ".new";
    // The error is not looked at here: if the folder cannot be made, opening the file in it fails
    // and is reported below.
    fs::create_directories(target.parent_path(), error);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << formatsettings(s);
        // Closing flushes what is still buffered, so a write that fails only then, as on a full
        // disk, is seen by the test that follows.
        out.close();
        if (!out) {
            complaints << "earthguard: " << path << ": cannot be written, the settings are not kept\n";
            fs::remove(temporary, error);
            return false;
        }
    }
    fs::rename(temporary, target, error);
    if (error) {
        complaints << "earthguard: " << path << ": cannot be written (" << error.message()
                   << "), the settings are not kept\n";
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

void readgamesettings()
{
    savedpath = settingspath();
    gamesettings = loadsettings(savedpath, std::cerr);
    saved = gamesettings;
}

void keepgamesettings()
{
    // savedpath is empty before readgamesettings has run and when the player has no settings
    // folder; changes then last only for the session.
    if (gamesettings == saved || savedpath.empty()) {
        return;
    }
    // Tried once per change: a home that cannot be written still plays.
    saved = gamesettings;
    savesettings(savedpath, gamesettings, std::cerr);
}
