// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Long play: game after game through the real frame steps on a window-less
// Allegro, with random held keys and a simple aiming policy, checking the
// game's invariants after every frame, that nothing is allocated during play
// and that resident memory stays flat.
//
//   soak [frames] [seed]      (defaults: 1000000 frames, seed 1)
//
// Prints the frames run, games played, wins, losses, quits and peak memory,
// and exits non-zero on the first broken invariant or any allocation in play.
#include <allegro.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <unistd.h>

#include "assets.h"
#include "frame.h"
#include "game.h"
#include "headless.h"
#include "platform.h"
#include "shell.h"
#include "world.h"

// ---- Counting allocations --------------------------------------------------
// Every allocation of the process, whoever makes it (the game, Allegro, the C
// library), goes through these while `counting` is on.

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void noteallocation()
{
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
}
} // namespace

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime; Debian's compiler does not ship its header.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                                          void (*free_hook)(const volatile void *));

namespace {
void onmalloc(const volatile void *, size_t) { noteallocation(); }
void onfree(const volatile void *) {}
struct installhooks {
    installhooks() { __sanitizer_install_malloc_and_free_hooks(onmalloc, onfree); }
} hooks;
} // namespace
#else
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
void __libc_free(void *);

void *malloc(size_t n)
{
    noteallocation();
    return __libc_malloc(n);
}
void *calloc(size_t n, size_t size)
{
    noteallocation();
    return __libc_calloc(n, size);
}
void *realloc(void *p, size_t n)
{
    noteallocation();
    return __libc_realloc(p, n);
}
void *memalign(size_t align, size_t n)
{
    noteallocation();
    return __libc_memalign(align, n);
}
void *aligned_alloc(size_t align, size_t n)
{
    noteallocation();
    return __libc_memalign(align, n);
}
int posix_memalign(void **out, size_t align, size_t n)
{
    noteallocation();
    void *p = __libc_memalign(align, n);
    if (p == NULL) {
        return ENOMEM;
    }
    *out = p;
    return 0;
}
void free(void *p) { __libc_free(p); }
}
#endif

// ---- A clock that follows the frames -----------------------------------------

