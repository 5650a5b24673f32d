/* SPDX-FileCopyrightText: The Earthguard developers
 *
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

/* Allegro's keyboard from the page's key events. A key that carries a
 * Latin letter is that letter's key (KeyboardEvent.key), wherever the
 * player's layout puts it, as the desktop's keyboard drivers read the
 * layout's symbols; every other key is told apart by its place on the
 * keyboard (KeyboardEvent.code), as Allegro's scancodes are. A key is let go
 * as the key it was pressed as, whatever its label says by then. The keys it
 * knows are kept from the browser (Space and the arrows would scroll the
 * page), except with Ctrl, Alt or Meta held and for F5, F11 and F12, which
 * stay the browser's (the page's own script takes F11 and Alt+Enter for
 * fullscreen). The page's touch controls hold keys too: a key is down while
 * the keyboard or a touch holds it. */
#include <emscripten.h>
#include <emscripten/html5.h>
#include <ctype.h>
#include <string.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web.h"

struct keyname {
   const char *code;
   int scancode;
};

static const struct keyname keys[] = {
   {"KeyA", KEY_A}, {"KeyB", KEY_B}, {"KeyC", KEY_C}, {"KeyD", KEY_D}, {"KeyE", KEY_E},
   {"KeyF", KEY_F}, {"KeyG", KEY_G}, {"KeyH", KEY_H}, {"KeyI", KEY_I}, {"KeyJ", KEY_J},
   {"KeyK", KEY_K}, {"KeyL", KEY_L}, {"KeyM", KEY_M}, {"KeyN", KEY_N}, {"KeyO", KEY_O},
   {"KeyP", KEY_P}, {"KeyQ", KEY_Q}, {"KeyR", KEY_R}, {"KeyS", KEY_S}, {"KeyT", KEY_T},
   {"KeyU", KEY_U}, {"KeyV", KEY_V}, {"KeyW", KEY_W}, {"KeyX", KEY_X}, {"KeyY", KEY_Y},
   {"KeyZ", KEY_Z},
   {"Digit0", KEY_0}, {"Digit1", KEY_1}, {"Digit2", KEY_2}, {"Digit3", KEY_3}, {"Digit4", KEY_4},
   {"Digit5", KEY_5}, {"Digit6", KEY_6}, {"Digit7", KEY_7}, {"Digit8", KEY_8}, {"Digit9", KEY_9},
   {"Numpad0", KEY_0_PAD}, {"Numpad1", KEY_1_PAD}, {"Numpad2", KEY_2_PAD}, {"Numpad3", KEY_3_PAD},
   {"Numpad4", KEY_4_PAD}, {"Numpad5", KEY_5_PAD}, {"Numpad6", KEY_6_PAD}, {"Numpad7", KEY_7_PAD},
   {"Numpad8", KEY_8_PAD}, {"Numpad9", KEY_9_PAD}, {"NumpadEnter", KEY_ENTER_PAD},
   {"F1", KEY_F1}, {"F2", KEY_F2}, {"F3", KEY_F3}, {"F4", KEY_F4}, {"F5", KEY_F5},
   {"F6", KEY_F6}, {"F7", KEY_F7}, {"F8", KEY_F8}, {"F9", KEY_F9}, {"F10", KEY_F10},
   {"F11", KEY_F11}, {"F12", KEY_F12},
   {"Escape", KEY_ESC}, {"Enter", KEY_ENTER}, {"Space", KEY_SPACE}, {"Tab", KEY_TAB},
   {"Backspace", KEY_BACKSPACE}, {"Insert", KEY_INSERT}, {"Delete", KEY_DEL},
   {"Home", KEY_HOME}, {"End", KEY_END}, {"PageUp", KEY_PGUP}, {"PageDown", KEY_PGDN},
   {"ArrowLeft", KEY_LEFT}, {"ArrowRight", KEY_RIGHT}, {"ArrowUp", KEY_UP}, {"ArrowDown", KEY_DOWN},
   {"ShiftLeft", KEY_LSHIFT}, {"ShiftRight", KEY_RSHIFT},
   {"ControlLeft", KEY_LCONTROL}, {"ControlRight", KEY_RCONTROL},
   {"AltLeft", KEY_ALT}, {"AltRight", KEY_ALTGR},
   {"Minus", KEY_MINUS}, {"Equal", KEY_EQUALS}, {"BracketLeft", KEY_OPENBRACE},
   {"BracketRight", KEY_CLOSEBRACE}, {"Semicolon", KEY_COLON}, {"Quote", KEY_QUOTE},
   {"Backquote", KEY_TILDE}, {"Backslash", KEY_BACKSLASH}, {"Comma", KEY_COMMA},
   {"Period", KEY_STOP}, {"Slash", KEY_SLASH},
};

#define KEY_COUNT ((int)(sizeof keys / sizeof keys[0]))

static int scancode_of(const char *code)
{
   int i;
   for (i = 0; i < KEY_COUNT; i++) {
      if (strcmp(keys[i].code, code) == 0)
         return keys[i].scancode;
   }
   return 0;
}

