# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The real binary on machines that lack something: a sound device, the MIDI
patch set, or the data folder it was meant to start in."""

import os
import tempfile
import time
import unittest

from harness import (BUILD_DIR, Display, Game, copy_data_folder, differing_pixels, leave_title, pcx_image,
                     set_patches, silent_alsa_env, wait_until)

SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "runtime error:")
EXIT_TIMEOUT = 15  # a sanitizer build on a busy machine quits slowly


def alsa_config(folder, name, text, with_system_config=True):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write(text)
    return {"ALSA_CONFIG_PATH": ("/usr/share/alsa/alsa.conf:" + path) if with_system_config else path}


class PlaysThrough:
    """Title screen, Enter, a little play with shots, Esc: status 0."""

    def play_through(self, display, game):
        title = pcx_image("images/instructions.pcx")
        shown = wait_until(lambda: differing_pixels(display.screenshot(), title) == 0, timeout=10)
        self.assertTrue(shown, "no title screen: " + game.text())
        self.assertTrue(leave_title(display), "Enter did not leave the title screen: " + game.text())
        # The "Level 1" banner holds the game for two seconds: keys pressed
        # meanwhile are not seen.
        time.sleep(2.3)
        display.hold("space", 0.5)
        # Esc held until the game has ended: without a sound device the
        # game tries the sound again every second and a half, and a busy
        # machine may keep it in that try while a short press comes and goes.
        display.xdotool("keydown", "Escape")
        try:
            status = game.wait(timeout=EXIT_TIMEOUT)
        finally:
            display.xdotool("keyup", "Escape")
        self.assertEqual(status, 0, game.text())
        for mark in SANITIZER_MARKS:
            self.assertNotIn(mark, game.text())


class NoSoundDevice(PlaysThrough, unittest.TestCase):
    CASES = [
        # ALSA knows no default device at all: its complaints go to stderr.
        ("no default device", "", False),
        # A default device that names a card the machine does not have.
        ("device cannot be opened", "pcm.!default { type hw card 7 }\nctl.!default { type hw card 7 }\n", True),
    ]

    def test_the_game_runs_silently(self):
        for name, config, with_system in self.CASES:
            with self.subTest(sound=name), tempfile.TemporaryDirectory() as tmp, Display() as display:
                game = Game(display.env(**alsa_config(tmp, "sound.conf", config, with_system)))
                try:
                    self.play_through(display, game)
                finally:
                    game.kill()


class PatchSetMissing(PlaysThrough, unittest.TestCase):
    """The software synthesiser finds no patches: the music stays silent, the
    game plays on. The sound device itself works (ALSA's null device)."""

    def test_the_game_runs_without_music(self):
        cases = [
            ("patch file named but not there", lambda folder: os.path.join(folder, "no-such-patches.cfg")),
            ("patch index empty", lambda folder: self.empty_index(folder)),
            ("no patches setting", lambda folder: None),
        ]
        for name, setting in cases:
            with self.subTest(patches=name), tempfile.TemporaryDirectory() as folder, Display() as display:
                copy_data_folder(folder)
                set_patches(folder, setting(folder))
                game = Game(display.env(**silent_alsa_env(folder)), cwd=folder,
                            binary=os.path.join(folder, "earthguard"))
                try:
                    self.play_through(display, game)
                finally:
                    game.kill()

    @staticmethod
    def empty_index(folder):
        path = os.path.join(folder, "empty-patches.cfg")
        open(path, "w").close()
        return path


class WrongFolder(unittest.TestCase):
    """The game reads its data relative to the folder it is started in."""

    def test_names_the_folder_and_stops(self):
        build = os.path.abspath(BUILD_DIR)
        with tempfile.TemporaryDirectory() as empty, tempfile.TemporaryDirectory() as half:
            # A folder with the images but without the sounds.
            copy_data_folder(half)
            for root, _, files in os.walk(os.path.join(half, "sounds")):
                for f in files:
                    os.remove(os.path.join(root, f))
            for name, folder in (("empty folder", empty), ("folder without sounds", half),
                                 ("the build's parent", os.path.dirname(build))):
                with self.subTest(folder=name), Display() as display:
                    game = Game(display.env(**silent_alsa_env(empty)), cwd=folder,
                                binary=os.path.join(build, "earthguard"))
                    try:
                        status = game.wait(timeout=10)
                    finally:
                        game.kill()
                    text = game.text()
                    self.assertGreater(status, 0, text)
                    self.assertIn(os.path.realpath(folder), text)
                    self.assertIn("data folder", text)
                    self.assertRegex(text, r"could not load (images|sounds)/\S+")
                    for mark in SANITIZER_MARKS:
                        self.assertNotIn(mark, text)


if __name__ == "__main__":
    unittest.main()
