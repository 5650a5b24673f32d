// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "mix.h"
#include "retrace.h"

namespace {

// How long one sleep of a pause or of a hold lasts: a close request or the
// focus's return is seen within this time.
constexpr unsigned int WAKE_MS = 1000 / RETRACE_HZ;

std::atomic<bool> closing{false};
std::atomic<bool> away{false};

void onclosebutton() { closing = true; }
void onswitchout() { away = true; }
void onswitchin() { away = false; }

// A pause sleeps in short steps, so that a close request ends it at once.
void libraryrest(unsigned int ms)
{
    using steady = std::chrono::steady_clock;
    const steady::time_point end = steady::now() + std::chrono::milliseconds(ms);
    while (!closing) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - steady::now()).count();
        if (left <= 0) {
            break;
        }
        rest(std::min<unsigned int>(left, WAKE_MS));
    }
}

int libraryplaysample(const SAMPLE *spl, int vol, int pan, int freq, int loop)
{
    return play_sample(spl, effectlevel(vol, effectsvolume), pan, freq, loop);
}

int libraryplaymidi(MIDI *midi, int loop) { return play_midi(midi, loop); }

void librarystopmidi() { stop_midi(); }

} // namespace

time_t (*gameclock)(time_t *) = time;
void (*gamerest)(unsigned int) = libraryrest;
void (*waitretrace)() = waitnextretrace;
int (*gameplaysample)(const SAMPLE *, int, int, int, int) = libraryplaysample;
int (*gameplaymidi)(MIDI *, int) = libraryplaymidi;
void (*gamestopmidi)() = librarystopmidi;

void useplatform(const platformset &calls)
{
    gameclock = calls.clock;
    gamerest = calls.rest;
    waitretrace = calls.retrace;
    gameplaysample = calls.playsample;
    gameplaymidi = calls.playmidi;
    gamestopmidi = calls.stopmidi;
}

void watchwindow()
{
    set_close_button_callback(onclosebutton);
    set_display_switch_callback(SWITCH_OUT, onswitchout);
    set_display_switch_callback(SWITCH_IN, onswitchin);
}

bool closerequested() { return closing; }

bool windowaway() { return away; }

void waitwhileaway()
{
    while (away && !closing) {
        rest(WAKE_MS);
    }
}
