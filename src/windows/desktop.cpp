// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Windows: a windowed program has no terminal, so its errors go to the
// library's message box; the console's signals and the display's loss are
// left to the library.
#include "desktop.h"

#include <allegro.h>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr int LINE_SIZE = 1024;

} // namespace

void notesignals() {}

void guarddesktop() {}

void leavedesktop() {}

void forgetsoundsetup() {}

void saysproblem(const char *format, ...)
{
    char line[LINE_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    allegro_message("%s", line);
}
