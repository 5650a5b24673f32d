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

settings gamesettings;

namespace {

constexpr const char *FILE_NAME = "earthguard.cfg";

// What the player's file holds now, as far as this session knows.
settings saved;
std::string savedpath;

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

} // namespace

settings parsesettings(std::istream &text, const std::string &source, std::ostream &complaints)
{
    settings s;
    std::string line;
    bool damaged = false;
    for (int number = 1; std::getline(text, line); number++) {
        line = trim(line.substr(0, line.find('#')));
        if (line.empty()) {
            continue;
        }
        size_t equals = line.find('=');
        if (equals == std::string::npos) {
            // A damaged file is said once, not for every line of it.
            if (!damaged) {
                complaints << "earthguard: " << source << ":" << number << ": not a \"key = value\" line, ignored\n";
            }
            damaged = true;
            continue;
        }
        std::string name = trim(line.substr(0, equals));
        std::string value = trim(line.substr(equals + 1));
        bool known = false;
        if (readsetting(s, name, value, known)) {
            continue;
        }
        if (known) {
            // The key's default, whatever an earlier line of the file set.
            resetsetting(s, name);
            complaints << "earthguard: " << source << ":" << number << ": " << name << " = \"" << value
                       << "\" is not " << allowed(name) << ", the default is used\n";
        } else {
            complaints << "earthguard: " << source << ":" << number << ": unknown setting \"" << name
                       << "\", ignored\n";
        }
    }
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
        << "sound = " << (s.sound ? "on" : "off") << "\n";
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
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(path, error)) {
        return settings();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in || std::filesystem::is_directory(path, error)) {
        complaints << "earthguard: " << path << ": cannot be read, the default settings are used\n";
        return settings();
    }
    return parsesettings(in, path, complaints);
}

bool savesettings(const std::string &path, const settings &s, std::ostream &complaints)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path target(path);
    fs::path temporary = target;
    temporary += ".new";
    fs::create_directories(target.parent_path(), error);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << formatsettings(s);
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
    if (gamesettings == saved || savedpath.empty()) {
        return;
    }
    // Tried once per change: a home that cannot be written still plays.
    saved = gamesettings;
    savesettings(savedpath, gamesettings, std::cerr);
}
