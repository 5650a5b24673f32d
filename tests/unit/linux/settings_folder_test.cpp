// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the settings file lives on Linux: the XDG folder for settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "settings.h"

TEST(SettingsFolder, XdgConfigHomeThenHomeThenNone)
{
    struct foldercase {
        const char *xdg;
        const char *home;
        std::string expected;
    };
    const char *oldxdg = getenv("XDG_CONFIG_HOME");
    const char *oldhome = getenv("HOME");
    // Copies are kept because setenv and unsetenv may invalidate what getenv returned. The old
    // pointers serve later only to tell a set variable from an unset one.
    std::string keptxdg = oldxdg ? oldxdg : "";
    std::string kepthome = oldhome ? oldhome : "";
    // NULL means the variable is unset. A relative XDG folder is passed over in favour of HOME,
    // and with neither variable the path is empty.
    const foldercase cases[] = {
        {"/tmp/cfg", "/home/p", "/tmp/cfg/earthguard/earthguard.cfg"},
        {NULL, "/home/p", "/home/p/.config/earthguard/earthguard.cfg"},
        {"relative", "/home/p", "/home/p/.config/earthguard/earthguard.cfg"},
        {NULL, NULL, ""},
    };
    for (const foldercase &c : cases) {
        c.xdg ? setenv("XDG_CONFIG_HOME", c.xdg, 1) : unsetenv("XDG_CONFIG_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(settingspath(), c.expected) << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
    }
    // Puts the environment back for later tests in the process.
    oldxdg ? setenv("XDG_CONFIG_HOME", keptxdg.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    oldhome ? setenv("HOME", kepthome.c_str(), 1) : unsetenv("HOME");
}

