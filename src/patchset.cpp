// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "patchset.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <cctype>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>

namespace {

constexpr int PATH_SIZE = 1024;
constexpr char DATAFILE_MARK = '#';
// Instruments are numbered from 1 and drums by their key, each of 128.
constexpr int PATCHES = 128;

// The index's words: spaces, tabs and '=' separate them, and a word that
// starts with '#' ends the line.
std::vector<std::string> words(const std::string &line)
{
    // The added space closes the last word. A '#' inside a word stays part of it: `5 = a#b # c`
    // gives `5` and `a#b`.
    std::vector<std::string> found;
    std::string word;
    for (char c : line + ' ') {
        if (c == ' ' || c == '\t' || c == '=' || c == '\r') {
            if (!word.empty()) {
                found.push_back(word);
                word.clear();
            }
        } else if (c == '#' && word.empty()) {
            break;
        } else {
            word += c;
        }
    }
    return found;
}

// An empty word would pass; words() yields none, and the caller skips lines without words.
bool numbered(const std::string &word)
{
    for (char c : word) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-') {
            return false;
        }
    }
    return true;
}

std::string opened(const std::string &name, const std::string &folder)
{
    // The folder is put in front as it is, so it must end in a separator: `piano` in `inst/`
    // becomes `inst/piano.pat`. An absolute name keeps its own path.
    std::string path = is_relative_filename(name.c_str()) ? folder + name : name;
    if (*get_extension(path.c_str()) == '\0') {
        path += ".pat";
    }
    return path;
}

// The index as the library reads it, through its own file layer: the
// platform's file names and encoding as the synthesiser meets them.
bool readindex(const std::string &path, std::string &text)
{
    PACKFILE *f = pack_fopen(path.c_str(), F_READ);
    if (f == nullptr) {
        return false;
    }
    char line[PATH_SIZE];
    while (pack_fgets(line, sizeof line, f) != nullptr) {
        // pack_fgets drops the line end, so it is put back for getline. A line too long for the
        // buffer arrives in pieces, each becoming a line of its own.
        text += line;
        text += '\n';
    }
    pack_fclose(f);
    return true;
}

} // namespace

std::vector<std::string> indexedpatches(std::istream &index, const std::string &folder)
{
    std::vector<std::string> patches;
    bool drums = false;
    bool overriding = false;
    std::string line;
    // Both flags carry over from line to line until end_multipatch clears them. From
    // override_patch up to there, numbered entries are skipped.
    while (std::getline(index, line)) {
        std::vector<std::string> w = words(line);
        if (w.empty()) {
            continue;
        }
        if (!numbered(w[0]) || w.size() < 2) {
            if (w[0] == "end_multipatch") {
                drums = overriding = false;
            }
        } else if (w[1] == "begin_multipatch") {
            drums = true;
        } else if (w[1] == "override_patch") {
            overriding = true;
        } else if (!overriding) {
            // Both kinds are brought to 0 to 127: instrument 1 becomes 0 and 128 becomes 127,
            // while drum 35 stays 35. Instrument 0 gives -1 and is dropped.
            int number = std::atoi(w[0].c_str()) - (drums ? 0 : 1);
            if (number >= 0 && number < PATCHES) {
                patches.push_back(opened(w[1], folder));
            }
        }
    }
    return patches;
}

bool patchsetcomplete(std::ostream &complaints)
{
    char folder[PATH_SIZE];
    char file[PATH_SIZE];
    if (!_digmid_find_patches(folder, sizeof folder, file, sizeof file)) {
        complaints << "earthguard: the music's instrument index (allegro.cfg's patches) is missing;"
                      " playing without music\n";
        return false;
    }
    // A '#' in the path means the patches lie inside an Allegro datafile, not as separate files to
    // check one by one, so the set is accepted here.
    if (std::string(folder).find(DATAFILE_MARK) != std::string::npos) {
        return true;
    }
    std::string text;
    if (!readindex(std::string(folder) + file, text)) {
        complaints << "earthguard: cannot read the music's instrument index " << folder << file
                   << "; playing without music\n";
        return false;
    }
    std::istringstream index(text);
    // The first missing file ends the check, so at most one complaint is written. An index that
    // yields no patches passes.
    for (const std::string &patch : indexedpatches(index, folder)) {
        if (!exists(patch.c_str())) {
            complaints << "earthguard: the music's instrument " << patch << " is missing; playing without music\n";
            return false;
        }
    }
    return true;
}
