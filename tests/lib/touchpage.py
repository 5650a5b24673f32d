# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The page on phones, tablets and pads, as the web tests drive it: devices
emulated over the DevTools protocol, fingers on the touch controls, where
the picture sits, screenshots, bullets on the picture, and a stand-in for
navigator.getGamepads()."""
import base64
import io
import json
import time

import numpy
from PIL import Image

from harness import pcx_image

PICTURE_W, PICTURE_H = 640, 592
TITLE_TIMEOUT = 60

# (name, CSS width, height, touch): the phone in both orientations, the
# tablet, and a laptop's window.
PHONE = ("phone", 390, 844, True)
PHONE_LANDSCAPE = ("phone landscape", 844, 390, True)
TABLET = ("tablet", 820, 1180, True)
LAPTOP = ("laptop", 1280, 800, False)
SIZES = (PHONE, PHONE_LANDSCAPE, TABLET, LAPTOP)
RATIOS = (1, 1.25, 1.5, 2)

CONTROLS = ("Start / pause", "Fire", "Drive left", "Drive right", "Aim left", "Aim right")


def emulate(page, width, height, ratio, touch, screen=None):
    """The page as on a device of this size: a phone's or tablet's with
    touch, a laptop's window without. screen: (w, h) of the whole screen."""
    screen_w, screen_h = screen or (width, height)
    page.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio,
              mobile=touch, screenWidth=screen_w, screenHeight=screen_h)
    page.send("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5 if touch else 1)


LAYOUT = "JSON.stringify(earthguardFit.layout())"


def layout(page):
    text = page.evaluate(LAYOUT)
    return json.loads(text) if text else None


def wait_for_layout(page, width, height, ratio, touch, timeout=10):
    """The layout once the page has fitted itself to this device (the
    picture's ratio, the controls shown or not), or None."""
    expression = ("(function () { const l = window.earthguardFit && earthguardFit.layout(); const r = l && l.picture;"
                  " return !!r && r.ratio === %r && document.body.classList.contains('touch') === %s"
                  " && l.viewport.w === %d && l.viewport.h === %d; })()"
                  % (ratio, "true" if touch else "false", width, height))
    if not page.wait_for(expression, timeout):
        return None
    return layout(page)


# Boxes are (left, top, right, bottom) in CSS pixels of the viewport.
BOXES = """
(function () {
  function box(e) { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; }
  const view = document.getElementById('view');
  const shown = view && !view.hidden ? view : document.getElementById('screen');
  const controls = {};
  for (const b of document.querySelectorAll('#touch button, [data-fullscreen]')) {
    const r = b.getBoundingClientRect();
    if (r.width > 0 && r.height > 0) controls[b.getAttribute('aria-label') || b.textContent] = box(b);
  }
  const sound = document.getElementById('soundcontrols');
  const others = sound && sound.getBoundingClientRect().width > 0 ? {sound: box(sound)} : {};
  return {picture: box(shown), shown: shown.id, controls: controls, others: others};
})()
"""


def boxes(page):
    return page.evaluate(BOXES)


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def inside(box, width, height, slack=0.01):
    return box[0] >= -slack and box[1] >= -slack and box[2] <= width + slack and box[3] <= height + slack


def screenshot(page):
    """The viewport as the device shows it, in device pixels."""
    data = page.send("Page.captureScreenshot", format="png")["data"]
    return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")


def centre(box):
    return ((box[0] + box[2]) / 2, (box[1] + box[3]) / 2)


class Fingers:
    """Touches on the page: each finger has an id and a place; every event
    lists the fingers down, as a touch screen reports them."""

    def __init__(self, page):
        self.page = page
        self.down = {}

    def _send(self, kind):
        points = [{"x": x, "y": y, "id": i} for i, (x, y) in self.down.items()]
        self.page.send("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def press(self, finger, control):
        """A finger put on the named control, found where it is now."""
        self.down[finger] = centre(boxes(self.page)["controls"][control])
        self._send("touchStart")

    def slide(self, finger, control):
        self.down[finger] = centre(boxes(self.page)["controls"][control])
        self._send("touchMove")

    def lift(self, finger):
        del self.down[finger]
        self._send("touchEnd")

    def lift_all(self):
        if self.down:
            self.down.clear()
            self._send("touchEnd")

    def tap(self, control, seconds=0.1):
        self.press(0, control)
        self.page.pump(seconds)
        self.lift(0)

    def hold(self, control, seconds):
        self.tap(control, seconds)


def bullets(image, top=0, bottom=PICTURE_H):
    """How many bullets are on the picture (between rows top and bottom):
    places where every opaque pixel of the bullet's sprite is as the sprite
    has it."""
    sprite = numpy.asarray(pcx_image("images/fire.pcx"), dtype=numpy.int32)
    screen = numpy.asarray(image, dtype=numpy.int32)[top:bottom]
    h, w = sprite.shape[:2]
    rows, cols = screen.shape[0] - h + 1, screen.shape[1] - w + 1
    found = numpy.ones((rows, cols), dtype=bool)
    for y in range(h):
        for x in range(w):
            colour = sprite[y, x]
            if tuple(colour) == (255, 0, 255):
                continue
            found &= numpy.all(screen[y:y + rows, x:x + cols] == colour, axis=2)
    return int(numpy.count_nonzero(found))


BARREL_LEAN = 10  # pixels: the barrel swung one way, beyond doubt


def barrel_lean(image, x, y=300, slack=6):
    """Which way the turret near x (within slack pixels; a busy machine
    shows a picture a frame or two old) points its barrel: the mean column
    of its pixels where the upright turret has none, against the turret's
    middle (positive: to the right); 0 for the upright turret. The turret is
    taken where the fewest of its pixels fall outside the upright one."""
    ship = numpy.asarray(pcx_image("images/ship.pcx"), dtype=numpy.int32)
    upright = numpy.any(ship != (255, 0, 255), axis=2)
    h, w = upright.shape
    screen = numpy.asarray(image, dtype=numpy.int32)
    background = numpy.asarray(pcx_image("images/background.pcx"), dtype=numpy.int32)
    best = None
    for left in range(max(0, x - slack), min(screen.shape[1] - w, x + slack) + 1):
        turret = numpy.any(screen[y:y + h, left:left + w] != background[y:y + h, left:left + w], axis=2)
        columns = numpy.nonzero(turret & ~upright)[1]
        if best is None or len(columns) < len(best):
            best = columns
    return float(best.mean() - (w - 1) / 2) if len(best) else 0.0


SHOWN = "!!window.earthguardFit && !!document.getElementById('screen') && !document.getElementById('screen').hidden"


def navigate(page, url, timeout=TITLE_TIMEOUT):
    """Opens the page and waits until it shows the game's canvas; whether
    it does."""
    page.send("Page.navigate", url=url)
    return bool(page.wait_for(SHOWN, timeout))


def wait_for_picture(page, test, timeout, interval=0.05):
    """Polls the canvas until test(image) holds; the last image, and whether
    it held."""
    end = time.monotonic() + timeout
    while True:
        image = page.canvas_image()
        if test(image):
            return image, True
        if time.monotonic() > end:
            return image, False
        page.pump(interval)


# A stand-in for the Gamepad API, put in the page before its scripts:
# window.fakePad(index, {...}) plugs in or changes a pad, fakePad(index,
# null) pulls it out. A pad in the standard layout has 4 axes and 17
# buttons unless told otherwise.
GAMEPADS = """
(function () {
  const slots = [null, null, null, null];
  function button(v) { return {pressed: v > 0.5, touched: v > 0, value: v}; }
  window.fakePad = function (index, state) {
    if (!state) { if (slots[index]) slots[index].connected = false; slots[index] = null; return; }
    const standard = state.mapping !== '';
    const axes = state.axes || (standard ? [0, 0, 0, 0] : [0, 0]);
    const buttons = (state.buttons || new Array(standard ? 17 : 4).fill(0)).map(button);
    slots[index] = {id: state.id || 'Stand-in pad', index: index, connected: true,
                    mapping: standard ? 'standard' : '', axes: axes, buttons: buttons,
                    timestamp: performance.now()};
  };
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    configurable: true,
    value: function () { return slots.slice(); },
  });
})();
"""

# The standard layout's buttons.
PAD_A, PAD_LB, PAD_RB, PAD_RT, PAD_BACK, PAD_START = 0, 4, 5, 7, 8, 9
PAD_DPAD_LEFT, PAD_DPAD_RIGHT = 14, 15


def pad(page, index=0, axes=None, pressed=(), mapping="standard", buttons=17):
    """Plugs in (or changes) pad `index` with these axes and buttons down."""
    values = [1 if b in pressed else 0 for b in range(buttons)]
    state = {"mapping": mapping, "buttons": values}
    if axes is not None:
        state["axes"] = list(axes)
    page.evaluate("fakePad(%d, %s)" % (index, json.dumps(state)))


def unplug(page, index=0):
    page.evaluate("fakePad(%d, null)" % index)
