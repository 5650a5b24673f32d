// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The frame loop's pacing: a wait for the next tick of a steady 70 Hz clock,
// the rate of the library's simulated retrace.
#ifndef EARTHGUARD_RETRACE_H
#define EARTHGUARD_RETRACE_H

constexpr int RETRACE_HZ = 70;

// Sleeps until the next 1/70 s deadline. A wait that starts more than a
// frame late starts a new series of deadlines from now, so a long stall
// (a pause, a hold) is never followed by a burst of catch-up frames.
void waitnextretrace();

#endif
