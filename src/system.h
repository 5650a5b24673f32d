// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the game needs of the system it runs on outside the frame loop: the
// folder it reads its files from, a single copy at a time, how a start-up
// failure reaches the player, the window on quit and the letter keys by
// their labels. One file per system: system.cpp, system_windows.cpp.
#ifndef EARTHGUARD_SYSTEM_H
#define EARTHGUARD_SYSTEM_H

// Before the library starts: makes the folder the game reads its images,
// sounds and the library's config from the current one, whatever folder it
// was started in. Where a launcher starts the game in its data folder
// (Linux), the folder is left as it is.
void entergamefolder();

// Whether another copy of the game is running; that copy's window is brought
// to the front, and this copy should end.
bool anothercopyrunning();

// Tells the player why the game cannot start: on stderr, and where no one
// sees a program's stderr (Windows), in a message box too.
void tellfailure(const char *text);

// What a player can do about a missing or damaged file of the game.
const char *missingfilehint();

// Takes the window off the screen at once when the game quits, before the
// library's own shutdown.
void hidewindow();

// The key[] index of the key labelled with this letter ('A' to 'Z') on the
// player's keyboard layout.
int letterkey(char letter);

#endif
