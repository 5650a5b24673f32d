// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The instruments of the music: the patch files that the library's software
// synthesiser's index names. Without some of them the synthesiser plays the
// rest and skips the missing ones quietly, so a damaged set would leave the
// game's own kick drum thumping alone once a bar; the game plays its music
// only with the whole set.
#ifndef EARTHGUARD_PATCHSET_H
#define EARTHGUARD_PATCHSET_H

#include <iosfwd>
#include <string>
#include <vector>

// The patch files an index's text names, each as the synthesiser opens it:
// a relative name read from the index's folder (which ends in a separator),
// ".pat" added to a name with no extension. Lines inside an override block
// name nothing the synthesiser loads.
std::vector<std::string> indexedpatches(std::istream &index, const std::string &folder);

// Whether the synthesiser's index, as the library finds it, and every patch
// it names are there; the index or the first patch missing is said on
// complaints, in one line. True for a patch set in a datafile (its patches
// are read from the one file).
bool patchsetcomplete(std::ostream &complaints);

#endif
