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

// The most voices looked after at once: the mixer has fewer.
constexpr int MOST_VOICES = 64;

struct started {
    const SAMPLE *sample;
    int voice;
    int volume; // as asked for the first start
    int copies;
    int wanted; // with the copies' rise, before the ceiling
    int set;    // what the voice plays at now
};

// The voices started since the mixer last played a buffer: they start
// together in its next one.
started group[MOST_VOICES];
int grouped = 0;

// The voices of earlier groups that may still sound.
started earlier[MOST_VOICES];
int earliercount = 0;

// The new group starts at the mixer's next buffer, where an earlier voice
// stands where the mixer left it, or a buffer further on when the mixer runs
// in between.
constexpr long MIXER_BUFFER = 512; // frames (allegro.cfg's alsa_fragsize)

// How much of the new group is summed: every sample of the game peaks within
// its first 0.31 s, and what follows has died away under it.
constexpr long SUMMED_FRAMES = 17640; // 0.4 s at 44.1 kHz

// The most the earlier voices turn a group down, when they fill the ceiling
// already: the new sounds are still heard.
constexpr double LEAST_GAIN_DB = -20.0;

double dbgain(double db) { return std::pow(10.0, db / 20.0); }

int clampvolume(double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); }

double samplevalue(const SAMPLE *s, long i)
{
    if (s->bits == 8) {
        return (static_cast<const unsigned char *>(s->data)[i] - 128) / 128.0;
    }
    return (static_cast<const unsigned short *>(s->data)[i] - 32768) / 32768.0;
}

long framesof(const SAMPLE *s) { return static_cast<long>(s->len); }

void forgetended()
{
    earliercount = static_cast<int>(std::remove_if(earlier, earlier + earliercount, [](const started &v) {
                                        return calls.playing(v.voice) != v.sample;
                                    }) - earlier);
}

// The group is over once the mixer has played any of it: what starts now
// starts in a later buffer, not aligned with it, and the group's voices join
// the earlier ones.
void closeplayedgroup()
{
    bool played = false;
    for (int i = 0; i < grouped; i++) {
        played = played || calls.playing(group[i].voice) != group[i].sample || calls.position(group[i].voice) != 0;
    }
    if (!played) {
        return;
    }
    for (int i = 0; i < grouped; i++) {
        if (earliercount == MOST_VOICES) {
            earliercount--;
            std::copy(earlier + 1, earlier + MOST_VOICES, earlier);
        }
        earlier[earliercount++] = group[i];
    }
    grouped = 0;
}

double channelvalue(const SAMPLE *s, long t, int channel)
{
    return t < framesof(s) ? samplevalue(s, s->stereo ? 2 * t + channel : t) : 0.0;
}

// One gain for the whole group, so that its sum, with what the earlier
// voices play there, peaks under the ceiling: the samples are known, so the
// sum is worked out frame by frame.
void holdunderceiling()
{
    forgetended();
    const double ceiling = dbgain(EFFECTS_CEILING_DB) * 255.0 / calls.mixergain();
    long positions[MOST_VOICES];
    for (int j = 0; j < earliercount; j++) {
        positions[j] = std::max(0, calls.position(earlier[j].voice));
    }
    long longest = 0;
    bool stereo = false;
    for (int i = 0; i < grouped; i++) {
        longest = std::max(longest, framesof(group[i].sample));
        stereo = stereo || group[i].sample->stereo;
    }
    for (int j = 0; j < earliercount; j++) {
        stereo = stereo || earlier[j].sample->stereo;
    }
    longest = std::min(longest, SUMMED_FRAMES);
    double gain = 1.0;  // under the ceiling with the earlier voices
    double alone = 1.0; // under it by itself
    for (long on : {0L, MIXER_BUFFER}) {
        // mono samples play alike in both channels
        for (int channel = 0; channel < (stereo ? 2 : 1); channel++) {
            for (long t = 0; t < longest; t++) {
                double sum = 0.0;
                for (int i = 0; i < grouped; i++) {
                    sum += group[i].wanted / 255.0 * channelvalue(group[i].sample, t, channel);
                }
                if (sum == 0.0) {
                    continue;
                }
                double under = 0.0;
                for (int j = 0; j < earliercount; j++) {
                    under += earlier[j].set / 255.0 * channelvalue(earlier[j].sample, positions[j] + on + t, channel);
                }
                // the group's gain g keeps |g sum + under| at the ceiling or under it
                const double toward = sum > 0.0 ? under : -under;
                gain = std::min(gain, std::max(ceiling - toward, 0.0) / std::fabs(sum));
                alone = std::min(alone, ceiling / std::fabs(sum));
            }
        }
    }
    gain = std::max(gain, alone * dbgain(LEAST_GAIN_DB));
    for (int i = 0; i < grouped; i++) {
        int v = clampvolume(group[i].wanted * gain);
        if (v != group[i].set) {
            calls.setvolume(group[i].voice, v);
            group[i].set = v;
        }
    }
}

} // namespace

void usevoicecalls(const voicecalls &c)
{
    calls = c;
    grouped = 0;
    earliercount = 0;
}

void uselibraryvoices() { usevoicecalls({play_sample, libraryposition, libraryplaying, librarysetvolume, librarygain}); }

double alignedpeak(const SAMPLE *const *samples, const int *volumes, int count)
{
    // Each channel apart (a mono sample plays in both); the game's samples
    // share one rate, so a frame of one is a frame of every other.
    long longest = 0;
    for (int i = 0; i < count; i++) {
        longest = std::max(longest, framesof(samples[i]));
    }
    double peak = 0.0;
    for (int channel = 0; channel < 2; channel++) {
        for (long t = 0; t < longest; t++) {
            double sum = 0.0;
            for (int i = 0; i < count; i++) {
                const SAMPLE *s = samples[i];
                if (t < framesof(s)) {
                    sum += volumes[i] / 255.0 * samplevalue(s, s->stereo ? 2 * t + channel : t);
                }
            }
            peak = std::max(peak, std::fabs(sum));
        }
    }
    return peak;
}

int startvoice(const SAMPLE *spl, int vol, int pan, int freq, int loop)
{
    closeplayedgroup();
    for (int i = 0; i < grouped; i++) {
        started &g = group[i];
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
    // A voice the library took from another plays this one now.
    auto other = [voice](const started &v) { return v.voice == voice; };
    grouped = static_cast<int>(std::remove_if(group, group + grouped, other) - group);
    earliercount = static_cast<int>(std::remove_if(earlier, earlier + earliercount, other) - earlier);
    if (grouped == MOST_VOICES) {
        grouped = 0;
    }
    group[grouped++] = {spl, voice, vol, 1, vol, vol};
    holdunderceiling();
    return voice;
}
