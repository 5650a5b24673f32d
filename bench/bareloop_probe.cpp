// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The floor of the game's frame loop: a bare loop that waits for the
// retrace and copies one 640 x 592 buffer to the window, nothing else.
//
//     bareloop_probe vsync|sleep START:LENGTH...
//
// "vsync" waits with the library's vsync(), with a 70 Hz timer routine
// installed so that it follows the 70 Hz retrace; "sleep" waits with the
// game's own retrace wait and installs no timer routine. For each window of
// LENGTH seconds starting START seconds after the window opened it prints
// the frames per second, the frame intervals and the CPU of all threads.
// It ends after the last window.
//
// BARELOOP_SCALE=k opens a window k times as large and copies a buffer of
// that size; with BARELOOP_STRETCH=1 it fills that window with the
// library's stretch_blit of a 640 x 592 buffer instead, the plain way to
// scale that the game's own scaler is measured against.
#include <allegro.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "frame.h"
#include "port.h"

namespace {

struct sample {
    double wall;
    double cpu;
};

double seconds(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

void tick() {}
END_OF_STATIC_FUNCTION(tick)

void report(const char *mode, const std::vector<sample> &s, double begin, double length)
{
    std::vector<double> gaps;
    size_t first = 0, last = 0;
    for (size_t i = 1; i < s.size(); i++) {
        if (s[i - 1].wall >= begin && s[i].wall <= begin + length) {
            if (gaps.empty()) {
                first = i - 1;
            }
            last = i;
            gaps.push_back((s[i].wall - s[i - 1].wall) * 1000.0);
        }
    }
    if (gaps.size() < 2) {
        std::printf("bare %-5s too few frames\n", mode);
        return;
    }
    std::sort(gaps.begin(), gaps.end());
    double span = s[last].wall - s[first].wall;
    auto at = [&](double q) { return gaps[std::min(gaps.size() - 1, size_t(q * gaps.size()))]; };
    std::printf("bare %-5s %5zu frames in %6.2f s from %5.1f s: %6.2f fps, interval median %5.2f ms, "
                "p99 %5.2f ms, CPU %5.2f %% of one core\n",
                mode, gaps.size(), span, begin, gaps.size() / span, at(0.5), at(0.99),
                100.0 * (s[last].cpu - s[first].cpu) / span);
}

} // namespace

int main(int argc, char **argv)
{
    bool usevsync = argc > 1 && std::strcmp(argv[1], "vsync") == 0;
    if (argc < 3 || (!usevsync && std::strcmp(argv[1], "sleep") != 0)) {
        std::fprintf(stderr, "usage: bareloop_probe vsync|sleep START:LENGTH...\n");
        return 2;
    }
    std::vector<std::pair<double, double>> windows;
    double end = 0;
    for (int i = 2; i < argc; i++) {
        double start = 0, length = 0;
        if (std::sscanf(argv[i], "%lf:%lf", &start, &length) != 2) {
            std::fprintf(stderr, "bareloop_probe: not START:LENGTH: %s\n", argv[i]);
            return 2;
        }
        windows.push_back({start, length});
        end = std::max(end, start + length);
    }
    const char *scaletext = std::getenv("BARELOOP_SCALE");
    const int k = scaletext ? std::max(1, std::atoi(scaletext)) : 1;
    const bool stretch = std::getenv("BARELOOP_STRETCH") && std::strcmp(std::getenv("BARELOOP_STRETCH"), "1") == 0;
    allegro_init();
    set_color_depth(desktop_color_depth() ? desktop_color_depth() : 32);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640 * k, 592 * k, 0, 0) != 0) {
        std::fprintf(stderr, "bareloop_probe: %s\n", allegro_error);
        return 1;
    }
    install_timer();
    if (usevsync) {
        LOCK_FUNCTION(tick);
        install_int_ex(tick, BPS_TO_TIMER(RETRACE_HZ));
    }
    BITMAP *buffer = stretch ? create_bitmap(640, 592) : create_bitmap(640 * k, 592 * k);
    clear_to_color(buffer, makecol(0, 0, 64));
    std::vector<sample> samples;
    samples.reserve(1 << 16);
    const double opened = seconds(CLOCK_MONOTONIC);
    while (samples.empty() || samples.back().wall < end) {
        if (usevsync) {
            vsync();
        } else {
            waitnextretrace();
        }
        acquire_screen();
        if (stretch) {
            stretch_blit(buffer, screen, 0, 0, buffer->w, buffer->h, 0, 0, SCREEN_W, SCREEN_H);
        } else {
            blit(buffer, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
        }
        release_screen();
        samples.push_back({seconds(CLOCK_MONOTONIC) - opened, seconds(CLOCK_PROCESS_CPUTIME_ID)});
    }
    for (const auto &w : windows) {
        report(argv[1], samples, w.first, w.second);
    }
    destroy_bitmap(buffer);
    return 0;
}
END_OF_MAIN()