namespace {

constexpr int FRAMES_PER_SECOND = 70;
long long playedms = 0;

time_t soakclock(time_t *out)
{
    time_t now = static_cast<time_t>(1700000000 + playedms / 1000);
    if (out) {
        *out = now;
    }
    return now;
}

void soakrest(unsigned int ms) { playedms += ms; }
void soakretrace() {}
int soaksample(const SAMPLE *, int, int, int, int) { return 0; }
int soakmidi(MIDI *, int) { return 0; }
void soakstopmidi() {}

const platformset soakcalls = {soakclock, soakrest, soakretrace, soaksample, soakmidi, soakstopmidi};

// ---- Memory ------------------------------------------------------------------

long residentkb()
{
    long size = 0, resident = 0;
    FILE *f = fopen("/proc/self/statm", "r");
    if (f == NULL) {
        return -1;
    }
    if (fscanf(f, "%ld %ld", &size, &resident) != 2) {
        resident = -1;
    }
    fclose(f);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long peakkb()
{
    char line[256];
    long kb = -1;
    FILE *f = fopen("/proc/self/status", "r");
    if (f == NULL) {
        return -1;
    }
    while (fgets(line, sizeof line, f)) {
        if (strncmp(line, "VmHWM:", 6) == 0) {
            kb = strtol(line + 6, NULL, 10);
        }
    }
    fclose(f);
    return kb;
}

// ---- Observing the record from outside ------------------------------------------

// The fast-shot budget, read through the public interface on a copy: grant
// one more batch, then count the shots the copy can take. A budget below
// zero shows as fewer than one batch.
int fastshotsleft()
{
    game probe = *cgame;
    probe.increaseFastshot();
    int n = 0;
    while (probe.fastshot()) {
        n++;
    }
    return n - FASTSHOT_GRANT;
}

// ---- The player ----------------------------------------------------------------

constexpr int MUZZLE_X = 41;  // muzzle offset from shipx with the barrel upright
constexpr int ROCK_AIM = 12;  // middle of an asteroid's hit box
constexpr int PICKUP_AIM = 11;
constexpr int MUZZLE_HEIGHT = 285;

struct player {
    std::mt19937 rng;
    double skill = 0.5;       // share of frames on which the player aims
    double greed = 0.3;       // share of aimed frames spent on pickups
    int randomkeys[8] = {};   // held keys of the random hand
    int randomheld = 0;

    explicit player(unsigned seed) : rng(seed) {}

    // The engine's output is the same everywhere; a standard distribution's
    // is not: its algorithm is each C++ library's own, and GCC 16's
    // libstdc++ changed the one uniform_real_distribution uses
    // (generate_canonical), so the same seed played other games there.
    double roll() { return rng() / 4294967296.0; }

    void newgame()
    {
        const double skills[] = {0.15, 0.5, 0.85, 0.97, 1.0};
        skill = skills[rng() % 5];
        greed = roll() * 0.5;
    }

    // The lowest target still above the muzzle, or -1.
    int aimx()
    {
        int best = -1, besty = -100000;
        bool pickups = roll() < greed;
        if (pickups) {
            for (int i = 0; i < pickupsinplay(); i++) {
                const pickup &p = gamehealth[i];
                if (p.y > -40 && p.y < MUZZLE_HEIGHT - 60 && p.y > besty) {
                    besty = p.y;
                    best = p.x + PICKUP_AIM;
                }
            }
        }
        if (best < 0) {
            for (int i = 0; i < asteroidsinplay(); i++) {
                const asteroid &a = gameasteroids[i];
                if (a.y > -80 && a.y < MUZZLE_HEIGHT - 90 && a.y > besty) {
                    besty = a.y;
                    best = a.x + ROCK_AIM;
                }
            }
        }
        return best;
    }

    void press()
    {
        static const int pool[] = {KEY_SPACE, KEY_A, KEY_D, KEY_1, KEY_2, KEY_LEFT, KEY_RIGHT, KEY_F2};
        for (int i = 0; i < KEY_MAX; i++) {
            key[i] = 0;
        }
        if (show) {
            key[KEY_ENTER] = 1;
            return;
        }
        if (roll() < 0.00002) {
            key[KEY_ESC] = 1;  // now and then a player gives up
            return;
        }
        if (roll() < skill) {
            int target = aimx();
            key[KEY_SPACE] = 1;
            if (rotate > 0) {
                key[KEY_LEFT] = 1;
            } else if (rotate < 0) {
                key[KEY_RIGHT] = 1;
            }
            if (target >= 0) {
                int muzzle = shipx + MUZZLE_X;
                if (muzzle < target - 6) {
                    key[roll() < 0.5 ? KEY_D : KEY_2] = 1;
                } else if (muzzle > target + 6) {
                    key[roll() < 0.5 ? KEY_A : KEY_1] = 1;
                }
            }
            return;
        }
        // The random hand: keys held for a while, changed now and then.
        if (roll() < 0.1) {
            randomheld = 0;
            for (int k : pool) {
                // F2 rarely, so sound stays on for long stretches
                double odds = k == KEY_F2 ? 0.02 : 0.35;
                if (roll() < odds) {
                    randomkeys[randomheld++] = k;
                }
            }
        }
        for (int i = 0; i < randomheld; i++) {
            key[randomkeys[i]] = 1;
        }
    }
};

// ---- Invariants ------------------------------------------------------------------

struct tally {
    long frames = 0, games = 0, wins = 0, losses = 0, quits = 0;
    long hits = 0, greens = 0, yellows = 0, pinks = 0, levelups = 0, landings = 0;
    int worstlevel = 1;
};

int failures = 0;

void fail(long frameno, const char *what, long value)
{
    if (failures++ < 20) {
        fprintf(stderr, "soak: frame %ld: %s (%ld)\n", frameno, what, value);
    }
}

struct before {
    int shipx, speed, health, score, level, fastshots;
};

before observe()
{
    return {shipx, speed, cgame->getHealth(), cgame->score(), cgame->getLevel(), fastshotsleft()};
}

void check(long n, const before &was, tally &t)
{
    int health = cgame->getHealth();
    int level = cgame->getLevel();
    int score = cgame->score();
    int fast = fastshotsleft();
    if (health < 0 || health > 100) fail(n, "population out of 0..100", health);
    if (rotate % 2 != 0 || rotate < -60 || rotate > 60) fail(n, "rotate odd or out of -60..60", rotate);
    if (shipx < -52 || shipx > 596) fail(n, "shipx out of -52..596", shipx);
    if (shipy < 300) fail(n, "shipy above 300", shipy);
    if (level < 1 || level > 6) fail(n, "level out of 1..6", level);
    if (speed < 2 || speed > 6) fail(n, "speed out of 2..6", speed);
    if (fast < 0) fail(n, "fast shots below zero", fast);
    if (score < was.score) fail(n, "score fell", score);
    if (level < was.level || level > was.level + 1) fail(n, "level moved by more than one", level);
    // The turret moves by the capped speed: never more than 5 in a frame.
    if (abs(shipx - was.shipx) > 5) fail(n, "turret moved more than 5 pixels", shipx - was.shipx);

    int rocks = asteroidsinplay();
    int expected = level == 1 ? 5 : 3 * level;
    if (rocks != expected || rocks > SPAWNED_ASTEROIDS) fail(n, "asteroids in play", rocks);
    if (pickupsinplay() != 2 * level) fail(n, "pickups in play", pickupsinplay());
    for (int i = 0; i < rocks; i++) {
        const asteroid &a = gameasteroids[i];
        if (a.state != FALLING) fail(n, "asteroid in play not falling", i);
        if (a.x < 0 || a.x > 599 || a.y < -999 || a.y > 490) fail(n, "asteroid off its course", i);
    }
    for (int i = SPAWNED_ASTEROIDS; i < TABLE_SIZE; i++) {
        const asteroid &a = gameasteroids[i];
        if (a.x != 0 || a.y != 0 || a.state != 0) fail(n, "unspawned asteroid slot touched", i);
    }
    for (int i = 0; i < pickupsinplay(); i++) {
        const pickup &p = gamehealth[i];
        if (p.kind < 0 || p.kind > 2) fail(n, "pickup kind", p.kind);
        if (p.x < 0 || p.x > 599 || p.y < -999 || p.y > 490) fail(n, "pickup off its course", i);
    }

    // What happened, seen from the record and the turret.
    t.hits += score - was.score;
    t.levelups += level - was.level;
    t.worstlevel = level > t.worstlevel ? level : t.worstlevel;
    // A frame takes at most one fast shot, and a yellow pickup grants a batch.
    if (fast > was.fastshots) t.yellows += (fast - was.fastshots + 1) / FASTSHOT_GRANT;
    // The frame began with the speed capped at 5; only a pink raises it.
    if (speed > (was.speed < 5 ? was.speed : 5)) t.pinks += 1;
    if (health > was.health) t.greens += 1;
    if (health < was.health) t.landings += (was.health - health + 4) / 5;
}

void newgame(player &p)
{
    resetgame();
    useplatform(soakcalls);
    loadbullets();
    loadhealth();
    loadasteroids();
    instructions();
    p.newgame();
}

} // namespace

int main(int argc, char **argv)
{
    long frames = argc > 1 ? atol(argv[1]) : 1000000;
    unsigned seed = argc > 2 ? static_cast<unsigned>(atol(argv[2])) : 1;

    loadrealassets();
    player p(seed);
    tally t;
    newgame(p);

    constexpr long WARMUP = 20000;  // frames before resident memory is taken as the base
    long basekb = -1, highestkb = 0;
    for (long n = 1; n <= frames; n++) {
        if (cgame->isOver()) {
            t.games++;
            if (cgame->score() >= 150) {
                t.wins++;
            } else if (cgame->getHealth() == 0) {
                t.losses++;
            } else {
                t.quits++;
            }
            newgame(p);
        }
        p.press();
        before was = observe();
        counting = true;
        frame();
        counting = false;
        playedms += 1000 / FRAMES_PER_SECOND;
        check(n, was, t);
        t.frames = n;
        if (failures > 0) {
            break;
        }
        if (n % 10000 == 0) {
            long kb = residentkb();
            if (n == WARMUP || (basekb < 0 && n > WARMUP)) {
                basekb = kb;
            }
            highestkb = kb > highestkb ? kb : highestkb;
        }
    }

    printf("frames %ld, games %ld (wins %ld, losses %ld, quits %ld)\n", t.frames, t.games, t.wins, t.losses,
           t.quits);
    printf("asteroids shot %ld, landings %ld, pickups green %ld yellow %ld pink %ld, level-ups %ld\n", t.hits,
           t.landings, t.greens, t.yellows, t.pinks, t.levelups);
    printf("allocations during frames %ld\n", allocations.load());
    printf("resident after warm-up %ld kB, highest %ld kB, peak (VmHWM) %ld kB\n", basekb, highestkb, peakkb());

    if (allocations.load() != 0) {
        fprintf(stderr, "soak: %ld allocations during play\n", allocations.load());
        failures++;
    }
    // Flat memory: nothing may grow once the first games have touched
    // everything; a little slack for the stack and the C library's pages.
    constexpr long SLACK_KB = 256;
    if (basekb > 0 && highestkb - basekb > SLACK_KB) {
        fprintf(stderr, "soak: resident memory grew from %ld kB to %ld kB\n", basekb, highestkb);
        failures++;
    }
    // The player must have met everything the game can do.
    struct {
        const char *what;
        long count;
    } seen[] = {{"asteroid hits", t.hits},  {"landings", t.landings}, {"green pickups", t.greens},
                {"yellow pickups", t.yellows}, {"pink pickups", t.pinks}, {"level-ups", t.levelups},
                {"wins", t.wins},            {"losses", t.losses}};
    for (const auto &s : seen) {
        if (s.count == 0) {
            fprintf(stderr, "soak: no %s in %ld frames\n", s.what, t.frames);
            failures++;
        }
    }
    return failures == 0 ? 0 : 1;
}
