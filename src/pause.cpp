// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pause.h"

#include <allegro.h>

#include <string>

#include "assets.h"
#include "game.h"
#include "keys.h"
#include "pad.h"
#include "platform.h"
#include "port.h"
#include "present.h"
#include "settings.h"
#include "world.h"

namespace {

constexpr const char *PAUSE_WORD = "PAUSED";
constexpr const char *PAUSE_HINT_END = ": play on";
constexpr int WORD_SCALE = 3;
constexpr int GLYPH = 8;  // the library's font is 8 x 8
constexpr int BORDER = 2;
constexpr int WORD_TOP = 16;
constexpr int HINT_TOP = 54;
constexpr int HINT_MARGIN = 8;

bool pausing = false;
bool enterblocked = false;

// The keys of an action that act once per press: each key's state at the
// last look.
struct presses {
    bool wasdown[KEYS_PER_ACTION];
};

presses pausepresses{};
presses fullscreenpresses{};
bool enterwasdown = false;

// Down now and not at the last look.
bool pressed(int code, bool &wasdown)
{
    bool down = keyheld(code);
    bool fresh = down && !wasdown;
    wasdown = down;
    return fresh;
}

// The library reports Pause as a switch: each press flips key[KEY_PAUSE]
// and a release is never seen. A press is any flip.
bool flipped(int code, bool &wasdown)
{
    bool down = keyheld(code);
    bool flip = down != wasdown;
    wasdown = down;
    return flip;
}

// Whether a key of the action was pressed since the last look; every key's
// state is looked at, so a press held on one key is not counted again.
bool actionpressed(keyaction a, presses &p)
{
    bool any = false;
    const binding &b = gamesettings.keys.of(a);
    for (int i = 0; i < KEYS_PER_ACTION; i++) {
        int code = b.codes[i];
        bool fresh = code == KEY_PAUSE ? flipped(code, p.wasdown[i]) : pressed(code, p.wasdown[i]);
        any = fresh || any;
    }
    return any;
}

bool altdown() { return key[KEY_ALT] || key[KEY_ALTGR]; }

// A fullscreen key (F11), or Enter pressed while Alt is down; that Enter
// stays the chord's until it is let go.
bool fullscreenpressed()
{
    bool f11 = actionpressed(keyaction::fullscreen, fullscreenpresses);
    bool enter = pressed(KEY_ENTER, enterwasdown);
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

// "P or Pause: play on", with the player's pause keys; only the first when
// both do not fit in the banner.
std::string pausehint()
{
    const binding &b = gamesettings.keys.of(keyaction::pause);
    std::string first = keylabel(b.codes[0]);
    std::string both = b.codes[1] == NO_KEY ? first : first + " or " + keylabel(b.codes[1]);
    std::string hint = both + PAUSE_HINT_END;
    if (text_length(font, hint.c_str()) > PAUSE_BOX_W - 2 * HINT_MARGIN) {
        hint = first + PAUSE_HINT_END;
    }
    return hint;
}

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
    bool toggle = actionpressed(keyaction::pause, pausepresses);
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
        if (actionheld(keyaction::quit) || padquitheld()) {
            cgame->setOver();
            break;
        }
        // As in play, F2 flips the sound on every look while it is held.
        if (actionheld(keyaction::sound)) {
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
    std::string hint = pausehint();
    textout_centre_ex(picture, font, hint.c_str(), x + PAUSE_BOX_W / 2, y + HINT_TOP, makecol(190, 215, 255), -1);
}
