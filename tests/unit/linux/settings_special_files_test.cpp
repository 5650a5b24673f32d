// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What stands in place of the settings file on Linux is opened only when it
// is a regular file: a FIFO with no writer, which would block the open for
// good, and an endless device both give the defaults and one line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "settings.h"

TEST(SettingsSpecialFiles, AFifoAndADeviceGiveTheDefaultsAtOnce)
{
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / ("earthguard-special-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::path fifo = folder / "earthguard.cfg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::path device = folder / "device.cfg";
    fs::create_symlink("/dev/zero", device);
    for (const fs::path &path : {fifo, device}) {
        std::ostringstream complaints;
        EXPECT_EQ(loadsettings(path.string(), complaints), settings()) << path;
        EXPECT_EQ(complaints.str(), "earthguard: " + path.string() +
                                        ": not a regular file, the default settings are used\n");
    }
    fs::remove_all(folder);
}
