// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The cost of one whole frame against the least a frame can cost: moving its
// pixels. A frame must copy the background into the back buffer and the back
// buffer out, two full 640 x 592 x 32-bit copies; everything else it does
// (sprites, bar, text, the entity tables) comes on top of that floor.
//
// The frame is the busiest the game has: level 6 with 18 asteroids, 12
// pickups and all 100 bullet slots in flight, every step from readinput to
// levelupRest, with the retrace wait, the pauses and the sound calls taken
// out through the platform seam. The back buffer goes to the headless
// "screen", a memory bitmap, so the present is a memory copy as well.
//
// After the runs the ratio frame / floor is printed; the goal is 1.5 at most.
#include <benchmark/benchmark.h>

#include <allegro.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "assets.h"
#include "busiest.h"
#include "frame.h"
#include "game.h"
#include "headless.h"
#include "world.h"

namespace {

constexpr int W = 640;
constexpr int H = 592;
constexpr size_t FRAME_BYTES = size_t(W) * H * 4;
// Long enough for steady figures, short enough for every test run: set here,
// since the command-line flag's form differs between benchmark library versions.
constexpr double MIN_SECONDS = 0.2;

void BM_Floor_TwoFullCopies(benchmark::State &state)
{
    std::vector<unsigned char> background(FRAME_BYTES, 1), back(FRAME_BYTES), out(FRAME_BYTES);
    for (auto _ : state) {
        memcpy(back.data(), background.data(), FRAME_BYTES);
        benchmark::ClobberMemory();
        memcpy(out.data(), back.data(), FRAME_BYTES);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * FRAME_BYTES);
}
BENCHMARK(BM_Floor_TwoFullCopies)->MinTime(MIN_SECONDS);

// The same two copies through the library's blit between 32-bit bitmaps.
void BM_Floor_TwoFullBlits(benchmark::State &state)
{
    setupbusiestframe();
    for (auto _ : state) {
        blit(bg, buffer, 0, 0, 0, 0, W, H);
        blit(buffer, screen, 0, 0, 0, 0, W, H);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * FRAME_BYTES);
}
BENCHMARK(BM_Floor_TwoFullBlits)->MinTime(MIN_SECONDS);

void BM_Frame_Level6_Busiest(benchmark::State &state)
{
    setupbusiestframe();
    for (auto _ : state) {
        state.PauseTiming();
        restoreworld(busiest);
        state.ResumeTiming();
        frame();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * FRAME_BYTES);
}
BENCHMARK(BM_Frame_Level6_Busiest)->MinTime(MIN_SECONDS);

// The frame's parts on their own, to show where its time goes.
void BM_Part_Draw(benchmark::State &state)
{
    setupbusiestframe();
    for (auto _ : state) {
        state.PauseTiming();
        restoreworld(busiest);
        state.ResumeTiming();
        draw();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Part_Draw)->MinTime(MIN_SECONDS);

void BM_Part_Checkhit(benchmark::State &state)
{
    setupbusiestframe();
    for (auto _ : state) {
        state.PauseTiming();
        restoreworld(busiest);
        state.ResumeTiming();
        checkhit();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Part_Checkhit)->MinTime(MIN_SECONDS);

void BM_Part_Sprites(benchmark::State &state)
{
    setupbusiestframe();
    for (auto _ : state) {
        for (int i = 0; i < TABLE_SIZE; i++) {
            draw_sprite(buffer, fire, gamefire[i].x, gamefire[i].y);
        }
        for (int i = 0; i < asteroidsinplay(); i++) {
            draw_sprite(buffer, lasteroid, gameasteroids[i].x, gameasteroids[i].y);
        }
        for (int i = 0; i < pickupsinplay(); i++) {
            draw_sprite(buffer, green, gamehealth[i].x, gamehealth[i].y);
        }
        rotate_sprite(buffer, ship, shipx, shipy, rotate * 0x10000);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Part_Sprites)->MinTime(MIN_SECONDS);

// Collects each run's time per iteration to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ns;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median") {
                ns[r.benchmark_name()] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

double find(const std::map<std::string, double> &ns, const std::string &prefix)
{
    for (const auto &kv : ns) {
        if (kv.first.compare(0, prefix.size(), prefix) == 0) {
            return kv.second;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double floor = find(reporter.ns, "BM_Floor_TwoFullCopies");
    double blits = find(reporter.ns, "BM_Floor_TwoFullBlits");
    double whole = find(reporter.ns, "BM_Frame_Level6_Busiest");
    if (floor > 0 && whole > 0) {
        printf("\nframe / floor (two full copies) = %.2f   (goal: 1.5 at most)\n", whole / floor);
        if (blits > 0) {
            printf("frame / two full blits          = %.2f\n", whole / blits);
        }
    }
    benchmark::Shutdown();
    return 0;
}
