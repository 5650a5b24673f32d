// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Renders a track through the library's own synthesiser and mixer, as fast
// as they go, to raw signed 16-bit stereo at 44100 Hz:
//
//     synthrender ALLEGRO_CFG PATCHES_CFG TRACK.mid SECONDS OUT.raw
//
// The library's config (mixer quality and voices) is the game's, with its
// patch index replaced by PATCHES_CFG; the volumes are the game's own
// (src/mix.cpp). No sound device and no clock: a driver of this program's
// takes the mixer's output buffer by buffer, and the library's timers (the
// MIDI player's among them) are advanced by each buffer's length, so the same
// input always renders the same samples. The track plays looping, as in the
// game.
#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mix.h"

namespace {

constexpr int RATE = 44100;
constexpr int FRAMES = 1024;
constexpr int CHANNELS = 2;
constexpr int DIGI_RENDER = AL_ID('R', 'N', 'D', 'R');
constexpr int TIMER_RENDER = AL_ID('R', 'T', 'I', 'M');

std::vector<short> mixed(FRAMES *CHANNELS);

int detect(int input) { return !input; }

int start(int input, int voices)
{
    if (input) {
        return -1;
    }
    _sound_bits = 16;
    _sound_stereo = TRUE;
    _sound_freq = RATE;
    digi_driver->voices = voices;
    return _mixer_init(FRAMES * CHANNELS, RATE, TRUE, TRUE, &digi_driver->voices);
}

void stop(int) { _mixer_exit(); }

int buffersize() { return FRAMES; }

DIGI_DRIVER render_digi = {
    DIGI_RENDER, empty_string, empty_string, "Render", 0, 0, MIXER_MAX_SFX, MIXER_DEF_SFX, detect, start, stop,
    NULL, NULL, NULL, NULL, buffersize, _mixer_init_voice, _mixer_release_voice, _mixer_start_voice,
    _mixer_stop_voice, _mixer_loop_voice, _mixer_get_position, _mixer_set_position, _mixer_get_volume,
    _mixer_set_volume, _mixer_ramp_volume, _mixer_stop_volume_ramp, _mixer_get_frequency, _mixer_set_frequency,
    _mixer_sweep_frequency, _mixer_stop_frequency_sweep, _mixer_get_pan, _mixer_set_pan, _mixer_sweep_pan,
    _mixer_stop_pan_sweep, _mixer_set_echo, _mixer_set_tremolo, _mixer_set_vibrato, 0, 0, 0, 0, 0, 0, 0, 0};

int timerstart() { return 0; }
void timerstop() {}

TIMER_DRIVER render_timer = {TIMER_RENDER, empty_string, empty_string, "Render clock", timerstart, timerstop,
                             NULL, NULL, NULL, NULL, NULL, NULL, NULL};

_DRIVER_INFO digi_list[] = {{DIGI_RENDER, &render_digi, TRUE}, {0, NULL, 0}};
_DRIVER_INFO midi_list[] = {{MIDI_DIGMID, &midi_digmid, TRUE}, {0, NULL, 0}};
_DRIVER_INFO timer_list[] = {{TIMER_RENDER, &render_timer, TRUE}, {0, NULL, 0}};

_DRIVER_INFO *digilist() { return digi_list; }
_DRIVER_INFO *midilist() { return midi_list; }
_DRIVER_INFO *timerlist() { return timer_list; }

int onemutex;
void *makemutex() { return &onemutex; }
void nomutex(void *) {}

SYSTEM_DRIVER render_system;

// The library on no system at all, with this program's sound and timers.
void startlibrary()
{
    install_allegro(SYSTEM_NONE, &errno, atexit);
    render_system = *system_driver;
    render_system.create_mutex = makemutex;
    render_system.destroy_mutex = nomutex;
    render_system.lock_mutex = nomutex;
    render_system.unlock_mutex = nomutex;
    render_system.digi_drivers = digilist;
    render_system.midi_drivers = midilist;
    render_system.timer_drivers = timerlist;
    system_driver = &render_system;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 6) {
        fprintf(stderr, "usage: synthrender ALLEGRO_CFG PATCHES_CFG TRACK.mid SECONDS OUT.raw\n");
        return 2;
    }
    startlibrary();
    set_config_file(argv[1]);
    // The patch index as an override: a value set in the config itself would
    // be written back into the build's allegro.cfg when the program ends.
    std::string patches = std::string("[sound]\npatches = ") + argv[2] + "\n";
    override_config_data(patches.c_str(), static_cast<int>(patches.size()));
    if (install_timer() != 0 || install_sound(DIGI_RENDER, MIDI_DIGMID, NULL) != 0) {
        fprintf(stderr, "synthrender: the sound did not start: %s\n", allegro_error);
        return 1;
    }
    applyvolumes();
    MIDI *track = load_midi(argv[3]);
    FILE *out = fopen(argv[5], "wb");
    if (track == NULL || out == NULL || play_midi(track, TRUE) != 0) {
        fprintf(stderr, "synthrender: cannot play %s into %s\n", argv[3], argv[5]);
        return 1;
    }
    const long buffers = static_cast<long>(atof(argv[4]) * RATE / FRAMES);
    // Each buffer's length in timer units, the fraction carried on.
    long long carried = 0;
    for (long i = 0; i < buffers; i++) {
        carried += static_cast<long long>(FRAMES) * TIMERS_PER_SECOND;
        _handle_timer_tick(static_cast<int>(carried / RATE));
        carried %= RATE;
        _mix_some_samples(reinterpret_cast<uintptr_t>(mixed.data()), 0, TRUE);
        fwrite(mixed.data(), sizeof(short), mixed.size(), out);
    }
    fclose(out);
    stop_midi();
    destroy_midi(track);
    remove_sound();
    return 0;
}
