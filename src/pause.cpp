// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pause.h"

#include <allegro.h>

#include "assets.h"
#include "game.h"
#include "pad.h"
#include "platform.h"
#include "port.h"
#include "present.h"
#include "settings.h"
#include "world.h"

namespace {

constexpr const char *PAUSE_WORD = "PAUSED";
constexpr const char *PAUSE_HINT = "P or Pause: play on";
constexpr int WORD_SCALE = 3;
constexpr int GLYPH = 8;  // the library's font is 8 x 8
constexpr int BORDER = 2;
constexpr int WORD_TOP = 16;
constexpr int HINT_TOP = 54;

bool pausing = false;
bool enterblocked = false;

// A key that acts once per press: down now and not at the last look.
struct presskey {
    int code;
    bool wasdown;
};

presskey pausekey = {KEY_P, false};
presskey breakkey = {KEY_PAUSE, false};
presskey fullscreenkey = {KEY_F11, false};
presskey enterkey = {KEY_ENTER, false};

bool pressed(presskey &k)
{
    bool down = key[k.code] != 0;
    bool fresh = down && !k.wasdown;
    k.wasdown = down;
    return fresh;
}

// The library reports Pause as a switch: each press flips key[KEY_PAUSE]
// and a release is never seen. A press is any flip.
bool flipped(presskey &k)
{
    bool down = key[k.code] != 0;
    bool flip = down != k.wasdown;
    k.wasdown = down;
    return flip;
}

bool altdown() { return key[KEY_ALT] || key[KEY_ALTGR]; }

// F11, or Enter pressed while Alt is down; that Enter stays the chord's
// until it is let go.
bool fullscreenpressed()
{
    bool f11 = pressed(fullscreenkey);
    bool enter = pressed(enterkey);
    if (!key[KEY_ENTER]) {
        enterblocked = false;
    }
    if (enter && altdown()) {
        enterblocked = true;
        return true;
    }
    return f11;
}

void showheld()
{
    BITMAP *held = create_bitmap(buffer->w, buffer->h);
    if (held == NULL) {
        putonscreen(buffer);
        return;
    }
    blit(buffer, held, 0, 0, 0, 0, buffer->w, buffer->h);
    drawpausebanner(held);
    putonscreen(held);
    destroy_bitmap(held);
}

bool holding() { return !show && (pausing || windowaway()); }

} // namespace

void togglepause()
{
    if (!show) {
        pausing = !pausing;
    }
}

bool pausedbyplayer() { return pausing; }

bool enterforfullscreen() { return enterblocked; }

void readholdkeys()
{
    bool toggle = pressed(pausekey);
    toggle = flipped(breakkey) || toggle;
    toggle = padpausepressed() || toggle;
    if (toggle) {
        togglepause();
    }
    if (fullscreenpressed()) {
        togglefullscreen();
    }
}

void holdplay()
{
    if (!holding()) {
        return;
    }
    midi_pause();
    restsound(true);
    showheld();
    while (holding() && !closerequested()) {
        waitamoment();
        // The pad is read here too, so its Start ends the pause and Back
        // held quits, as P and Esc do.
        readpad();
        if (key[KEY_ESC] || padquitheld()) {
            cgame->setOver();
            break;
        }
        // As in play, F2 flips the sound on every look while it is held.
        if (key[KEY_F2]) {
            soundon = !soundon;
        }
        bool full = gamesettings.fullscreen;
        readholdkeys();
        if (full != gamesettings.fullscreen) {
            showheld();
        }
    }
    pausing = false;
    restsound(false);
    midi_resume();
}

void drawpausebanner(BITMAP *picture)
{
    const int x = PAUSE_BOX_X;
    const int y = PAUSE_BOX_Y;
    rectfill(picture, x, y, x + PAUSE_BOX_W - 1, y + PAUSE_BOX_H - 1, makecol(120, 200, 255));
    rectfill(picture, x + BORDER, y + BORDER, x + PAUSE_BOX_W - 1 - BORDER, y + PAUSE_BOX_H - 1 - BORDER,
             makecol(10, 16, 40));
    const int wordw = text_length(font, PAUSE_WORD);
    BITMAP *word = create_bitmap(wordw, GLYPH);
    if (word != NULL) {
        clear_to_color(word, bitmap_mask_color(word));
        textout_ex(word, font, PAUSE_WORD, 0, 0, makecol(255, 255, 255), -1);
        masked_stretch_blit(word, picture, 0, 0, wordw, GLYPH, x + (PAUSE_BOX_W - wordw * WORD_SCALE) / 2,
                            y + WORD_TOP, wordw * WORD_SCALE, GLYPH * WORD_SCALE);
        destroy_bitmap(word);
    }
    textout_centre_ex(picture, font, PAUSE_HINT, x + PAUSE_BOX_W / 2, y + HINT_TOP, makecol(190, 215, 255), -1);
}
