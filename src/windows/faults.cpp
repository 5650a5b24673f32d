// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Windows: the console's signals and the display's loss are left to the
// library, and there is no sound setup to forget.
#include "faults.h"

void notesignals() {}

void guarddesktop() {}

void leavedesktop() {}

void forgetsoundsetup() {}
