// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game's own start-up and frame loop in a real window, with every pass
// of the loop timed. Nothing in the game is changed: the same frame() runs,
// paced by the same retrace wait; this program only reads the clock after
// each pass. Drive it from outside (bench/measure-framerate.sh presses Enter
// and Esc); when it ends it prints the title-screen and play figures.
#include <allegro.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "assets.h"
#include "frame.h"
#include "game.h"
#include "shell.h"
#include "world.h"

namespace {

struct sample {
    double wall;  // seconds, monotonic, at the end of the pass
    double cpu;   // seconds of CPU used by every thread of the process so far
    bool title;   // the title screen was still up after the pass
};

double seconds(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Figures for the passes [first, last] of one phase; intervals are between
// consecutive pass ends.
void report(const char *name, const std::vector<sample> &s, size_t first, size_t last)
{
    if (last <= first + 1) {
        std::printf("%-6s too few frames\n", name);
        return;
    }
    std::vector<double> gaps;
    for (size_t i = first + 1; i <= last; i++) {
        gaps.push_back((s[i].wall - s[i - 1].wall) * 1000.0);
    }
    std::sort(gaps.begin(), gaps.end());
    double span = s[last].wall - s[first].wall;
    double cpu = s[last].cpu - s[first].cpu;
    auto at = [&](double q) { return gaps[std::min(gaps.size() - 1, size_t(q * gaps.size()))]; };
    std::printf("%-6s %5zu frames in %6.2f s: %6.2f fps, interval median %5.2f ms, p99 %5.2f ms, "
                "max %6.2f ms, CPU %5.2f %% of one core\n",
                name, gaps.size(), span, gaps.size() / span, at(0.5), at(0.99), gaps.back(),
                100.0 * cpu / span);
}

// The passes of a phase that lie between `skip` seconds after its start and
// `skip + length` seconds, so start-up and the change of screens stay out.
void phase(const char *name, const std::vector<sample> &s, bool title, double skip, double length)
{
    size_t begin = s.size();
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i].title == title) {
            begin = i;
            break;
        }
    }
    if (begin == s.size()) {
        std::printf("%-6s not reached\n", name);
        return;
    }
    size_t first = begin;
    while (first < s.size() && s[first].title == title && s[first].wall < s[begin].wall + skip) {
        first++;
    }
    size_t last = first;
    while (last + 1 < s.size() && s[last + 1].title == title &&
           s[last + 1].wall <= s[first].wall + length) {
        last++;
    }
    report(name, s, first, last);
}

} // namespace

int main()
{
    init();
    loadgame();
    std::vector<sample> samples;
    samples.reserve(1 << 16);
    while (!cgame->isOver()) {
        frame();
        samples.push_back({seconds(CLOCK_MONOTONIC), seconds(CLOCK_PROCESS_CPUTIME_ID), show});
    }
    deinit();
    std::printf("digital driver: %s, MIDI driver: %s\n", digi_driver ? digi_driver->name : "none",
                midi_driver ? midi_driver->name : "none");
    phase("title", samples, true, 1.0, 10.0);
    phase("play", samples, false, 1.0, 10.0);
    return 0;
}
END_OF_MAIN()
