# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The level-up at 20 points as the player hears and sees it, from a game
played by script (earthguard_scripted) in a real window with its real sound
sent to a file.

The program holds Space with one rock parked in the line of fire, so every
shot scores, and prints a line at each point. Twenty hits can't be played
reliably through the window, which is why it plays itself; everything else
(start-up, frames, pauses, retrace waits, samples, tracks) is the game's own.

The capture does not run in step with the clock (ALSA's null device takes
sound as fast as the library mixes it), so the capture is only cut where the
program said something had happened: its length when a line arrives bounds
where the sounds that followed can start. The tracks are told apart by the
pitch classes they sound (their keys differ), against a recording of each track on its own, with the
sound effects' own notes taken out of the comparison."""

import os
import queue
import subprocess
import tempfile
import threading
import time
import unittest

import numpy

from harness import (BUILD_DIR, CAPTURE_RATE, Display, best_match, best_match_at, capture_alsa_env,
                     captured_seconds, read_capture, rms, stretch, wait_until, wav)
from listening import BANNER_PAUSE

PROGRAM = os.path.join(os.path.abspath(BUILD_DIR), "earthguard_scripted")
BANNER_BOX = (275, 246, 275 + 7 * 8, 246 + 8)  # "Level 2" in the library's 8x8 font
AFTER_LEVEL_UP = 5.0     # seconds the program plays on before Esc
SOUND_LEVEL = 0.003      # RMS above this: something plays
MATCH = 0.35             # normalised correlation that says "this sample is in there"
NO_MATCH = 0.25          # (measured: 0.5-0.58 for the jingle and the explosions, 0.18 at most elsewhere)
SAME_TRACK = 0.65        # likeness of a stretch's notes to the track playing in it
TRACK_MARGIN = 0.1       # ... and how much closer to it than to the other track
                         # (measured on the sanitizer build with every core loaded: 0.89-0.997
                         # to the right track, and at least 0.73 closer to it than to the
                         # other; a wrong track turns these round)
LOWEST_NOTE = 200.0      # Hz: below it the drums and the bass's overtones blur the key
HIGHEST_NOTE = 2000.0
TUNING = 440.0           # Hz of the A the tracks are tuned to: each bin is centred on a note
EXPLOSIONS = ["sounds/explosion/explode%d.wav" % n for n in (1, 2, 3)]
# While the score rises the next shot and explosion sound over an explosion's
# tail, so the explosions are looked for by their attack alone (measured with
# the first 0.25 s: 0.50-0.70 while scoring, 0.16 at most on the title; the
# whole sounds measured 0.33-0.37 while scoring).
EXPLOSION_ATTACK = 0.25
SCORING_EFFECTS = ["sounds/gun/shot.wav"] + EXPLOSIONS


