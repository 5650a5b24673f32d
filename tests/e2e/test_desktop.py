# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The game on a desktop: the window's identity, the window manager's close
request, the hold while another window has the focus, and the sound stream
at a PulseAudio server."""

import glob
import os
import re
import tempfile
import time
import unittest


from harness import (Display, Game, OtherWindow, PulseRecording, PulseServer, differing_pixels, game_window,
                     leave_title, pcx_image, request_close, silent_alsa_env, wait_until, window_property,
                     window_viewable)
from listening import BANNER_PAUSE, sound_silence_sound

PACKAGING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging")
# The sound buffer the game asks for, 5 fragments of 512 frames at 44.1 kHz;
# the library's default is twice as long.
MAX_STREAM_BUFFER_MS = 5 * 512 * 1000.0 / 44100 + 0.5


def startup_wm_class():
    entries = glob.glob(os.path.join(PACKAGING, "*.desktop.in"))
    assert len(entries) == 1, entries
    with open(entries[0]) as f:
        found = re.search(r"^StartupWMClass=(.*)$", f.read(), re.M)
    assert found, "the desktop entry names no StartupWMClass"
    return found.group(1).strip()


def quoted(text):
    return re.findall(r'"([^"]*)"', text)


class GameOnDesktop(unittest.TestCase):
    """A private X server and the game on it, with sound sent nowhere unless
    a test brings a PulseAudio server."""

    def start(self, sound_env=None):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.display = Display()
        self.addCleanup(self.display.close)
        env = self.display.env(**silent_alsa_env(self.tmp.name))
        if sound_env is not None:
            env = sound_env(self.tmp.name, self.display.env())
        self.game = Game(env)
        self.addCleanup(self.game.kill)
        self.window = game_window(self.display)
        self.assertIsNotNone(self.window, "no window of class Earthguard: " + self.game.text())

    def start_with_pulse(self):
        """start(), with the game's sound through a private PulseAudio server."""
        def through_pulse(folder, env):
            self.pulse = PulseServer(folder)
            self.addCleanup(self.pulse.close)
            return self.pulse.env(env)

        self.start(through_pulse)

    def wait_for_title(self):
        title = pcx_image("images/instructions.pcx")
        self.assertTrue(wait_until(lambda: differing_pixels(self.display.screenshot(), title) == 0, 20),
                        "the title screen never came up")

    def leave_title(self):
        """Enter, then the "Level 1" banner's pause: afterwards play runs."""
        self.wait_for_title()
        self.assertTrue(leave_title(self.display), "Enter did not leave the title screen")
        background = pcx_image("images/background.pcx")
        self.assertTrue(wait_until(lambda: differing_pixels(self.display.screenshot(), background) < 200000, 10),
                        "no banner over the background after the title")
        time.sleep(BANNER_PAUSE + 0.5)

    def assert_quits(self, within):
        started = time.monotonic()
        self.assertEqual(self.game.wait(timeout=within + 5), 0, self.game.text())
        return time.monotonic() - started


class WindowIdentity(GameOnDesktop):
    def test_class_is_the_desktop_entrys_and_title_and_icon_are_set(self):
        self.start()
        self.wait_for_title()
        self.assertEqual(quoted(window_property(self.display, self.window, "WM_CLASS")),
                         ["earthguard", startup_wm_class()])
        self.assertEqual(quoted(window_property(self.display, self.window, "WM_NAME")), ["Earthguard"])
        self.assertIn("bitmap id # to use for icon", window_property(self.display, self.window, "WM_HINTS"))


class CloseRequest(GameOnDesktop):
    """The window manager's close request quits as Esc does: status 0."""

    def test_on_the_title_screen(self):
        self.start()
        self.wait_for_title()
        request_close(self.display, self.window)
        self.assert_quits(within=2)

    def test_in_play(self):
        self.start()
        self.leave_title()
        request_close(self.display, self.window)
        self.assert_quits(within=2)

    def test_during_the_level_banner_pause_ends_it_at_once(self):
        self.start()
        self.wait_for_title()
        self.display.hold("Return", 0.1)
        time.sleep(0.2)
        request_close(self.display, self.window)
        # The window goes when the library shuts down; the process's own exit
        # comes later by however long the runtime takes to end (under the
        # sanitizers its leak scan, slow on a busy machine).
        started = time.monotonic()
        self.assertTrue(wait_until(lambda: not window_viewable(self.display, self.window), 2),
                        "the window stayed after the close request")
        took = time.monotonic() - started
        self.assertLess(took, BANNER_PAUSE - 0.5, "the pause ran on after the close request")
        self.assert_quits(within=2)


class AwayFromTheWindow(GameOnDesktop):
    """In play, while another window has the focus, nothing moves and the
    music stops; with the focus back both go on."""

    AWAY = 4.0
    # The hold begins once the library's event thread has seen the focus go,
    # which on a loaded machine took up to 0.7 s; a stretch of silence this
    # much shorter than the time away still rules out any rest in the music.
    HOLD_LAG = 1.5

    def test_play_holds_still_and_silent_and_then_goes_on(self):
        self.start_with_pulse()
        self.leave_title()
        other = OtherWindow(self.display)
        self.addCleanup(other.close)
        recording = PulseRecording(self.pulse)
        self.addCleanup(recording.stop)
        time.sleep(1.0)

        other.focus()
        time.sleep(0.3)
        first = self.display.screenshot()
        time.sleep(self.AWAY - 0.3)
        second = self.display.screenshot()
        self.assertEqual(differing_pixels(first, second), 0, "the world moved while the window was away")

        self.display.xdotool("windowfocus", str(self.window))
        self.assertTrue(wait_until(lambda: differing_pixels(self.display.screenshot(), second) > 0, 3),
                        "the world did not move again with the focus back")
        time.sleep(2.0)
        # The server's monitor is not in step with the clock: the music is
        # looked for as a stretch of silence about as long as the time away
        # between stretches of sound.
        self.assertTrue(sound_silence_sound(recording.stop(), self.AWAY - self.HOLD_LAG),
                        "the music did not stop while away and come back after")
        request_close(self.display, self.window)
        self.assert_quits(within=2)


class SoundServerStream(GameOnDesktop):
    def test_the_server_holds_no_more_of_the_games_stream_than_its_buffer(self):
        self.start_with_pulse()
        self.wait_for_title()

        def game_streams():
            return [s for s in self.pulse.sink_inputs() if s["binary"] == "earthguard"]

        self.assertTrue(wait_until(game_streams, 10), "the game's stream never reached the server")
        # The library opens the device more than once while it starts.
        time.sleep(1.0)
        buffered = []
        for _ in range(10):
            # The sound watch may be opening the stream again just then (a
            # busy machine can hold the mixer long enough for it to): an
            # idle null sink can hold back the first write for a second, and
            # the new stream is corked until the library starts it.
            streams = wait_until(lambda: [s for s in game_streams() if not s["corked"]], 5)
            self.assertTrue(streams, "the game's stream stayed corked: %s" % game_streams())
            self.assertEqual(len(streams), 1, streams)
            buffered.append(streams[0]["buffer_us"] / 1000.0)
            time.sleep(0.2)
        self.assertLessEqual(max(buffered), MAX_STREAM_BUFFER_MS, buffered)
        request_close(self.display, self.window)
        self.assert_quits(within=2)


if __name__ == "__main__":
    unittest.main()
