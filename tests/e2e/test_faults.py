# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The desktop's faults met by the real game: the ending signals, a logout,
the X server going away, and where the error lines go. Each kind runs a few
trials at random moments of the title, the banner and play;
bench/measure-faults.py runs many more and counts them."""

import os
import signal
import subprocess
import unittest

from harness import BUILD_DIR
from desktopfaults import (LIBRARY_SIGNAL_LINE, LOST_DISPLAY_LINE, MOMENTS, RETURN_LISTEN, display_gone_trial,
                           ignored_signal_trial, signal_trial, sound_server_trial)

TRIALS_PER_MOMENT = int(os.environ.get("EARTHGUARD_FAULT_TRIALS", "3"))
ENDING_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
CLEAN = 0


class FaultTrials(unittest.TestCase):
    def each_moment(self, trial, check):
        """check(trial(moment)) at every moment, TRIALS_PER_MOMENT times each."""
        for moment in MOMENTS:
            for n in range(TRIALS_PER_MOMENT):
                with self.subTest(moment=moment, trial=n):
                    outcome = trial(moment)
                    self.assertIsNotNone(outcome, "the game did not reach the " + moment)
                    check(outcome)

    def assert_quit_as_escape_does(self, outcome):
        self.assertIsNotNone(outcome.status, "hung: %r" % outcome)
        self.assertEqual(outcome.status, CLEAN, outcome)
        self.assertNotIn(LIBRARY_SIGNAL_LINE, outcome.stderr)
        self.assertNotIn(LOST_DISPLAY_LINE, outcome.stderr)


class EndingSignals(FaultTrials):
    def test_each_ending_signal_quits_as_escape_does(self):
        for sig in ENDING_SIGNALS:
            with self.subTest(signal=sig.name):
                self.each_moment(lambda moment: signal_trial([sig], moment), self.assert_quit_as_escape_does)

    def test_a_signal_the_game_was_started_with_ignored_stays_ignored(self):
        # A shell's background job starts with SIGINT ignored, nohup with
        # SIGHUP ignored: the game plays on through them, and SIGTERM still ends it.
        for sig in (signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                for moment in MOMENTS:
                    with self.subTest(moment=moment):
                        played_on, outcome = ignored_signal_trial(sig, moment)
                        self.assertIsNotNone(outcome, "the game did not reach the " + moment)
                        self.assertTrue(played_on, "the ignored signal ended the game: %r" % outcome)
                        self.assert_quit_as_escape_does(outcome)

    def test_sigterm_and_sighup_together_quit_once_as_escape_does(self):
        self.each_moment(lambda moment: signal_trial([signal.SIGTERM, signal.SIGHUP], moment),
                         self.assert_quit_as_escape_does)


class DisplayGone(FaultTrials):
    def assert_lost_display(self, outcome):
        self.assertIsNotNone(outcome.status, "hung: %r" % outcome)
        self.assertEqual(outcome.status, 1, outcome)
        self.assertEqual(outcome.stderr.count(LOST_DISPLAY_LINE), 1, outcome)

    def test_the_x_server_gone_ends_the_game_with_one_line_and_status_1(self):
        self.each_moment(display_gone_trial, self.assert_lost_display)

    def test_a_logout_sigterm_then_the_x_server_gone_ends_cleanly_either_way(self):
        # The game may have quit before the server went, or lose it while it quits.
        def either(outcome):
            self.assertIsNotNone(outcome.status, "hung: %r" % outcome)
            if outcome.status == CLEAN:
                self.assert_quit_as_escape_does(outcome)
            else:
                self.assert_lost_display(outcome)
        self.each_moment(lambda moment: signal_trial([signal.SIGTERM], moment, then_display_gone=True), either)


class SoundServerGone(unittest.TestCase):
    """The game's PulseAudio server killed in play, at the title or in the
    banner and started again, or started only after the game: the game's
    sound is heard on the new server, and the game plays on."""

    def test_the_sound_comes_back_when_the_server_does(self):
        for first_start in (False, True):
            for moment in MOMENTS:
                with self.subTest(first_start=first_start, moment=moment):
                    outcome = sound_server_trial(moment, first_start=first_start)
                    self.assertTrue(outcome.reached, "the game did not reach the %s or ended: %r" % (moment, outcome))
                    self.assertIsNotNone(outcome.seconds,
                                         "no sound in %.0f s on the new server: %r" % (RETURN_LISTEN, outcome))


class ErrorStream(unittest.TestCase):
    def test_the_start_up_failure_without_a_display_goes_to_stderr_only(self):
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        build = os.path.abspath(BUILD_DIR)
        done = subprocess.run([os.path.join(build, "earthguard")], cwd=build, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 255, done)
        self.assertEqual(done.stdout, "")
        self.assertIn("earthguard: could not start the graphics library: no display", done.stderr)


if __name__ == "__main__":
    unittest.main()
