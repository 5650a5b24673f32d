// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the desktop does to a running game beyond its window: the signals of
// a logout, a closed terminal or Ctrl-C, and the display going away. Each
// platform answers these in its own folder.
#ifndef EARTHGUARD_FAULTS_H
#define EARTHGUARD_FAULTS_H

#include <chrono>

// Before the library starts: notes which ending signals the game was
// started with ignored, as the library's start-up replaces them.
void notesignals();

// Once the library has started: the ending signals request the close, as
// the close button does (those started ignored stay ignored), and a lost
// display ends the process at once with one line and status 1.
void guarddesktop();

// Once the library's timer runs: keeps the timer's sleeps short, as the
// library's shutdown waits for the one under way to end.
void shorttimersleeps();

// Before the library shuts down: spares its shutdown what the game no
// longer needs.
void leavedesktop();

// Before the sound starts again: forgets what the sound system read of its
// configuration, so that it reads it anew (a sound server that started
// since may change which device is the default).
void forgetsoundsetup();

// Whether every write to the sound device has failed for longer than span:
// the library's ALSA driver then goes on mixing, so its voices move while
// nothing plays. Where the platform cannot tell, never.
bool soundwritesfailing(std::chrono::milliseconds span);

// Before the sound starts again: the writes of the old device are forgotten.
void forgetsoundwrites();

// How many times since start the sound device ran dry (the machine too busy
// to feed it): what follows plays late by the silence left. Where the
// platform cannot tell, 0.
long soundunderruns();

#endif
