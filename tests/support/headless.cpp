// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "headless.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "assets.h"
#include "game.h"
#include "platform.h"
#include "settings.h"
#include "world.h"

#ifndef EARTHGUARD_BUILD_DIR
#error "EARTHGUARD_BUILD_DIR must name the build folder that holds the assets"
#endif

time_t fixedtime = 1000;
std::vector<std::string> platformcalls;

namespace {

GFX_DRIVER fakedriver;
BITMAP *presented = NULL;

// The world as it was at process start.
worldstate *start = NULL;

// Finds the path by comparing addresses with the handles the catalogue holds now, so two assets
// sharing a handle would both get the first one's name.
std::string assetname(const void *handle)
{
    for (const assetfile &a : assetfiles) {
        if (*a.handle == handle) {
            return a.path;
        }
    }
    return "unknown";
}

// Keeps the contract of time(): the result is returned and, if out is not null, stored there too.
// It stands still until a test changes fixedtime.
time_t recordedclock(time_t *out)
{
    if (out) {
        *out = fixedtime;
    }
    return fixedtime;
}

void recordedrest(unsigned int ms) { platformcalls.push_back("rest " + std::to_string(ms)); }

void recordedretrace() { platformcalls.push_back("present"); }

int recordedsample(const SAMPLE *spl, int vol, int pan, int freq, int loop)
{
    std::string call = "sample " + assetname(spl);
    // At the plain settings only the path is recorded. One differing value adds all four: pan 90
    // gives " vol=255 pan=90 freq=1000 loop=0".
    if (vol != 255 || pan != 128 || freq != 1000 || loop) {
        call += " vol=" + std::to_string(vol) + " pan=" + std::to_string(pan) +
                " freq=" + std::to_string(freq) + " loop=" + std::to_string(loop);
    }
    platformcalls.push_back(call);
    return 0;
}

int recordedmidi(MIDI *midi, int loop)
{
    // Looping is the unmarked case; a track played a single time gets " once" after its path.
    platformcalls.push_back("midi " + assetname(midi) + (loop ? "" : " once"));
    return 0;
}

void recordedstopmidi() { platformcalls.push_back("stopmidi"); }

const platformset recorders = {recordedclock, recordedrest,  recordedretrace,
                               recordedsample, recordedmidi, recordedstopmidi};

// Both the bitmap and makecol follow the current colour depth, so startheadless must have run
// first.
BITMAP *solid(int w, int h, int r, int g, int b)
{
    BITMAP *bmp = create_bitmap(w, h);
    clear_to_color(bmp, makecol(r, g, b));
    return bmp;
}

} // namespace

// A world global added to the game needs a line here and in restoreworld, or its value leaks from
// one test into the next.
worldstate captureworld()
{
    worldstate w;
    memcpy(w.fire, gamefire, sizeof gamefire);
    memcpy(w.rocks, gameasteroids, sizeof gameasteroids);
    memcpy(w.pickups, gamehealth, sizeof gamehealth);
    w.shipx = shipx;
    w.shipy = shipy;
    w.rotate = rotate;
    w.speed = speed;
    w.bulletspeed = bulletspeed;
    w.lastshot = lastshot;
    w.nextshot = nextshot;
    w.pan = pan;
    w.pitch = pitch;
    w.show = show;
    w.soundon = soundon;
    w.newlevel = newlevel;
    w.paused = paused;
    w.record = *cgame;
    return w;
}

// The record is assigned through cgame, so the pointer stays the same and only the object's
// contents change.
void restoreworld(const worldstate &w)
{
    memcpy(gamefire, w.fire, sizeof gamefire);
    memcpy(gameasteroids, w.rocks, sizeof gameasteroids);
    memcpy(gamehealth, w.pickups, sizeof gamehealth);
    shipx = w.shipx;
    shipy = w.shipy;
    rotate = w.rotate;
    speed = w.speed;
    bulletspeed = w.bulletspeed;
    lastshot = w.lastshot;
    nextshot = w.nextshot;
    pan = w.pan;
    pitch = w.pitch;
    show = w.show;
    soundon = w.soundon;
    newlevel = w.newlevel;
    paused = w.paused;
    *cgame = w.record;
}

