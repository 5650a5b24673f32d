// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The page around the canvas: the page itself scales the canvas to the
// browser window and keeps its pixels sharp, so the game's screen stays at
// 1x; fullscreen is the page's (src/web/page/fit.js). The settings file
// lives in the page's file system, and its text in the browser's local
// storage, where it outlives the page.
#include <allegro.h>
#include <emscripten.h>
#include <string>

#include "picture.h"
#include "port.h"

namespace {

constexpr const char *SETTINGS_FOLDER = "/settings";
constexpr const char *SETTINGS_FILE = "earthguard.cfg";

} // namespace

// The file starts as the text local storage keeps under its name; each time
// the game writes it (through a temporary file and a rename onto it), the
// new text goes to local storage. Storage the browser refuses (a private
// window, a full disk) leaves the defaults and keeps nothing, as a home
// that cannot be written does.
EM_JS(void, keepsettingsinstorage, (const char *folder, const char *file), {
    var name = UTF8ToString(file);
    var path = UTF8ToString(folder) + '/' + name;
    FS.mkdirTree(UTF8ToString(folder));
    try {
        var text = window.localStorage.getItem(name);
        if (text !== null)
            FS.writeFile(path, text);
    } catch (e) {
    }
    var rename = FS.rename;
    FS.rename = function(from, to) {
        rename(from, to);
        if (to !== path)
            return;
        try {
            window.localStorage.setItem(name, FS.readFile(path, {encoding: 'utf8'}));
        } catch (e) {
        }
        if (Module.onSettingsKept)
            Module.onSettingsKept();
    };
});

// The page's title names the game; a tab has no other identity.
void namewindow() {}

void desktoproom(int &w, int &h)
{
    w = WINDOW_W;
    h = WINDOW_H;
}

// The page takes F11 and Alt+Enter itself; a fullscreen key of the
// player's own comes here, and the page puts the game's area on the whole
// screen or takes it off (the browser refuses it without a key just
// pressed). The game's screen stays as it is.
bool framefullscreen(bool on)
{
    if (on) {
        EM_ASM({
            if (window.earthguardFit)
                earthguardFit.toggleFullscreen();
        });
    }
    return false;
}

void markfullscreen(bool) {}

void keepwindowplace() {}

void restorewindowplace() {}

bool presentscaled(BITMAP *, int, int, int) { return false; }

void showpicturenow() {}

std::string settingsfolder()
{
    static bool kept = false;
    if (!kept) {
        keepsettingsinstorage(SETTINGS_FOLDER, SETTINGS_FILE);
        kept = true;
    }
    return SETTINGS_FOLDER;
}
