// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "voices.h"

#include <algorithm>
#include <cmath>

namespace {

int libraryposition(int voice) { return voice_get_position(voice); }
const SAMPLE *libraryplaying(int voice) { return voice_check(voice); }
void librarysetvolume(int voice, int volume) { voice_set_volume(voice, volume); }
int librarygain()
{
    int digi = -1;
    get_volume(&digi, nullptr);
    return digi < 0 ? 255 : digi;
}

voicecalls calls = {play_sample, libraryposition, libraryplaying, librarysetvolume, librarygain};

// The voices started since the mixer last played a buffer: they start
// together in its next one. There are never more than the mixer's voices.
constexpr int MOST_TOGETHER = 64;

struct together {
    const SAMPLE *sample;
    int voice;
    int volume; // as asked for the first start
    int copies;
    int wanted; // with the copies' rise, before the ceiling
    int set;    // what the voice plays at now
};

together group[MOST_TOGETHER];
int grouped = 0;

double dbgain(double db) { return std::pow(10.0, db / 20.0); }

int clampvolume(double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); }

// The group is over once the mixer has played any of it: what starts now
// starts in a later buffer, not aligned with it.
void forgetplayedgroup()
{
    for (int i = 0; i < grouped; i++) {
        if (calls.playing(group[i].voice) != group[i].sample || calls.position(group[i].voice) != 0) {
            grouped = 0;
            return;
        }
    }
}

// One gain for the whole group, so that its sum peaks under the ceiling.
void holdunderceiling()
{
    const SAMPLE *samples[MOST_TOGETHER];
    int volumes[MOST_TOGETHER];
    for (int i = 0; i < grouped; i++) {
        samples[i] = group[i].sample;
        volumes[i] = group[i].wanted;
    }
    const double peak = alignedpeak(samples, volumes, grouped) * calls.mixergain() / 255.0;
    const double ceiling = dbgain(EFFECTS_CEILING_DB);
    const double gain = peak > ceiling ? ceiling / peak : 1.0;
    for (int i = 0; i < grouped; i++) {
        int v = clampvolume(group[i].wanted * gain);
        if (v != group[i].set) {
            calls.setvolume(group[i].voice, v);
            group[i].set = v;
        }
    }
}

double samplevalue(const SAMPLE *s, long i)
{
    if (s->bits == 8) {
        return (static_cast<const unsigned char *>(s->data)[i] - 128) / 128.0;
    }
    return (static_cast<const unsigned short *>(s->data)[i] - 32768) / 32768.0;
}

} // namespace

void usevoicecalls(const voicecalls &c)
{
    calls = c;
    grouped = 0;
}

void uselibraryvoices() { usevoicecalls({play_sample, libraryposition, libraryplaying, librarysetvolume, librarygain}); }

double alignedpeak(const SAMPLE *const *samples, const int *volumes, int count)
{
    // Each channel apart (a mono sample plays in both); the game's samples
    // share one rate, so a frame of one is a frame of every other.
    long longest = 0;
    for (int i = 0; i < count; i++) {
        longest = std::max(longest, static_cast<long>(samples[i]->len));
    }
    double peak = 0.0;
    for (int channel = 0; channel < 2; channel++) {
        for (long t = 0; t < longest; t++) {
            double sum = 0.0;
            for (int i = 0; i < count; i++) {
                const SAMPLE *s = samples[i];
                if (t < static_cast<long>(s->len)) {
                    const int channels = s->stereo ? 2 : 1;
                    sum += volumes[i] / 255.0 * samplevalue(s, t * channels + (s->stereo ? channel : 0));
                }
            }
            peak = std::max(peak, std::fabs(sum));
        }
    }
    return peak;
}

int startvoice(const SAMPLE *spl, int vol, int pan, int freq, int loop)
{
    forgetplayedgroup();
    for (int i = 0; i < grouped; i++) {
        together &g = group[i];
        if (g.sample == spl) {
            g.copies++;
            const double rise = std::min(COPY_RISE_DB * (g.copies - 1), COPIES_RISE_MOST_DB);
            g.wanted = clampvolume(std::max(g.volume, vol) * dbgain(rise));
            holdunderceiling();
            return g.voice;
        }
    }
    const int voice = calls.play(spl, vol, pan, freq, loop);
    if (voice < 0) {
        return voice;
    }
    // A voice the library took from a member of the group plays this one now.
    grouped = static_cast<int>(std::remove_if(group, group + grouped, [voice](const together &g) {
                                   return g.voice == voice;
                               }) - group);
    if (grouped == MOST_TOGETHER) {
        grouped = 0;
    }
    group[grouped++] = {spl, voice, vol, 1, vol, vol};
    holdunderceiling();
    return voice;
}
