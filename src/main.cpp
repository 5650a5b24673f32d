// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Earthguard: defend the planet's population from falling asteroids.
#include <allegro.h>

#include "frame.h"
#include "game.h"
#include "shell.h"

int main()
{
    init();
    loadgame();
    while (!cgame->isOver()) {
        frame();
    }
    deinit();
    return 0;
}
END_OF_MAIN()
