// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The music's patch set: the files an index names, as the synthesiser opens
// them, and the check over a real folder with one patch taken away.
#include <gtest/gtest.h>

#include <allegro.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "headless.h"
#include "patchset.h"

namespace {

// One index text and the paths it must yield, in the order its lines give them.
struct indexcase {
    const char *name;
    const char *text;
    std::vector<std::string> expected;
};

// The limits are tried from both sides: 128 is accepted as an instrument but refused as a drum
// key, where 127 is the last. A 129 line counts only when it opens a drum block, so "129
// /p/over.pat" yields nothing.
const indexcase INDEX_CASES[] = {
    {"instrument, absolute, with extension", "1 /p/piano.pat\n", {"/p/piano.pat"}},
    {"relative name from the index's folder, .pat added", "34 bass\n", {"/idx/bass.pat"}},
    {"'=' and tabs separate, comments dropped", "# header\n5\t=  /p/organ.pat  # soft\n\n", {"/p/organ.pat"}},
    {"CR LF lines", "1 /p/a.pat\r\n2 /p/b.pat\r\n", {"/p/a.pat", "/p/b.pat"}},
    {"drums by key, block markers not patches",
     "129 begin_multipatch\n35 sounds/drums/kick35.pat\n42 /p/hat.pat\nend_multipatch\n",
     {"/idx/sounds/drums/kick35.pat", "/p/hat.pat"}},
    {"instrument numbers outside 1-128 and drum keys over 127 ignored",
     "0 /p/zero.pat\n129 /p/over.pat\n128 /p/last.pat\n129 begin_multipatch\n128 /p/k.pat\n127 /p/k2.pat\nend_multipatch\n",
     {"/p/last.pat", "/p/k2.pat"}},
    {"override block names nothing loaded",
     "1 override_patch\n1 /p/other.pat\nend_multipatch\n2 /p/b.pat\n", {"/p/b.pat"}},
    {"words not numbered, lone numbers", "dir /p\nsource x.cfg\n7\n", {}},
};

TEST(PatchIndex, NamesTheFilesTheSynthesiserOpens)
{
    for (const indexcase &c : INDEX_CASES) {
        std::istringstream text(c.text);
        // Whole vectors are compared, so an extra, repeated or reordered path fails too. Relative
        // names such as "bass" resolve against the folder passed here, giving "/idx/bass.pat".
        EXPECT_EQ(indexedpatches(text, "/idx/"), c.expected) << c.name;
    }
}

// A folder holding allegro.cfg, an index and its two patches, read with the
// library's own lookup of the index.
class PatchSet : public ::testing::Test {
protected:
    // Named after the process id, so test processes running at the same time don't share files.
    std::filesystem::path folder;

    void SetUp() override
    {
        startheadless();
        folder = std::filesystem::temp_directory_path() / ("earthguard-patchset-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "drums");
        write("piano.pat", "GF1PATCH");
        write("drums/kick.pat", "GF1PATCH");
        // The piano is named by absolute path, the kick relative to the index and without its
        // extension, so both ways of finding a file are exercised.
        write("patches.cfg", "1 " + (folder / "piano.pat").string() + "\n129 begin_multipatch\n36 drums/kick\nend_multipatch\n");
        write("allegro.cfg", "[sound]\npatches = " + (folder / "patches.cfg").string() + "\n");
        // Saves the current configuration first; set_config_file then replaces only the pushed
        // one, and TearDown's pop brings the old one back.
        push_config_state();
        set_config_file((folder / "allegro.cfg").string().c_str());
    }

    void TearDown() override
    {
        pop_config_state();
        std::filesystem::remove_all(folder);
    }

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next step reads it. An existing file is overwritten.
    void write(const std::string &name, const std::string &text) { std::ofstream(folder / name) << text; }

    std::string check(bool expected)
    {
        std::ostringstream complaints;
        EXPECT_EQ(patchsetcomplete(complaints), expected);
        return complaints.str();
    }
};

TEST_F(PatchSet, WholeSetPlaysQuietly)
{
    EXPECT_EQ(check(true), "");
}

TEST_F(PatchSet, OneMissingPatchIsNamed)
{
    // One instrument and one drum; each is put back before the next pass, so exactly one is
    // missing at a time.
    for (const char *missing : {"piano.pat", "drums/kick.pat"}) {
        std::filesystem::rename(folder / missing, folder / "away");
        std::string name = std::filesystem::path(missing).filename().string();
        EXPECT_NE(check(false).find(name + " is missing"), std::string::npos) << missing;
        std::filesystem::rename(folder / "away", folder / missing);
    }
}

TEST_F(PatchSet, NoIndexIsSaidInTheSameOneLine)
{
    const struct {
        const char *name;
        std::string config;
    } cases[] = {
        {"an index that is not there", "[sound]\npatches = " + (folder / "nowhere.cfg").string() + "\n"},
        {"no patches line", "[sound]\nquality = 2\n"},
    };
    for (const auto &c : cases) {
        write("allegro.cfg", c.config);
        // Allegro loads the file when it is set, so the rewritten text counts only after setting
        // it again.
        set_config_file((folder / "allegro.cfg").string().c_str());
        const std::string said = check(false);
        EXPECT_NE(said.find("index (allegro.cfg's patches) is missing; playing without music\n"), std::string::npos)
            << c.name << ": " << said;
        // A single newline shows that no complaint about individual patches comes with the index
        // line.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.name;
    }
}

} // namespace
