// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The voices of the sound effects, summed as the mixer sums them. The mixer
// starts every voice begun since its last buffer at the start of its next
// one, so samples started in one frame play with their attacks aligned:
// the same explosion from three rocks landing together adds up to three
// times its amplitude (+9.5 dB), and different samples add their peaks too.
// Here a sample started again before its voice has played takes that voice,
// a little louder, and each group of voices that start together is held
// under the effects' ceiling: a limiter that, knowing the samples, needs no
// look at the mixer's output.
#ifndef EARTHGUARD_VOICES_H
#define EARTHGUARD_VOICES_H

#include <allegro.h>

// The library calls the rule works through; tests swap in a stand-in mixer.
struct voicecalls {
    int (*play)(const SAMPLE *spl, int vol, int pan, int freq, int loop);
    // the voice's place in its sample: 0 until the mixer has played any of
    // it, -1 once it has ended
    int (*position)(int voice);
    const SAMPLE *(*playing)(int voice);
    void (*setvolume)(int voice, int volume);
    // the mixer's own gain, 0-255, over every voice
    int (*mixergain)();
};

void usevoicecalls(const voicecalls &calls);
void uselibraryvoices();

// Starts a sample as play_sample does, at volume vol (0-255), under the
// rule above; the voice it plays on, or -1.
int startvoice(const SAMPLE *spl, int vol, int pan, int freq, int loop);

// How much louder a second start of one sample in one group makes its
// voice (dB), and the most the copies together add.
constexpr double COPY_RISE_DB = 1.5;
constexpr double COPIES_RISE_MOST_DB = 3.0;

// The highest a group of voices that start together may peak, in the
// mixer's output (dBFS): with the music's own peaks under it, the sum stays
// under -1 dBTP (docs/MUSIC.md).
constexpr double EFFECTS_CEILING_DB = -4.0;

// The highest |sample value| (0..1 of full scale) of the sum of these
// samples started together at these volumes (0-255), before the mixer's
// own gain.
double alignedpeak(const SAMPLE *const *samples, const int *volumes, int count);

#endif
