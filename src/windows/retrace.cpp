// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The 70 Hz retrace wait on Windows: deadlines on the performance counter,
// slept towards with a high-resolution waitable timer where the system has
// one, else with Sleep() at a 1 ms timer resolution held while the game runs.
#include "frame.h"
#include "port.h"

// The library's own way in to windows.h, whose BITMAP it renames.
#include <winalleg.h>
#include <timeapi.h>

#include <cstdlib>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

constexpr UINT TIMER_RESOLUTION_MS = 1;

struct retraceclock {
    LONGLONG period = 0;    // performance-counter ticks per retrace
    LONGLONG ticksperms = 0;
    LONGLONG last = 0;      // the deadline the previous wait ended on
    HANDLE timer = NULL;    // NULL: sleep with Sleep()
};

LONGLONG counter()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

void giveresolutionback() { timeEndPeriod(TIMER_RESOLUTION_MS); }

// Set up on the first wait: the timer resolution is taken then and given back
// when the process exits.
retraceclock startclock()
{
    retraceclock c;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    c.period = frequency.QuadPart / RETRACE_HZ;
    c.ticksperms = frequency.QuadPart / 1000;
    c.last = counter();
    if (timeBeginPeriod(TIMER_RESOLUTION_MS) == TIMERR_NOERROR) {
        std::atexit(giveresolutionback);
    }
    c.timer = CreateWaitableTimerExW(NULL, NULL, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    return c;
}

void sleepfor(const retraceclock &c, LONGLONG ticks)
{
    if (c.timer != NULL) {
        LARGE_INTEGER due;
        due.QuadPart = -(ticks * 10000 / c.ticksperms);  // relative, in 100 ns units
        if (due.QuadPart < 0 && SetWaitableTimer(c.timer, &due, 0, NULL, NULL, FALSE)) {
            WaitForSingleObject(c.timer, INFINITE);
            return;
        }
    }
    DWORD ms = DWORD((ticks + c.ticksperms - 1) / c.ticksperms);
    Sleep(ms > 0 ? ms : 1);
}

} // namespace

void waitnextretrace()
{
    static retraceclock c = startclock();
    LONGLONG deadline = c.last + c.period;
    LONGLONG now = counter();
    // Behind the series (a slow frame, a pause, a hold): a new series starts
    // one period from now instead of catching up.
    if (now > deadline) {
        deadline = now + c.period;
    }
    while (now < deadline) {
        sleepfor(c, deadline - now);
        now = counter();
    }
    c.last = deadline;
}
