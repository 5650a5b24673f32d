// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The page: no signals reach it and its display never goes away; the page
// itself ends the game when it is closed.
#include "port.h"

void notesignals() {}

void guarddesktop() {}

void shorttimersleeps() {}

void leavedesktop() {}

void forgetsoundsetup() {}

bool soundwritesfailing(std::chrono::milliseconds) { return false; }

void forgetsoundwrites() {}

long soundunderruns() { return 0; }
