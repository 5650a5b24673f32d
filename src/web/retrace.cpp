// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The 70 Hz frame clock on a web page: deadlines on the page's clock, and
// each wait gives the browser its turn (a page that never yields shows
// nothing and hears no key), for as long as the deadline leaves, rounded to
// the browser's whole milliseconds.
#include "frame.h"
#include "port.h"

#include <emscripten.h>

#include <cmath>

namespace {

constexpr double PERIOD_MS = 1000.0 / RETRACE_HZ;

double deadline = 0;
bool started = false;

} // namespace

void waitnextretrace()
{
    double now = emscripten_get_now();
    double next = deadline + PERIOD_MS;
    // More than a frame behind (the first wait, a pause, a hold): the series
    // starts again one period from now instead of catching up.
    if (!started || now > next) {
        next = now + PERIOD_MS;
        started = true;
    }
    deadline = next;
    // A wait of 0 still yields once, so the page stays alive behind a
    // slow frame.
    emscripten_sleep((unsigned int)std::lround(std::fmax(0.0, deadline - now)));
}
