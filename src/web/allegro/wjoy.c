/* SPDX-FileCopyrightText: The Earthguard developers
 *
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

/* Allegro's joysticks from the page's Gamepad API. A pad in the browser's
 * "standard" layout is given four sticks and its buttons in the standard
 * order (A B X Y, LB RB, LT RT, Back Start, the stick clicks, the d-pad,
 * the guide button):
 *
 *   stick 0  left stick (axes 0 and 1)
 *   stick 1  right stick (axes 2 and 3)
 *   stick 2  d-pad, from its four buttons
 *   stick 3  the triggers, resting at -128 as the joydev driver reads them
 *
 * Any other pad is given its axes two to a stick, in order, and its buttons
 * as they are. The pads are the connected ones of navigator.getGamepads(),
 * in order, looked up anew at every poll: a pad pulled out reads as let go,
 * and one of another shape in its place (pulled out and another plugged in
 * between two of the game's looks) is shaped anew. */
#include <emscripten.h>
#include <string.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web.h"

#define TRAVEL 128
/* Like joydev's driver, a quarter of the travel sets the digital flags. */
#define DIGITAL_AT (TRAVEL / 4)

#define STANDARD_STICKS 4
#define STICK_LEFT 0
#define STICK_RIGHT 1
#define STICK_DPAD 2
#define STICK_TRIGGERS 3

/* Buttons of the standard layout. */
#define BUTTON_LT 6
#define BUTTON_RT 7
#define BUTTON_DPAD_UP 12
#define BUTTON_DPAD_DOWN 13
#define BUTTON_DPAD_LEFT 14
#define BUTTON_DPAD_RIGHT 15

/* What the page tells of one pad: whether it is in the standard layout,
 * how many axes and buttons it has, each axis from -TRAVEL to TRAVEL, each
 * button's value from 0 to TRAVEL (a trigger's pull) and whether the
 * browser counts it as pressed. */
#define REPORT_AXES (MAX_JOYSTICK_STICKS * 2)

struct padreport {
   int standard;
   int axes;
   int buttons;
   int axis[REPORT_AXES];
   int value[MAX_JOYSTICK_BUTTONS];
   int down[MAX_JOYSTICK_BUTTONS];
};

static const char *const standard_buttons[] = {
   "A", "B", "X", "Y", "LB", "RB", "LT", "RT", "Back", "Start", "LS", "RS",
   "Up", "Down", "Left", "Right", "Guide"
};

#define STANDARD_BUTTON_NAMES ((int)(sizeof standard_buttons / sizeof standard_buttons[0]))

EM_JS(int, pads_connected, (void), {
   var pads = navigator.getGamepads ? navigator.getGamepads() : [];
   var n = 0;
   for (var i = 0; i < pads.length; i++) {
      if (pads[i] && pads[i].connected)
         n++;
   }
   return n;
});

/* Fills a padreport (the struct's layout: int fields in order) for the
 * n-th connected pad; 0 if there is none. */
EM_JS(int, read_pad, (int n, struct padreport *report, int max_axes, int max_buttons, int travel), {
   function clamp(v, low) { return Math.max(low, Math.min(1, v || 0)); }
   var pads = navigator.getGamepads ? navigator.getGamepads() : [];
   var pad = null;
   for (var i = 0, seen = 0; i < pads.length; i++) {
      if (pads[i] && pads[i].connected && seen++ == n) {
         pad = pads[i];
         break;
      }
   }
   if (!pad)
      return 0;
   var at = report >> 2;
   var axes = Math.min(pad.axes.length, max_axes);
   var buttons = Math.min(pad.buttons.length, max_buttons);
   HEAP32[at] = pad.mapping === 'standard' ? 1 : 0;
   HEAP32[at + 1] = axes;
   HEAP32[at + 2] = buttons;
   for (var a = 0; a < axes; a++)
      HEAP32[at + 3 + a] = Math.round(clamp(pad.axes[a], -1) * travel);
   for (var b = 0; b < buttons; b++) {
      /* Early browsers gave each button as a number. */
      var button = pad.buttons[b];
      var value = typeof button === 'number' ? button : button.value;
      var down = typeof button === 'number' ? button > 0.5 : button.pressed;
      HEAP32[at + 3 + max_axes + b] = Math.round(clamp(value, 0) * travel);
      HEAP32[at + 3 + max_axes + max_buttons + b] = down ? 1 : 0;
   }
   return 1;
});

static void set_axis(JOYSTICK_AXIS_INFO *axis, int pos)
{
   axis->pos = pos;
   axis->d1 = pos < -DIGITAL_AT;
   axis->d2 = pos > DIGITAL_AT;
}

static int pressed(const struct padreport *r, int b)
{
   return b < r->buttons && r->down[b];
}

/* A direction from a pair of buttons: -TRAVEL, 0 or TRAVEL. */
static int between(const struct padreport *r, int minus, int plus)
{
   return (pressed(r, plus) ? TRAVEL : 0) - (pressed(r, minus) ? TRAVEL : 0);
}

static int trigger(const struct padreport *r, int b)
{
   return (b < r->buttons ? r->value[b] : 0) * 2 - TRAVEL;
}

static void name_stick(JOYSTICK_STICK_INFO *stick, const char *name, int flags, int axes)
{
   int a;
   stick->name = name;
   stick->flags = flags;
   stick->num_axis = axes;
   for (a = 0; a < axes; a++)
      stick->axis[a].name = a == 0 ? "X" : "Y";
}

