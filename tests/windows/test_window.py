# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The game's window under wine as a desktop treats it: in play, while
another window has the focus, the world holds still and the music stops,
and both go on once the focus comes back, with no click; a second copy
started while one runs brings the first to the front and ends."""
import os
import subprocess
import time
import unittest

import winehelper
from winehelper import Display, harness, wait_until

from listening import sound_silence_sound

TITLE_TIMEOUT = 90
EXIT_TIMEOUT = 15
AWAY = 4.0
# The hold begins once the library's window thread has seen the focus go;
# a stretch of silence this much shorter than the time away still rules out
# any rest in the music.
HOLD_LAG = 1.5
BANNER_AND_PAUSE = 3.5


class GameWindow(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        winehelper.prepare_prefix()

    def setUp(self):
        self.display = Display()
        self.addCleanup(self.display.close)

    def start(self, pulse=None):
        game = winehelper.WineProgram("earthguard.exe", display=self.display, pulse=pulse)
        self.addCleanup(game.kill)
        window = winehelper.find_window(self.display, "earthguard", timeout=TITLE_TIMEOUT)
        self.assertIsNotNone(window, "no game window: " + game.text())
        self.wid, self.x, self.y = window
        title = harness.pcx_image("images/instructions.pcx")
        self.assertTrue(wait_until(lambda: harness.differing_pixels(self.shot(), title) == 0, TITLE_TIMEOUT, 0.2),
                        "no title screen: " + game.text())
        self.display.xdotool("windowfocus", "--sync", self.wid)
        return game

    def shot(self):
        return winehelper.screenshot_at(self.display, self.x, self.y)

    def still_for_a_second(self):
        """Whether the picture stays the same for a whole second: a game in
        play moves within that, even when a busy machine lets it draw only
        now and then, so two screenshots alike are not yet a held world."""
        before = self.shot()
        time.sleep(1.0)
        return harness.differing_pixels(before, self.shot()) == 0

    def focused(self):
        return subprocess.run(["xdotool", "getwindowfocus"], env=self.display.env(), capture_output=True,
                              text=True).stdout.strip()

    def give_focus_back(self):
        """The focus back on the game's window, as a window manager gives it:
        the X focus and WM_TAKE_FOCUS (wine takes the focus on that message
        alone), and no click."""
        self.display.xdotool("windowfocus", "--sync", self.wid)
        harness.offer_focus(self.display, int(self.wid))

    def play_then_look_away(self, game):
        """Into play, then the focus on another window, and the world held."""
        self.display.hold("Return", 0.2)
        time.sleep(BANNER_AND_PAUSE)
        other = harness.OtherWindow(self.display)
        self.addCleanup(other.close)
        other.focus()
        time.sleep(0.5)
        first = self.shot()
        time.sleep(1.0)
        held = self.shot()
        self.assertEqual(harness.differing_pixels(first, held), 0, "the world moved while the window was away")
        return other, held

    def stacked_bottom_to_top(self):
        out = subprocess.run(["xwininfo", "-root", "-children"], env=self.display.env(), capture_output=True,
                             text=True).stdout
        return [int(line.split()[0], 16) for line in out.splitlines() if line.strip().startswith("0x")]

    def quit(self, game):
        self.display.xdotool("windowfocus", "--sync", self.wid)
        self.display.hold("Escape", 0.2)
        self.assertEqual(game.wait(EXIT_TIMEOUT), 0, game.text())


class AwayFromTheWindow(GameWindow):

    def test_play_holds_still_and_silent_and_then_goes_on(self):
        pulse = winehelper.Pulse()
        self.addCleanup(pulse.close)
        game = self.start(pulse)
        self.display.hold("Return", 0.2)
        time.sleep(BANNER_AND_PAUSE)
        other = harness.OtherWindow(self.display)
        self.addCleanup(other.close)
        pulse.record(os.path.join(pulse.dir, "away.raw"))
        time.sleep(1.0)

        other.focus()
        time.sleep(0.5)
        first = self.shot()
        time.sleep(AWAY - 0.5)
        second = self.shot()
        self.assertEqual(harness.differing_pixels(first, second), 0, "the world moved while the window was away")

        self.give_focus_back()
        self.assertTrue(wait_until(lambda: harness.differing_pixels(self.shot(), second) > 0, 5),
                        "the world did not move again with the focus back")
        time.sleep(2.0)
        self.assertTrue(sound_silence_sound(pulse.stop_recording(), AWAY - HOLD_LAG),
                        "the music did not stop while away and come back after")
        self.quit(game)


class AwayInWineDesktop(GameWindow):
    """The same in wine's own virtual desktop, where the other window is a
    Windows program of that desktop (Notepad)."""

    DESKTOP = ["explorer", "/desktop=earthguard,1024x768"]
    # A point of the game window's title bar, right of where Notepad opens.
    CAPTION_RIGHT = 570
    CAPTION_ABOVE = 10

    def test_play_holds_still_and_silent_and_then_goes_on(self):
        pulse = winehelper.Pulse()
        self.addCleanup(pulse.close)
        game = winehelper.WineProgram("earthguard.exe", display=self.display, pulse=pulse, wine_args=self.DESKTOP)
        self.addCleanup(game.kill)
        title = harness.pcx_image("images/instructions.pcx")
        found = winehelper.find_on_screen(self.display, title, TITLE_TIMEOUT)
        self.assertIsNotNone(found, "no title screen in the desktop: " + game.text())
        self.x, self.y = found
        desktop = subprocess.run(["xdotool", "search", "--name", "Wine desktop"], env=self.display.env(),
                                 capture_output=True, text=True).stdout.split()
        self.assertTrue(desktop, "no wine desktop window")
        self.display.xdotool("windowfocus", "--sync", desktop[0])
        self.display.hold("Return", 0.2)
        time.sleep(BANNER_AND_PAUSE)
        pulse.record(os.path.join(pulse.dir, "away.raw"))
        time.sleep(1.0)

        notepad = winehelper.WineProgram("notepad.exe", display=self.display, folder="windows",
                                         wine_args=self.DESKTOP)
        self.addCleanup(notepad.kill)
        self.assertTrue(wait_until(self.still_for_a_second, 10, 0.2),
                        "the world did not hold with Notepad in front")
        first = self.shot()
        time.sleep(AWAY - 0.5)
        self.assertEqual(harness.differing_pixels(first, self.shot()), 0, "the world moved while away")

        # Back to the game as a player in that desktop goes back: a click on
        # its title bar, the part of it Notepad leaves uncovered. Nothing
        # else: the game goes on by itself.
        self.display.xdotool("mousemove", str(self.x + self.CAPTION_RIGHT), str(self.y - self.CAPTION_ABOVE), "click", "1")
        self.assertTrue(wait_until(lambda: harness.differing_pixels(self.shot(), self.shot()) > 0, 5),
                        "the world did not move again with the game's window in front")
        time.sleep(1.0)
        self.assertTrue(sound_silence_sound(pulse.stop_recording(), AWAY - HOLD_LAG),
                        "the music did not stop while away and come back after")
        # The desktop stays while any of its programs runs.
        subprocess.run(["wine", "taskkill", "/im", "notepad.exe", "/f"], env=notepad.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        notepad.wait(EXIT_TIMEOUT)
        self.display.xdotool("windowfocus", "--sync", desktop[0])
        self.display.hold("Escape", 0.2)
        self.assertEqual(game.wait(EXIT_TIMEOUT), 0, game.text())


class SecondCopy(GameWindow):

    def test_brings_the_first_to_the_front_and_ends(self):
        first = self.start()
        other, held = self.play_then_look_away(first)
        second = winehelper.WineProgram("earthguard.exe", display=self.display)
        self.addCleanup(second.kill)
        self.assertEqual(second.wait(TITLE_TIMEOUT), 0, second.text())
        self.assertTrue(first.running(), "the first copy ended")
        windows = [w for w in winehelper.visible_windows(self.display, "earthguard") if (w[3], w[4]) == harness.WINDOW]
        self.assertEqual(len(windows), 1, windows)
        # In front of the window that had the focus, and active again: its
        # world moves on.
        order = self.stacked_bottom_to_top()
        self.assertGreater(order.index(int(self.wid)), order.index(other.window), "the game is still behind xclock")
        moved = lambda: harness.differing_pixels(self.shot(), held) > 0  # noqa: E731
        if not wait_until(moved, 5):
            # What the desktop showed, for the next look at a failure: where
            # the X focus was, and whether the world moved later or never.
            focus = self.focused()
            later = wait_until(moved, 20)
            self.fail("the first copy did not become the active window again within 5 s (X focus on %s, the "
                      "game's window %s; %s)" % (focus, self.wid, "it moved later" if later else "it never moved"))
        self.quit(first)


if __name__ == "__main__":
    unittest.main()
