#include "platform.h"

#include "retrace.h"

namespace {

void libraryrest(unsigned int ms) { rest(ms); }

#ifndef _WIN32
void libraryvsync() { vsync(); }
#endif

int libraryplaysample(const SAMPLE *spl, int vol, int pan, int freq, int loop)
{
    return play_sample(spl, vol, pan, freq, loop);
}

int libraryplaymidi(MIDI *midi, int loop) { return play_midi(midi, loop); }

void librarystopmidi() { stop_midi(); }

} // namespace

time_t (*gameclock)(time_t *) = time;
void (*gamerest)(unsigned int) = libraryrest;
#ifdef _WIN32
// The library's vsync() there waits for the monitor's vertical blank, which
// follows the display's own rate (or does not wait at all under Wine): the
// game keeps its 70 Hz from its own clock instead.
void (*waitretrace)() = waitnextretrace;
#else
void (*waitretrace)() = libraryvsync;
#endif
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
