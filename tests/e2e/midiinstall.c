/*
 * SPDX-FileCopyrightText: The Earthguard developers
 *
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

/* Whether the library's MIDI player sends events to a MIDI driver that
 * install_sound() has not initialised yet. A track plays while no sound is
 * installed; then install_sound() chooses a MIDI driver of ours whose
 * detect() takes a while, as a real device's probe may. Every call the
 * player makes into the driver before its init() is counted: on the
 * library's ALSA raw MIDI driver such a call ends in alsa-lib's assertion.
 * The player must go on once the driver is initialised.
 *   midiinstall TRACK.mid
 * Exit status 0 if no call came before init() and the track played on
 * after it, 1 if not (with what was seen), 2 if it could not try. */

#include <allegro.h>
#include <stdio.h>

#define PROBE_ID AL_ID('P','R','O','B')
#define DETECT_MS 300   /* about fifteen of the player's ticks */
#define PLAY_ON_MS 1000 /* time for the track to go on after install */

static volatile int initialised;
static volatile int calls_before_init;
static volatile int calls_after_init;

static void count_call(void)
{
    if (initialised)
        calls_after_init++;
    else
        calls_before_init++;
}

static int probe_detect(int input)
{
    (void)input;
    rest(DETECT_MS);
    return TRUE;
}

static int probe_init(int input, int voices)
{
    (void)input;
    (void)voices;
    initialised = TRUE;
    return 0;
}

static void probe_exit(int input) { (void)input; }
static void probe_raw_midi(int data) { (void)data; count_call(); }
static int probe_load_patches(AL_CONST char *patches, AL_CONST char *drums)
{
    (void)patches;
    (void)drums;
    return 0;
}

static MIDI_DRIVER probe_driver = {
    PROBE_ID, "", "", "Probe", 16, 0, 16, 16, -1, -1,
    probe_detect, probe_init, probe_exit, NULL, NULL,
    probe_raw_midi, probe_load_patches, NULL,
    NULL, NULL, NULL, NULL, NULL, NULL
};

static _DRIVER_INFO probe_drivers[] = {
    { PROBE_ID, &probe_driver, TRUE },
    { 0, NULL, 0 }
};

/* The system driver's list of MIDI drivers, which install_sound() chooses
 * from, is ours alone: the same on every platform the library runs on. */
static _DRIVER_INFO *probe_driver_list(void)
{
    return probe_drivers;
}

int main(int argc, char **argv)
{
    MIDI *track;
    if (argc != 2) {
        fprintf(stderr, "usage: midiinstall TRACK.mid\n");
        return 2;
    }
    if (allegro_init() != 0 || install_timer() != 0) {
        fprintf(stderr, "midiinstall: no library: %s\n", allegro_error);
        return 2;
    }
    /* No allegro.cfg's settings (a game's voices and drivers, found beside
     * the program on Windows) take part in the try. */
    set_config_data("", 0);
    track = load_midi(argv[1]);
    if (!track) {
        fprintf(stderr, "midiinstall: cannot load %s\n", argv[1]);
        return 2;
    }
    system_driver->midi_drivers = probe_driver_list;
    play_midi(track, TRUE);
    rest(100);
    if (install_sound(DIGI_NONE, PROBE_ID, NULL) != 0) {
        fprintf(stderr, "midiinstall: install_sound failed: %s\n", allegro_error);
        return 2;
    }
    rest(PLAY_ON_MS);
    printf("midiinstall: %d calls before init, %d after\n", calls_before_init, calls_after_init);
    if (calls_before_init > 0) {
        printf("midiinstall: the player used the driver before its init()\n");
        return 1;
    }
    if (calls_after_init == 0) {
        printf("midiinstall: the track did not play on after install_sound()\n");
        return 1;
    }
    return 0;
}
END_OF_MAIN()
