// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "soundwatch.h"

#include <chrono>
#include <cstdio>
#include <iostream>

#include "mix.h"
#include "patchset.h"
#include "platform.h"
#include "port.h"

namespace {

using steady = std::chrono::steady_clock;

// The silent loop: a tenth of a second of 8-bit mono silence. It never
// yields its voice to the game's sounds.
constexpr int WATCH_BITS = 8;
constexpr int WATCH_RATE = 22050;
constexpr int WATCH_LENGTH = WATCH_RATE / 10;
constexpr int UNSIGNED_SILENCE = 0x80;
constexpr int WATCH_PRIORITY = 255;
constexpr int NO_VOICE = -1;
constexpr const char *SOUND_BACK_LINE = "earthguard: the sound had stopped; it plays again";

// The mixer refills every few milliseconds and a loaded machine has left
// its thread unscheduled for about a tenth of a second: a voice standing
// still for a whole second while frames ran means the driver has stopped,
// and a second of failed writes that its stream has failed.
constexpr auto STALL = std::chrono::milliseconds(1000);
// Between tries to start the sound while no sound server answers.
constexpr auto RETRY = std::chrono::milliseconds(1500);

SAMPLE *silence = nullptr;
int watchvoice = NO_VOICE;
int lastposition = -1;
steady::time_point lastmove;
steady::time_point lastcheck;
steady::time_point lasttry;
// Only the game's own start-up turns the watch on; tests that run frames
// on a window-less library never start the sound.
bool watching = false;
bool started = false;

MIDI *track = nullptr;
int trackloops = FALSE;

// The tracks are played by the library's own synthesiser with the shipped
// patches, never handed to a raw MIDI port that autodetection may find (a
// device with no synthesiser listening, or one the library writes to after
// failing to open it). The library fails the whole of install_sound() when
// it finds no patch set, and the game chooses no synthesiser when some of
// the set's patches are missing; the effects then play without music. The
// files are looked at once: a reinstall after the sound server came back
// finds them as they were.
bool installsound()
{
    static const bool instruments = patchsetcomplete(std::cerr);
    bool installed = (instruments && install_sound(DIGI_AUTODETECT, MIDI_DIGMID, NULL) == 0) ||
                     install_sound(DIGI_AUTODETECT, MIDI_NONE, NULL) == 0;
    if (installed) {
        applyvolumes();
    }
    return installed;
}

void startwatchvoice()
{
    if (silence == nullptr) {
        silence = create_sample(WATCH_BITS, FALSE, WATCH_RATE, WATCH_LENGTH);
        if (silence == nullptr) {
            return;
        }
        for (int i = 0; i < WATCH_LENGTH; i++) {
            static_cast<unsigned char *>(silence->data)[i] = UNSIGNED_SILENCE;
        }
        silence->priority = WATCH_PRIORITY;
    }
    watchvoice = allocate_voice(silence);
    if (watchvoice == NO_VOICE) {
        return;
    }
    voice_set_playmode(watchvoice, PLAYMODE_LOOP);
    voice_start(watchvoice);
    lastposition = voice_get_position(watchvoice);
    lastmove = lastcheck = steady::now();
}

// A looping track goes on from its start; a jingle that was asked for
// while the sound was down is not played late.
void restarttrack()
{
    if (track != nullptr && trackloops) {
        play_midi(track, trackloops);
    }
}

// With no device the library may still start, on its silent driver that
// has no voices: that counts as not started, to be tried again.
void starttry()
{
    lasttry = steady::now();
    started = installsound();
    if (started) {
        startwatchvoice();
        started = watchvoice != NO_VOICE;
    }
}

void reinstall()
{
    watchvoice = NO_VOICE;
    remove_sound();
    forgetsoundsetup();
    forgetsoundwrites();
    starttry();
    if (!started) {
        return;
    }
    // A plain line: on Windows the error lines open a message box.
    fprintf(stderr, "%s\n", SOUND_BACK_LINE);
    restarttrack();
}

// Only time across frames counts: a pause, a hold or a stopped process
// stops the frames too, and the mixer has had no chance to be seen since.
bool stalled(steady::time_point now)
{
    int position = voice_get_position(watchvoice);
    bool framesran = now - lastcheck < STALL;
    lastcheck = now;
    if (position != lastposition || !framesran) {
        lastposition = position;
        lastmove = now;
        return false;
    }
    return now - lastmove > STALL;
}

} // namespace

void startsound()
{
    watching = true;
    starttry();
}

// A game that is about to quit brings no sound back: with a sound server,
// opening its device again takes tens of milliseconds.
void watchsound()
{
    if (!watching || closerequested()) {
        return;
    }
    steady::time_point now = steady::now();
    // A device the platform holds back (a page before its first key) is
    // not a failure: the watch starts over once it plays.
    if (soundheldback()) {
        lastmove = lastcheck = now;
        return;
    }
    if (!started) {
        if (now - lasttry > RETRY) {
            reinstall();
        }
        return;
    }
    if (watchvoice != NO_VOICE && (stalled(now) || soundwritesfailing(STALL))) {
        reinstall();
    }
}

// With no sound installed the library would still start its MIDI player,
// which sends each event through the library's current MIDI driver; and
// install_sound, when it is tried again, points that driver at every driver
// it has in turn, the raw MIDI port's among them, whose port it never
// opened. So the track waits for the sound, and the watch starts it then.
int playtrack(MIDI *midi, int loop)
{
    track = midi;
    trackloops = loop;
    mixfortrack(midi);
    return started ? play_midi(midi, loop) : 0;
}

void stoptrack()
{
    track = nullptr;
    trackloops = FALSE;
    if (started) {
        stop_midi();
    }
}