/* The layout, axes and buttons each pad was shaped for. */
static struct {
   int standard, axes, buttons;
} shaped[MAX_JOYSTICKS];

/* The shape of a pad from a report: sticks, axes, buttons. */
static void shape_pad(JOYSTICK_INFO *j, const struct padreport *r)
{
   const int analogue = JOYFLAG_ANALOGUE | JOYFLAG_SIGNED;
   int s, b;
   memset(j, 0, sizeof *j);
   j->flags = JOYFLAG_ANALOGUE | JOYFLAG_DIGITAL | JOYFLAG_SIGNED;
   if (r->standard) {
      j->num_sticks = STANDARD_STICKS;
      name_stick(&j->stick[STICK_LEFT], "Left stick", analogue, 2);
      name_stick(&j->stick[STICK_RIGHT], "Right stick", analogue, 2);
      name_stick(&j->stick[STICK_DPAD], "D-pad", JOYFLAG_DIGITAL | JOYFLAG_SIGNED, 2);
      name_stick(&j->stick[STICK_TRIGGERS], "Triggers", analogue, 2);
      j->stick[STICK_TRIGGERS].axis[0].name = "LT";
      j->stick[STICK_TRIGGERS].axis[1].name = "RT";
   }
   else {
      j->num_sticks = (r->axes + 1) / 2;
      for (s = 0; s < j->num_sticks; s++)
         name_stick(&j->stick[s], "Stick", analogue, r->axes - 2 * s >= 2 ? 2 : 1);
   }
   j->num_buttons = r->buttons;
   shaped[j - joy].standard = r->standard;
   shaped[j - joy].axes = r->axes;
   shaped[j - joy].buttons = r->buttons;
   for (b = 0; b < r->buttons; b++)
      j->button[b].name = r->standard && b < STANDARD_BUTTON_NAMES ? standard_buttons[b] : "Button";
}

/* One report into the pad's sticks and buttons; a missing pad reads as
 * let go. */
static void fill_pad(JOYSTICK_INFO *j, const struct padreport *r, int present)
{
   int s, a, b;
   if (!present) {
      for (s = 0; s < j->num_sticks; s++) {
         for (a = 0; a < j->stick[s].num_axis; a++)
            set_axis(&j->stick[s].axis[a], s == STICK_TRIGGERS && j->num_sticks == STANDARD_STICKS ? -TRAVEL : 0);
      }
      for (b = 0; b < j->num_buttons; b++)
         j->button[b].b = FALSE;
      return;
   }
   if (j->num_sticks == STANDARD_STICKS && r->standard) {
      set_axis(&j->stick[STICK_LEFT].axis[0], r->axes > 0 ? r->axis[0] : 0);
      set_axis(&j->stick[STICK_LEFT].axis[1], r->axes > 1 ? r->axis[1] : 0);
      set_axis(&j->stick[STICK_RIGHT].axis[0], r->axes > 2 ? r->axis[2] : 0);
      set_axis(&j->stick[STICK_RIGHT].axis[1], r->axes > 3 ? r->axis[3] : 0);
      set_axis(&j->stick[STICK_DPAD].axis[0], between(r, BUTTON_DPAD_LEFT, BUTTON_DPAD_RIGHT));
      set_axis(&j->stick[STICK_DPAD].axis[1], between(r, BUTTON_DPAD_UP, BUTTON_DPAD_DOWN));
      set_axis(&j->stick[STICK_TRIGGERS].axis[0], trigger(r, BUTTON_LT));
      set_axis(&j->stick[STICK_TRIGGERS].axis[1], trigger(r, BUTTON_RT));
   }
   else {
      for (s = 0; s < j->num_sticks; s++) {
         for (a = 0; a < j->stick[s].num_axis; a++) {
            int i = 2 * s + a;
            set_axis(&j->stick[s].axis[a], i < r->axes ? r->axis[i] : 0);
         }
      }
   }
   for (b = 0; b < j->num_buttons; b++)
      j->button[b].b = pressed(r, b);
}

static int web_joy_poll(void)
{
   struct padreport r;
   int n;
   for (n = 0; n < num_joysticks; n++) {
      int present = read_pad(n, &r, REPORT_AXES, MAX_JOYSTICK_BUTTONS, TRAVEL);
      if (present && (r.standard != shaped[n].standard || r.axes != shaped[n].axes || r.buttons != shaped[n].buttons))
         shape_pad(&joy[n], &r);
      fill_pad(&joy[n], &r, present);
   }
   return 0;
}

/* The pads connected now; none is no joystick driver. */
static int web_joy_init(void)
{
   struct padreport r;
   int n, count = pads_connected();
   if (count > MAX_JOYSTICKS)
      count = MAX_JOYSTICKS;
   num_joysticks = 0;
   for (n = 0; n < count; n++) {
      if (!read_pad(n, &r, REPORT_AXES, MAX_JOYSTICK_BUTTONS, TRAVEL))
         break;
      shape_pad(&joy[n], &r);
      fill_pad(&joy[n], &r, TRUE);
      num_joysticks++;
   }
   return num_joysticks > 0 ? 0 : -1;
}

static void web_joy_exit(void)
{
   num_joysticks = 0;
}

int _web_pads_connected(void)
{
   return pads_connected();
}

JOYSTICK_DRIVER joystick_web = {
   JOYSTICK_WEB,
   empty_string,
   empty_string,
   "Gamepad API",
   web_joy_init,
   web_joy_exit,
   web_joy_poll,
   NULL, NULL, /* nothing to save or load: the browser calibrates */
   NULL, NULL
};
