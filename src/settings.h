// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The player's settings file, earthguard.cfg: one "key = value" a line,
// '#' starts a comment. A missing file gives the defaults quietly; a value
// that cannot be read gives its default and one line on stderr, the first
// few of them at least: a file of nothing but bad lines says how many more
// there were in one line. Anything but a regular file, or a file past
// MAX_SETTINGS_BYTES, gives the defaults and one line.
#ifndef EARTHGUARD_SETTINGS_H
#define EARTHGUARD_SETTINGS_H

#include <cstddef>
#include <iosfwd>
#include <string>

#include "keys.h"

constexpr int AUTO_SCALE = 0;  // the largest whole scale the desktop takes
constexpr int MAX_SCALE = 4;
constexpr int MAX_VOLUME = 255;

// A settings file has a few dozen lines; one far larger is no settings file.
constexpr std::size_t MAX_SETTINGS_BYTES = 64 * 1024;
// Complaints about one text shown in full; the rest are counted in one line.
constexpr int MAX_COMPLAINTS = 5;

struct settings {
    int scale = AUTO_SCALE;
    bool fullscreen = false;
    int musicvolume = MAX_VOLUME;
    int effectsvolume = MAX_VOLUME;
    bool sound = true;  // F2's switch
    keymap keys = defaultkeys();

    bool operator==(const settings &) const = default;
};

// What this session plays with: read at start-up, changed by the keys.
extern settings gamesettings;

// The settings in a file's whole text; `source` names it in the complaints.
// A key or button given to two actions stays with the one that has its
// defaults, else with the one whose line comes first; the other gets its
// defaults.
settings parsesettings(const std::string &text, const std::string &source, std::ostream &complaints);

// The file's text for those settings, every key written.
std::string formatsettings(const settings &s);

// The file's path under the platform's folder for settings, or "" when the
// platform gives none (no home).
std::string settingspath();

// Reads the file at path; a missing one gives the defaults. Only a regular
// file is opened, so a FIFO or a device in its place never blocks the game.
settings loadsettings(const std::string &path, std::ostream &complaints);

// Writes the file through a temporary file and a rename, so a reader never
// sees half of it; makes the folder first. False, with one line of
// complaint, when it cannot.
bool savesettings(const std::string &path, const settings &s, std::ostream &complaints);

// Start-up: gamesettings from the player's file.
void readgamesettings();

// After a change of gamesettings: written to the player's file if it
// differs from what was last read or written there.
void keepgamesettings();

#endif