def note_profile(signal, start, end, size=8192):
    """How much sound there is at each of the twelve pitch classes over a
    stretch, as a unit vector: the two tracks are in different keys, and the
    notes that only one key has tell them apart. The synthesiser renders
    notes at the capture's rate, so pitches are right even where the capture
    runs ahead of the clock and stretches the time between notes."""
    part = stretch(signal, start, end)
    window = numpy.hanning(size)
    power = numpy.zeros(size // 2 + 1)
    for at in range(0, part.size - size, size // 2):
        power += numpy.abs(numpy.fft.rfft(part[at:at + size] * window)) ** 2
    freqs = numpy.fft.rfftfreq(size, 1.0 / CAPTURE_RATE)
    band = (freqs > LOWEST_NOTE) & (freqs < HIGHEST_NOTE)
    pitch_classes = numpy.round(12 * numpy.log2(freqs[band] / TUNING)).astype(int) % 12
    profile = numpy.bincount(pitch_classes, weights=power[band], minlength=12)
    norm = numpy.linalg.norm(profile)
    return profile / norm if norm else profile


def effect_notes():
    """An orthonormal basis of the notes of the sound effects that play while
    the score rises. Each shot and explosion adds its own notes to the
    stretch, as much as half its power, and which explosion plays is drawn
    at random; with these directions taken out, what is left is the music."""
    padding = numpy.zeros(8192)
    profiles = []
    for name in SCORING_EFFECTS:
        sample = numpy.concatenate((padding, wav(name), padding))
        profiles.append(note_profile(sample, 0.0, sample.size / CAPTURE_RATE))
    basis, _ = numpy.linalg.qr(numpy.array(profiles).T)
    return basis


def music_likeness(a, b, effects):
    """How alike two note profiles are once the effects' notes are taken
    out of both: 1 for the same music, whatever effects were mixed in."""
    a = a - effects @ (effects.T @ a)
    b = b - effects @ (effects.T @ b)
    return float(a @ b / (numpy.linalg.norm(a) * numpy.linalg.norm(b)))


def without(signal, at, template):
    """The capture with one copy of template, starting at `at` seconds and
    scaled as the mixer scaled it, taken out again."""
    start = int(round(at * CAPTURE_RATE))
    part = signal[start:start + template.size]
    used = template[:part.size]
    rest = signal.copy()
    rest[start:start + part.size] -= (part @ used) / (used @ used) * used
    return rest


def banner_pixels(image):
    box = image.crop(BANNER_BOX)
    return sum(1 for p in box.getdata() if p == (255, 255, 255))


class Scripted:
    """One run of the program with its sound captured. Each line it prints
    is kept with the capture's length at the moment it arrived."""

    def __init__(self, display, folder, *args):
        env, self.capture = capture_alsa_env(folder)
        self.lines = queue.Queue()
        self.seen = []
        self.process = subprocess.Popen([PROGRAM] + list(args), cwd=os.path.abspath(BUILD_DIR),
                                        env=display.env(**env), stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            words = line.split()
            self.lines.put((words[1:], captured_seconds(self.capture), float(words[0])))
        self.lines.put(None)

    def until(self, *words, timeout=120):
        """Waits for the line that says `words`; the capture's length when it
        arrived, and the program's own clock when it printed it."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                item = self.lines.get(timeout=max(0.1, deadline - time.monotonic()))
            except queue.Empty:
                item = None
            if item is None:
                raise AssertionError("no line %r from the program; it said %r" % (" ".join(words), self.seen))
            self.seen.append(" ".join(item[0]))
            if tuple(item[0]) == words:
                return item[1], item[2]

    def finish(self, timeout=120):
        status = self.process.wait(timeout)
        self.reader.join(timeout)
        return status

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.reader.join(30)
        self.process.stdout.close()


class LevelUpAtTwenty(unittest.TestCase):
    """One scripted game to the level-up and on into level two, and one
    recording of each of the two level tracks; the tests look at them."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.addClassCleanup(cls.folder.cleanup)
        cls.display = Display()
        cls.addClassCleanup(cls.display.close)
        cls.play_game()
        # Each track over the stretch of it that the game played: level
        # one's from Enter, level two's from the 20th hit, whose frame
        # starts it with the level-up call and then holds the pause.
        clock = cls.clock
        cls.references = {
            "level1": cls.record_track("level1", clock[1] - clock["play"], clock[19] - clock[1]),
            "level2": cls.record_track("level2", clock["level 2"] - clock[19], clock["quit"] - clock["level 2"])}

    @classmethod
    def record_track(cls, name, skip, seconds):
        """The notes of a track's `seconds` after its first `skip`."""
        folder = os.path.join(cls.folder.name, name)
        os.mkdir(folder)
        run = Scripted(cls.display, folder, "--track", name, str(skip + seconds))
        try:
            start = run.until("track")[0]
            end = run.until("quit")[0]
            assert run.finish() == 0, "the %s recording did not end cleanly" % name
        finally:
            run.kill()
        # the capture may run ahead of the clock: the skip is its share of the run
        start += (end - start) * skip / (skip + seconds)
        return note_profile(read_capture(run.capture), start, end)

    @classmethod
    def play_game(cls):
        folder = os.path.join(cls.folder.name, "game")
        os.mkdir(folder)
        run = Scripted(cls.display, folder, str(AFTER_LEVEL_UP))
        try:
            # Where each moment falls in the capture, and on the program's clock.
            cls.at, cls.clock = {}, {}

            def moment(name, *words):
                cls.at[name], cls.clock[name] = run.until(*words)

            moment("title", "title")
            moment("play", "play")
            for score in range(1, 20):
                moment(score, "score", str(score))
            # The 20th hit comes a few frames after the 19th point; the
            # banner then stays up for the whole pause.
            cls.pause_screen = wait_until(cls.banner_screen, timeout=60, interval=0.02)
            moment(20, "score", "20")
            moment("level 2", "level", "2")
            time.sleep(0.5)
            cls.after_screen = cls.display.screenshot()
            moment("quit", "quit")
            cls.status = run.finish()
        finally:
            run.kill()
        cls.sound = read_capture(run.capture)
        cls.end = cls.sound.size / CAPTURE_RATE

    @classmethod
    def banner_screen(cls):
        image = cls.display.screenshot()
        return image if banner_pixels(image) > 20 else None

    def test_the_program_ends_cleanly_after_level_two(self):
        self.assertEqual(self.status, 0)

    def test_the_frame_of_the_twentieth_hit_holds_the_pause(self):
        # rest() waits at least this long however busy the machine is
        self.assertGreaterEqual(self.clock[20] - self.clock[19], BANNER_PAUSE)

    def test_explosions_while_the_score_rises_and_none_on_the_title(self):
        attacks = {name: wav(name)[:int(EXPLOSION_ATTACK * CAPTURE_RATE)] for name in EXPLOSIONS}
        rising = max(best_match(self.sound, self.at["play"], self.at[19], a) for a in attacks.values())
        self.assertGreater(rising, MATCH, "no explosion sound while scoring")
        for name, template in attacks.items():
            on_title = best_match(self.sound, 0.0, self.at["play"] - template.size / CAPTURE_RATE, template)
            self.assertLess(on_title, NO_MATCH, "%s on the title screen" % name)

    def test_jingle_once_after_the_twentieth_hit(self):
        jingle = wav("sounds/levelup/levelup.wav")
        length = jingle.size / CAPTURE_RATE
        before = best_match(self.sound, 0.0, self.at[19] - length, jingle)
        found, at = best_match_at(self.sound, self.at[19], self.end, jingle)
        self.assertLess(before, NO_MATCH, "a level-up jingle before the 20th point")
        self.assertGreater(found, MATCH, "no level-up jingle after the 20th point")
        # The jingle is like itself at some shifts, so a second one is looked
        # for with the first taken out.
        again = best_match(without(self.sound, at, jingle), self.at[19], self.end, jingle)
        self.assertLess(again, NO_MATCH, "the level-up jingle played more than once")
        self.assertLessEqual(at, self.at[20], "the jingle started after the level-up frame")

    def test_level_two_banner_through_the_pause_then_play(self):
        self.assertIsNotNone(self.pause_screen, "no white Level 2 banner at (275, 246)")
        self.assertEqual(banner_pixels(self.after_screen), 0, "the banner is still up after the pause")

    def test_level_one_music_before_and_level_two_music_after_the_pause(self):
        effects = effect_notes()
        one, two = self.references["level1"], self.references["level2"]
        before = note_profile(self.sound, self.at[1], self.at[19])
        after = note_profile(self.sound, self.at["level 2"], self.at["quit"])
        self.assertGreater(rms(self.sound, self.at["level 2"], self.at["quit"]), SOUND_LEVEL,
                           "silence after the level-up pause")
        before_one, before_two = music_likeness(before, one, effects), music_likeness(before, two, effects)
        after_two, after_one = music_likeness(after, two, effects), music_likeness(after, one, effects)
        self.assertGreater(before_one, SAME_TRACK, "the level-one track does not play while scoring")
        self.assertGreater(before_one, before_two + TRACK_MARGIN, "level-one play sounds like level two")
        self.assertGreater(after_two, SAME_TRACK, "the level-two track does not play after the pause")
        self.assertGreater(after_two, after_one + TRACK_MARGIN, "after the pause it sounds like level one")


if __name__ == "__main__":
    unittest.main()
