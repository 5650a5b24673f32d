// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The player's settings file, earthguard.cfg: one "key = value" a line,
// '#' starts a comment. A missing file gives the defaults quietly; a value
// that cannot be read gives its default and one line on stderr.
#ifndef EARTHGUARD_SETTINGS_H
#define EARTHGUARD_SETTINGS_H

#include <iosfwd>
#include <string>

constexpr int AUTO_SCALE = 0;  // the largest whole scale the desktop takes
constexpr int MAX_SCALE = 4;
constexpr int MAX_VOLUME = 255;

struct settings {
    int scale = AUTO_SCALE;
    bool fullscreen = false;
    int musicvolume = MAX_VOLUME;
    int effectsvolume = MAX_VOLUME;
    bool sound = true;  // F2's switch

    bool operator==(const settings &) const = default;
};

// What this session plays with: read at start-up, changed by the keys.
extern settings gamesettings;

// The settings in a file's text; `source` names it in the complaints.
settings parsesettings(std::istream &text, const std::string &source, std::ostream &complaints);

// The file's text for those settings, every key written.
std::string formatsettings(const settings &s);

// The file's path under the platform's folder for settings, or "" when the
// platform gives none (no home).
std::string settingspath();

// Reads the file at path; a missing one gives the defaults.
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
