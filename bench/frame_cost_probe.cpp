// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The busiest frame's cost with nothing but the standard clock, so the same
// program runs natively and as WebAssembly in a page (the web build's
// frame_cost_probe.html): rounds of frames, the world put back before each, less
// the rounds of putting it back alone. Prints each round and the median.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "busiest.h"
#include "frame.h"

namespace {

constexpr int WARMUP_FRAMES = 200;
constexpr int ROUND_FRAMES = 2000;
constexpr int ROUNDS = 7;

using steady = std::chrono::steady_clock;

double microseconds(steady::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The time of n frames, each after the world is put back.
double framesround(int n)
{
    steady::time_point start = steady::now();
    for (int i = 0; i < n; i++) {
        restoreworld(busiest);
        frame();
    }
    return microseconds(steady::now() - start);
}

double restoresround(int n)
{
    steady::time_point start = steady::now();
    for (int i = 0; i < n; i++) {
        restoreworld(busiest);
    }
    return microseconds(steady::now() - start);
}

} // namespace

int main()
{
    setupbusiestframe();
    framesround(WARMUP_FRAMES);
    std::vector<double> perframe;
    for (int r = 0; r < ROUNDS; r++) {
        double us = (framesround(ROUND_FRAMES) - restoresround(ROUND_FRAMES)) / ROUND_FRAMES;
        printf("round %d: %.1f us a frame\n", r + 1, us);
        perframe.push_back(us);
    }
    std::sort(perframe.begin(), perframe.end());
    printf("busiest frame: median %.1f us over %d rounds of %d frames\n", perframe[ROUNDS / 2], ROUNDS,
           ROUND_FRAMES);
    return 0;
}
