// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The 70 Hz frame clock on POSIX: an absolute sleep on the monotonic clock,
// so the frame's own work does not stretch the period and nothing polls.
#include "frame.h"
#include "port.h"

#include <cerrno>
#include <ctime>

namespace {

constexpr long NANOS_PER_SECOND = 1000000000L;
constexpr long PERIOD_NS = NANOS_PER_SECOND / RETRACE_HZ;

timespec deadline = {0, 0};
bool started = false;

long long nanos(const timespec &t) { return t.tv_sec * (long long)NANOS_PER_SECOND + t.tv_nsec; }

timespec fromnanos(long long n) { return {time_t(n / NANOS_PER_SECOND), long(n % NANOS_PER_SECOND)}; }

} // namespace

void waitnextretrace()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long next = nanos(deadline) + PERIOD_NS;
    // More than a frame behind (the first wait, a pause, a hold): the series
    // starts again one period from now instead of catching up.
    if (!started || nanos(now) > next) {
        next = nanos(now) + PERIOD_NS;
        started = true;
    }
    deadline = fromnanos(next);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, NULL) == EINTR) {
    }
}
