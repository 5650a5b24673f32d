// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings file: what each text gives and what it complains about, the
// file written and read back, and a folder that cannot be written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "present.h"
#include "settings.h"

namespace {

// Drives the settings parser, formatter, loader and saver, plus the window-scale rule, through
// tables and scratch files. Every parsing or file call gets its own or a shared string stream for
// complaints, so a test can check both the returned settings and exactly how much was said. Text
// tests call the parser directly. File tests go through a fixture that gives each test a scratch
// path and deletes it on both sides of the test. The scale test is pure arithmetic on monitor
// sizes.
struct parsecase {
    const char *name;
    const char *text;
    settings expected;
    int complaints;  // lines on stderr
};

// Fills the settings by position, so the argument order must match the member order; swapped
// volumes would still compile. Sound defaults to on, so only cases about sound need to name it.
settings with(int scale, bool fullscreen, int music, int effects, bool sound = true)
{
    return {scale, fullscreen, music, effects, sound};
}

// Must stay above the table below: objects in one file are initialized from top to bottom, and the
// rows copy this value.
const settings DEFAULTS = with(AUTO_SCALE, false, MAX_VOLUME, MAX_VOLUME);

// A bad value puts its key back to the default rather than keeping an earlier good one: "scale =
// 2" then "scale = 2x" ends at AUTO_SCALE. Other keys are untouched, so a refused 12.5 for the
// effects leaves the music at 40. The volume 99999999999 does not fit in 32 bits, which covers
// overflow as well as range.
const parsecase PARSE_CASES[] = {
    {"empty", "", DEFAULTS, 0},
    {"every key", "scale = 3\nfullscreen = yes\nmusic_volume = 100\neffects_volume = 0\nsound = off\n",
     with(3, true, 100, 0, false), 0},
    {"sound on", "sound = on\n", DEFAULTS, 0},
    {"sound muted", "sound = muted\n", DEFAULTS, 1},
    {"auto, comments, blanks, spaces", "# mine\n\n  scale=auto  # the desktop's\n\tfullscreen =no\r\n", DEFAULTS, 0},
    {"switch words", "fullscreen = on\n", with(AUTO_SCALE, true, MAX_VOLUME, MAX_VOLUME), 0},
    {"last line wins", "scale = 2\nscale = 4\n", with(4, false, MAX_VOLUME, MAX_VOLUME), 0},
    {"scale 0", "scale = 0\n", DEFAULTS, 1},
    {"scale 5", "scale = 5\n", DEFAULTS, 1},
    {"scale word", "scale = big\n", DEFAULTS, 1},
    {"scale negative", "scale = -2\n", DEFAULTS, 1},
    {"bad value resets an earlier good one", "scale = 2\nscale = 2x\n", DEFAULTS, 1},
    {"fullscreen maybe", "fullscreen = maybe\n", DEFAULTS, 1},
    {"volume too loud", "music_volume = 256\neffects_volume = 99999999999\n", DEFAULTS, 2},
    {"volume fraction", "effects_volume = 12.5\nmusic_volume = 40\n", with(AUTO_SCALE, false, 40, MAX_VOLUME), 1},
    {"empty value", "music_volume =\n", DEFAULTS, 1},
    {"unknown key kept quiet but said", "colour = blue\nscale = 2\n", with(2, false, MAX_VOLUME, MAX_VOLUME), 1},
    {"damaged lines said once", "\x01\x02garbage\nmore garbage\nscale = 1\n", with(1, false, MAX_VOLUME, MAX_VOLUME), 1},
};

// Counts newline characters, so a last line without one is not counted.
int lines(const std::string &s)
{
    int n = 0;
    for (char c : s) {
        n += c == '\n';
    }
    return n;
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name keeps the tests of this fixture out of each other's folders. Only the
        // path is made here; a test that needs the folder creates it or has the save do so.
        folder = std::filesystem::temp_directory_path() /
                 ("earthguard-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left under the same name; a path that does not
        // exist is no error.
        std::filesystem::remove_all(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

} // namespace

TEST(SettingsText, EachCaseGivesItsSettingsAndItsComplaints)
{
    for (const parsecase &c : PARSE_CASES) {
        std::ostringstream complaints;
        settings s = parsesettings(c.text, "earthguard.cfg", complaints);
        EXPECT_EQ(s, c.expected) << c.name;
        EXPECT_EQ(lines(complaints.str()), c.complaints) << c.name << ": " << complaints.str();
        if (c.complaints > 0) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test on the first complaint.
            EXPECT_EQ(complaints.str().rfind("earthguard: earthguard.cfg:", 0), 0u) << complaints.str();
        }
    }
}

TEST(SettingsText, WrittenTextReadsBackUnchangedAndQuietly)
{
    // Covers both ends of the volume range, automatic and fixed scales, and both states of each
    // switch.
    for (const settings &s : {DEFAULTS, with(1, true, 0, 255), with(4, false, 128, 7, false)}) {
        std::ostringstream complaints;
        EXPECT_EQ(parsesettings(formatsettings(s), "x", complaints), s);
        EXPECT_EQ(complaints.str(), "");
    }
}

// However many lines are bad, the first few are said and the rest counted.
TEST(SettingsText, ComplaintsStopAfterAFewAndTheRestAreCounted)
{
    struct capcase {
        int badlines;
        int shown;       // lines about single settings
        const char *count;  // the count's line, or ""
    };
    // Exactly at the cap there is no count line; one past it gives the singular wording. The 2995
    // is 3000 less a cap of 5, so that text must change if MAX_COMPLAINTS does.
    const capcase cases[] = {
        {1, 1, ""}, {MAX_COMPLAINTS, MAX_COMPLAINTS, ""},
        {MAX_COMPLAINTS + 1, MAX_COMPLAINTS, "earthguard: earthguard.cfg: 1 more line could not be read, not shown\n"},
        {3000, MAX_COMPLAINTS, "earthguard: earthguard.cfg: 2995 more lines could not be read, not shown\n"},
    };
    for (const capcase &c : cases) {
        std::string text = "scale = 3\n";
        for (int i = 0; i < c.badlines; i++) {
            text += i % 2 ? "colour = blue\n" : "music_volume = loud\n";
        }
        std::ostringstream complaints;
        settings s = parsesettings(text, "earthguard.cfg", complaints);
        EXPECT_EQ(s.scale, 3) << "a good line among bad ones";
        std::string said = complaints.str();
        // Takes as many characters from the end as the expected count line has. Shorter output is
        // compared whole, since the subtraction would wrap round.
        std::string count = said.size() >= strlen(c.count) ? said.substr(said.size() - strlen(c.count)) : said;
        EXPECT_EQ(lines(said), c.shown + (c.count[0] ? 1 : 0)) << c.badlines << ": " << said;
        EXPECT_EQ(count, c.count) << c.badlines;
        EXPECT_NE(said.find("earthguard: earthguard.cfg:2: music_volume = \"loud\""), std::string::npos) << said;
    }
}

TEST(SettingsText, ATextPastTheLimitIsRefusedWithOneLine)
{
    std::string good = "scale = 2\nfullscreen = yes\n";
    // One comment line that, with its newline, brings the text to exactly the limit; the second
    // newline added later is the single byte too many.
    std::string filler(MAX_SETTINGS_BYTES - good.size() - 1, '#');
    std::ostringstream complaints;
    EXPECT_EQ(parsesettings(good + filler + "\n", "earthguard.cfg", complaints), with(2, true, 255, 255))
        << "a text of exactly the limit is read";
    EXPECT_EQ(complaints.str(), "");
    settings refused = parsesettings(good + filler + "\n\n", "earthguard.cfg", complaints);
    // The good lines at the start are dropped too: neither scale 2 nor fullscreen survives.
    EXPECT_EQ(refused, DEFAULTS);
    EXPECT_EQ(complaints.str(), "earthguard: earthguard.cfg: larger than 64 KiB, not a settings file; "
                                "the default settings are used\n");
}

TEST_F(SettingsFile, SavedInANewFolderAndLoadedBackWithNoTemporaryLeft)
{
    std::string path = (folder / "earthguard" / "earthguard.cfg").string();
    std::ostringstream complaints;
    ASSERT_TRUE(savesettings(path, with(2, true, 10, 20), complaints)) << complaints.str();
    EXPECT_EQ(loadsettings(path, complaints), with(2, true, 10, 20));
    // The second save meets an existing file and has to replace it.
    ASSERT_TRUE(savesettings(path, with(3, false, 30, 40), complaints));
    EXPECT_EQ(loadsettings(path, complaints), with(3, false, 30, 40));
    int files = 0;
    for (auto &entry : std::filesystem::directory_iterator(folder / "earthguard")) {
        files += entry.is_regular_file();
    }
    // A temporary left beside the settings file would make this 2.
    EXPECT_EQ(files, 1);
    EXPECT_EQ(complaints.str(), "");
}

TEST_F(SettingsFile, MissingUnreadableAndUnwritableGiveDefaultsAndOneLine)
{
    std::ostringstream quiet;
    EXPECT_EQ(loadsettings((folder / "none.cfg").string(), quiet), DEFAULTS);
    EXPECT_EQ(quiet.str(), "");

    // A folder where the file should be cannot be read.
    std::filesystem::create_directories(folder / "earthguard.cfg");
    std::ostringstream unreadable;
    EXPECT_EQ(loadsettings((folder / "earthguard.cfg").string(), unreadable), DEFAULTS);
    EXPECT_EQ(lines(unreadable.str()), 1) << unreadable.str();

    // A plain file where the folder should be: nothing can be made under it,
    // whoever runs the test (root included).
    std::ofstream(folder / "home") << "not a folder";
    std::ostringstream unwritable;
    EXPECT_FALSE(savesettings((folder / "home" / "earthguard" / "earthguard.cfg").string(), DEFAULTS, unwritable));
    EXPECT_EQ(lines(unwritable.str()), 1) << unwritable.str();
}

TEST_F(SettingsFile, AFilePastTheLimitIsNotReadWhole)
{
    std::filesystem::create_directories(folder);
    std::string path = (folder / "earthguard.cfg").string();
    {
        // The inner block closes the stream, so everything is on disk before the load. Binary mode
        // keeps each newline one byte on Windows.
        std::ofstream big(path, std::ios::binary);
        std::string line = "colour = blue\n";
        for (size_t written = 0; written < 4 * MAX_SETTINGS_BYTES; written += line.size()) {
            big << line;
        }
    }
    std::ostringstream complaints;
    EXPECT_EQ(loadsettings(path, complaints), DEFAULTS);
    // Each line holds an unknown key, so parsing even part of the file would bring several
    // complaints; a single one shows it was refused for its size.
    EXPECT_EQ(lines(complaints.str()), 1) << complaints.str();
}

TEST(WindowScale, LargestWholeScaleThatFitsOrTheSetting)
{
    struct scalecase {
        int setting;
        int w;
        int h;
        int expected;
    };
    // Automatic scaling needs the full width but only 90 % of the height: 1280 wide allows 2 and
    // 1279 does not, while 1080 high leaves 972, too little for 1184. It never goes below 1, even
    // at 320x200. A fixed setting is obeyed whether it fits or not, as with 4 on 640x592.
    const scalecase cases[] = {
        {AUTO_SCALE, 1920, 1080, 1}, {AUTO_SCALE, 2560, 1440, 2}, {AUTO_SCALE, 3840, 2160, 3},
        {AUTO_SCALE, 1280, 1316, 2},  // 592 x 2 is exactly 90 % of 1316 (rounded down)
        {AUTO_SCALE, 1279, 2000, 1}, {AUTO_SCALE, 800, 600, 1}, {AUTO_SCALE, 320, 200, 1},
        {AUTO_SCALE, 5120, 2880, 4}, {2, 1920, 1080, 2}, {1, 3840, 2160, 1}, {4, 640, 592, 4},
    };
    for (const scalecase &c : cases) {
        EXPECT_EQ(windowscale(c.setting, c.w, c.h), c.expected) << c.setting << " " << c.w << "x" << c.h;
    }
}