/* The scancode of a key's label if it is one Latin letter, else of its
 * place. */
static int scancode_of_event(const EmscriptenKeyboardEvent *e)
{
   unsigned char c = (unsigned char)e->key[0];
   if (c < 128 && isalpha(c) && e->key[1] == 0)
      return KEY_A + (tolower(c) - 'a');
   return scancode_of(e->code);
}

/* The keys held down, by place, with the scancode each was pressed as. */
#define HELD_MAX 32

struct heldkey {
   char code[EM_HTML5_SHORT_STRING_LEN_BYTES];
   int scancode;
};

static struct heldkey held[HELD_MAX];
static int held_count;

static void hold_key(const char *code, int scancode)
{
   if (held_count == HELD_MAX)
      return;
   strncpy(held[held_count].code, code, sizeof held[held_count].code - 1);
   held[held_count].code[sizeof held[held_count].code - 1] = 0;
   held[held_count].scancode = scancode;
   held_count++;
}

/* The scancode the key at this place was pressed as, taken off the held
 * keys; 0 if it was not pressed here. */
static int let_go_of(const char *code)
{
   int i, scancode;
   for (i = 0; i < held_count; i++) {
      if (strcmp(held[i].code, code) == 0) {
         scancode = held[i].scancode;
         held[i] = held[--held_count];
         return scancode;
      }
   }
   return 0;
}

/* Whether the keyboard holds a key of this scancode. */
static int keyboard_holds(int scancode)
{
   int i;
   for (i = 0; i < held_count; i++) {
      if (held[i].scancode == scancode)
         return TRUE;
   }
   return FALSE;
}

/* How many of the touch controls hold each key. */
static unsigned char touch_holds[KEY_MAX];

void _web_touch_key(int scancode, int down)
{
   if (!keyboard_driver || scancode <= 0 || scancode >= KEY_MAX)
      return;
   if (down) {
      if (touch_holds[scancode]++ == 0 && !key[scancode])
         _handle_key_press(-1, scancode);
   }
   else if (touch_holds[scancode] > 0) {
      if (--touch_holds[scancode] == 0 && key[scancode] && !keyboard_holds(scancode))
         _handle_key_release(scancode);
   }
}

static int left_to_browser(const EmscriptenKeyboardEvent *e, int scancode)
{
   return e->ctrlKey || e->altKey || e->metaKey ||
          scancode == KEY_F5 || scancode == KEY_F11 || scancode == KEY_F12;
}

/* The character a key gives, for the key buffer: one ASCII letter or sign,
 * Enter, Esc, Tab and Backspace; 0 for the rest (the arrows, F keys). */
static int character_of(const EmscriptenKeyboardEvent *e, int scancode)
{
   switch (scancode) {
      case KEY_ENTER: case KEY_ENTER_PAD: return '\r';
      case KEY_ESC: return 27;
      case KEY_TAB: return '\t';
      case KEY_BACKSPACE: return 8;
   }
   if (e->key[0] > 0 && e->key[0] < 127 && e->key[1] == 0)
      return e->key[0];
   return 0;
}

/* A release always counts, whatever the modifiers: a key pressed before
 * Ctrl and let go with it held must not stay down. */
static EM_BOOL on_key(int type, const EmscriptenKeyboardEvent *e, void *data)
{
   int scancode;
   (void)data;
   if (type == EMSCRIPTEN_EVENT_KEYUP) {
      scancode = let_go_of(e->code);
      if (scancode == 0)
         scancode = scancode_of_event(e);
      if (scancode == 0)
         return EM_FALSE;
      if (key[scancode] && !touch_holds[scancode] && !keyboard_holds(scancode))
         _handle_key_release(scancode);
      return !left_to_browser(e, scancode);
   }
   scancode = scancode_of_event(e);
   if (scancode == 0 || left_to_browser(e, scancode))
      return EM_FALSE;
   if (!e->repeat) {
      let_go_of(e->code);
      hold_key(e->code, scancode);
      _handle_key_press(character_of(e, scancode), scancode);
   }
   return EM_TRUE;
}

void _web_release_keys(void)
{
   int i;
   held_count = 0;
   memset(touch_holds, 0, sizeof touch_holds);
   if (!keyboard_driver)
      return;
   for (i = 0; i < KEY_MAX; i++) {
      if (key[i])
         _handle_key_release(i);
   }
}

static int web_key_init(void)
{
   emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, NULL, EM_TRUE, on_key);
   emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, NULL, EM_TRUE, on_key);
   return 0;
}

static void web_key_exit(void)
{
   emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, NULL, EM_TRUE, NULL);
   emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, NULL, EM_TRUE, NULL);
}

KEYBOARD_DRIVER keyboard_web = {
   KEYBOARD_WEB,
   empty_string,
   empty_string,
   "Page keyboard",
   FALSE, /* the browser's repeats are left out */
   web_key_init,
   web_key_exit,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL
};
