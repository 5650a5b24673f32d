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

#include "retrace.h"

namespace {

using steady = std::chrono::steady_clock;
constexpr double PERIOD_MS = 1000.0 / RETRACE_HZ;

double since(steady::time_point t)
{
    return std::chrono::duration<double, std::milli>(steady::now() - t).count();
}

TEST(Retrace, WaitsFollowTheSeventyHertzClock)
{
    waitnextretrace();
    steady::time_point start = steady::now();
    constexpr int FRAMES = 14;
    for (int i = 0; i < FRAMES; i++) {
        waitnextretrace();
    }
    EXPECT_GE(since(start), (FRAMES - 0.5) * PERIOD_MS);
}

TEST(Retrace, AStallIsFollowedByWholeFramesNotABurst)
{
    waitnextretrace();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int i = 0; i < 3; i++) {
        steady::time_point start = steady::now();
        waitnextretrace();
        EXPECT_GE(since(start), 0.9 * PERIOD_MS) << "frame " << i << " after the stall";
    }
}

} // namespace
