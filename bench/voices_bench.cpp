// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The cost of the voice rule (src/voices.cpp) as a frame meets it at its
// busiest: a shot and an explosion started together while eight voices of
// earlier frames still sound (pickups' bells, explosions' tails, the shots
// before), the rule summing the group with them frame by frame over its
// first 0.4 s. The game's own samples, from the build folder it runs in; a
// stand-in mixer whose voices never move or end, so every start sums them all.
//
//     cd BUILD && bench/voices_bench
#include <benchmark/benchmark.h>

#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "headless.h"
#include "voices.h"

namespace {

constexpr double MIN_SECONDS = 0.2;
constexpr int EARLIER = 8;

std::vector<const SAMPLE *> voices;
std::vector<int> positions;

int play(const SAMPLE *spl, int, int, int, int)
{
    voices.push_back(spl);
    positions.push_back(0);
    return static_cast<int>(voices.size()) - 1;
}
int position(int voice) { return positions[voice]; }
const SAMPLE *playing(int voice) { return voices[voice]; }
void setvolume(int, int) {}
int gain() { return 255; }

SAMPLE *load(const char *path)
{
    SAMPLE *s = load_sample(path);
    if (s == nullptr) {
        fprintf(stderr, "voices_bench: no %s here: run it in the build folder\n", path);
        exit(2);
    }
    return s;
}

void BM_StartVoice_ShotAndExplosionOverEightVoices(benchmark::State &state)
{
    startheadless();
    SAMPLE *shot = load("sounds/gun/shot.wav");
    SAMPLE *boom = load("sounds/explosion/explode2.wav");
    SAMPLE *green = load("sounds/health/green.wav");
    usevoicecalls({play, position, playing, setvolume, gain});
    for (auto _ : state) {
        state.PauseTiming();
        voices.clear();
        positions.clear();
        usevoicecalls({play, position, playing, setvolume, gain});
        for (int i = 0; i < EARLIER; i++) {
            startvoice(i % 2 ? green : boom, 170, 128, 1000, 0);
            positions.back() = 2000 * (i + 1); // played on: each starts a group of its own
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(startvoice(shot, 170, 128, 1000, 0));
        benchmark::DoNotOptimize(startvoice(boom, 170, 128, 1000, 0));
    }
    uselibraryvoices();
}
BENCHMARK(BM_StartVoice_ShotAndExplosionOverEightVoices)->MinTime(MIN_SECONDS)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