void startheadless()
{
    if (start != NULL) {
        return;
    }
    // Taken at the first call, before Allegro is touched. Game code that changes the world earlier
    // would become part of the state every reset returns to.
    start = new worldstate(captureworld());
    install_allegro(SYSTEM_NONE, &errno, atexit);
    // Must come before the create_bitmap calls below, which use the depth set here.
    set_color_depth(32);
    fakedriver.name = fakedriver.desc = fakedriver.ascii_name = "headless";
    fakedriver.w = 640;
    fakedriver.h = 592;
    fakedriver.windowed = TRUE;
    gfx_driver = &fakedriver;
    presented = create_bitmap(640, 592);
    screen = presented;
    buffer = create_bitmap(640, 592);
}

// Asset handles are not part of worldstate, so loaded assets survive a reset. A caller wanting
// other platform hooks, as the soak run does, must install them after this call.
void resetgame()
{
    startheadless();
    restoreworld(*start);
    gamesettings.keys = defaultkeys();
    holdkeys({});
    platformcalls.clear();
    fixedtime = 1000;
    useplatform(recorders);
    clear_to_color(buffer, 0);
    clear_to_color(screen, 0);
}

void loadrealassets()
{
    startheadless();
    char cwd[4096];
    // The loaders run from the build folder, and the caller's folder is put back afterwards.
    if (getcwd(cwd, sizeof cwd) == NULL || chdir(EARTHGUARD_BUILD_DIR) != 0) {
        abort();
    }
    loadmusic();
    // Relies on loadimages putting a new bitmap in buffer: the old one is destroyed after it, and
    // resetgame clears whatever buffer points to.
    BITMAP *keep = buffer;
    loadimages();
    destroy_bitmap(keep);
    if (chdir(cwd) != 0) {
        abort();
    }
}

void makestandinassets()
{
    startheadless();
    // The catalogue lists tracks first, then samples, then pictures. Each zeroed MIDI is its own
    // allocation, which keeps assetname's lookup unambiguous.
    for (int i = 0; i < MIDI_COUNT; i++) {
        *assetfiles[i].handle = calloc(1, sizeof(MIDI));
    }
    for (int i = MIDI_COUNT; i < MIDI_COUNT + SAMPLE_COUNT; i++) {
        *assetfiles[i].handle = create_sample(16, FALSE, 22050, 16);
    }
    // Every picture has its own colour, none of them the magic pink mask, so one pixel tells which
    // was drawn.
    ins = solid(640, 592, 10, 20, 30);
    bg = solid(640, 592, 0, 0, 40);
    ship = solid(90, 90, 200, 200, 200);
    fire = solid(4, 14, 255, 255, 0);
    lasteroid = solid(30, 70, 150, 100, 50);
    masteroid = solid(30, 50, 140, 90, 40);
    sasteroid = solid(30, 40, 130, 80, 30);
    explosion = solid(40, 40, 255, 128, 0);
    green = solid(24, 24, 0, 255, 0);
    // The blue of 1 keeps this apart from fire's 255, 255, 0.
    yellow = solid(24, 24, 255, 255, 1);
    pink = solid(24, 24, 255, 100, 200);
    won = solid(240, 150, 0, 0, 255);
    gameover = solid(200, 150, 128, 0, 0);
}

std::vector<std::string> callsstarting(const std::string &prefix)
{
    std::vector<std::string> out;
    for (const std::string &c : platformcalls) {
        // Matches only at the start, so "midi" does not pick up "stopmidi". An entry shorter than
        // the prefix never matches.
        if (c.compare(0, prefix.size(), prefix) == 0) {
            out.push_back(c);
        }
    }
    return out;
}

// The keys stay down until the next call; an empty list releases all of them.
void holdkeys(std::initializer_list<int> scancodes)
{
    for (int i = 0; i < KEY_MAX; i++) {
        key[i] = 0;
    }
    for (int k : scancodes) {
        key[k] = 1;
    }
}

// Returns -1 outside the bitmap; otherwise compare with makecol values.
int presentedpixel(int x, int y) { return getpixel(screen, x, y); }
