// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The busiest frame the game has, for the frame benchmarks: level 6 with 18
// asteroids, 12 pickups and all 100 bullet slots in flight, Space, a move
// and a barrel turn held, on the tests' window-less Allegro, with the
// retrace wait, the pauses and the sound calls taken out through the
// platform seam.
#ifndef EARTHGUARD_BENCH_BUSIEST_H
#define EARTHGUARD_BENCH_BUSIEST_H

#include "headless.h"

// The world of that frame, to put back before each run of it.
extern worldstate busiest;

// Sets the frame up the first time (the real assets loaded), else puts the
// world back.
void setupbusiestframe();

#endif
