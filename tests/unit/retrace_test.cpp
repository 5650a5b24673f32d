// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The frame clock: waits follow a steady 1/70 s series, and a stall starts
// a new series instead of a burst of frames that return at once. Only lower
// bounds on the time are checked: a busy machine can make a sleep longer,
// never shorter.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "frame.h"
#include "port.h"

namespace {

using steady = std::chrono::steady_clock;
constexpr double PERIOD_MS = 1000.0 / RETRACE_HZ;

double since(steady::time_point t)
{
    return std::chrono::duration<double, std::milli>(steady::now() - t).count();
}

// The first wait ends on a deadline no earlier than the moment it was
// called, and each later one a whole period after the one before, however
// late a busy machine wakes the thread; timed from the first wait's return
// instead, one late wake-up would come off the span. 28 periods: a clock
// faster than 72.5 Hz falls short.
TEST(Retrace, WaitsFollowTheSeventyHertzClock)
{
    steady::time_point start = steady::now();
    constexpr int FRAMES = 28;
    waitnextretrace();
    for (int i = 0; i < FRAMES; i++) {
        waitnextretrace();
    }
    EXPECT_GE(since(start), FRAMES * PERIOD_MS);
}

// Each wait after the stall ends a whole period after the one before it, so
// the n-th ends at least n periods after the stall; a late wake-up of one
// frame is taken out of the next, never given back as a burst.
TEST(Retrace, AStallIsFollowedByWholeFramesNotABurst)
{
    waitnextretrace();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    steady::time_point stallended = steady::now();
    for (int i = 1; i <= 3; i++) {
        waitnextretrace();
        EXPECT_GE(since(stallended), (i - 0.1) * PERIOD_MS) << "frame " << i << " after the stall";
    }
}

} // namespace
