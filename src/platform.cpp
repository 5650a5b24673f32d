// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "frame.h"
#include "mix.h"
#include "port.h"
#include "soundwatch.h"
#include "voices.h"

namespace {

// How long one sleep of a pause or of a hold lasts: a close request or the
// focus's return is seen within this time.
constexpr unsigned int WAKE_MS = 1000 / RETRACE_HZ;

std::atomic<bool> closing{false};
// A signal handler sets it: it must not take a lock.
static_assert(std::atomic<bool>::is_always_lock_free);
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

// Through the voice rule, which sums the samples started together under the
// effects' ceiling.
int libraryplaysample(const SAMPLE *spl, int vol, int pan, int freq, int loop)
{
    return startvoice(spl, playedlevel(vol), pan, freq, loop);
}

} // namespace

time_t (*gameclock)(time_t *) = time;
void (*gamerest)(unsigned int) = libraryrest;
void (*waitretrace)() = waitnextretrace;
int (*gameplaysample)(const SAMPLE *, int, int, int, int) = libraryplaysample;
// Through the sound watch, which restarts the track after it reinstalls the sound.
int (*gameplaymidi)(MIDI *, int) = playtrack;
void (*gamestopmidi)() = stoptrack;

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
    // Setting the mode removes every callback, so it comes first. In the
    // background mode the library itself freezes nothing when the window
    // loses the focus (on Windows its default pauses the game's thread while
    // the music plays on); the game holds itself (holdwhileaway()).
    set_display_switch_mode(SWITCH_BACKGROUND);
    set_close_button_callback(onclosebutton);
    set_display_switch_callback(SWITCH_OUT, onswitchout);
    set_display_switch_callback(SWITCH_IN, onswitchin);
}

bool closerequested() { return closing; }

void requestclose() { closing = true; }

bool windowaway() { return away; }

void waitamoment() { rest(WAKE_MS); }
