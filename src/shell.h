// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up, title screen and shutdown.
#ifndef EARTHGUARD_SHELL_H
#define EARTHGUARD_SHELL_H

constexpr int FALLBACK_DEPTH = 32;

// Library, window, timer, keyboard, mouse and sound; ends the process
// with status -1 when the library or the window cannot be started.
void init();

// The title image into the back buffer, while the title screen is up.
void instructions();

// Everything start-up does after init(): the catalogue (stopping with a
// message if a file did not load), the tables, the title picture and, with
// sound on, the intro music.
void loadgame();

// Empties the key buffer and releases the assets.
void deinit();

#endif
