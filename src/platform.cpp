#include "platform.h"

#include "retrace.h"

namespace {

void libraryrest(unsigned int ms) { rest(ms); }


int libraryplaysample(const SAMPLE *spl, int vol, int pan, int freq, int loop)
{
    return play_sample(spl, vol, pan, freq, loop);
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
