# SPDX-FileCopyrightText: The Earthguard developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The installed game in a staging tree: `cmake --install --prefix` of the
build, checked with the desktop's validators and started through its
launcher from an unrelated folder."""

import os
import shutil
import subprocess
import tempfile
import unittest

import numpy

from installed import Layout, check_appstream_compose, check_installed_files, check_menu_command_shows_title_and_quits
from harness import BUILD_DIR, Display, Game, silent_alsa_env, wait_until

BUILD = os.path.abspath(BUILD_DIR)


def install_into(prefix):
    result = subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError("cmake --install failed:\n" + result.stdout + result.stderr)
    return Layout(prefix)


def run_in_display(display, argv, cwd, env):
    result = subprocess.run(argv, cwd=cwd, env=display.env(**env), stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, timeout=30)
    return result.returncode, result.stdout + result.stderr


class StagedInstall(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.layout = install_into(os.path.join(cls.tmp.name, "stage", "usr"))

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_installed_files_are_complete_and_validate(self):
        check_installed_files(self, self.layout)

    def test_appstream_catalogue_of_the_tree_has_no_unexplained_hint(self):
        check_appstream_compose(self, os.path.dirname(self.layout.prefix))

    def test_menu_command_starts_the_game_from_root_and_esc_ends_it_with_status_0(self):
        check_menu_command_shows_title_and_quits(self, self.layout, os.path.join(BUILD, "icons", "earthguard.xpm"))

    def test_installed_config_gives_the_title_music_its_patches(self):
        """The intro track is MIDI: it is only heard if the installed
        allegro.cfg leads the synthesiser to the installed patch index."""
        capture = os.path.join(self.tmp.name, "title.raw")
        alsa = os.path.join(self.tmp.name, "capture-alsa.conf")
        with open(alsa, "w") as f:
            f.write('pcm.!default { type file; slave.pcm "null"; file "%s"; format "raw" }\n' % capture)
        three_seconds = 44100 * 4 * 3  # unsigned 16-bit stereo
        with Display() as display:
            game = Game(display.env(ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:" + alsa), cwd="/",
                        binary=self.layout.launcher)
            try:
                heard = wait_until(lambda: os.path.exists(capture) and os.path.getsize(capture) >= three_seconds,
                                   timeout=30)
                self.assertTrue(heard, "no sound reached the capture device:\n" + game.text())
                display.hold("Escape")
                self.assertEqual(game.wait(timeout=5), 0, game.text())
            finally:
                game.kill()
        with open(capture, "rb") as f:
            samples = numpy.frombuffer(f.read(three_seconds), dtype="<u2").astype(float) - 32768
        rms = numpy.sqrt(numpy.mean(samples[len(samples) // 3:] ** 2)) / 32768
        self.assertGreater(rms, 0.01, "the title music is silent")


class LauncherStatus(unittest.TestCase):
    """A broken copy of the installation: the launcher reports what the game
    reports, and nothing it is given reaches a shell."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.layout = install_into(os.path.join(self.tmp.name, "broken", "usr"))
        self.env = silent_alsa_env(self.tmp.name)

    def tearDown(self):
        self.tmp.cleanup()

    def test_missing_data_file_gives_the_games_own_non_zero_status(self):
        missing = "images/ship.pcx"
        os.remove(os.path.join(self.layout.datadir, missing))
        marker = os.path.join(self.tmp.name, "marker")
        hostile = ["; touch %s" % marker, "$(touch %s)" % marker, "`touch %s`" % marker, "|touch %s" % marker]
        with Display() as display:
            direct, _ = run_in_display(display, [self.layout.binary], self.layout.datadir, self.env)
            self.assertGreater(direct, 0, "the game itself should fail with a positive status")
            for args in [[]] + [[word] for word in hostile] + [["--help"] + hostile]:
                with self.subTest(args=args):
                    status, output = run_in_display(display, [self.layout.launcher] + args, "/", self.env)
                    self.assertEqual(status, direct, output)
                    self.assertIn(missing, output)
                    self.assertFalse(os.path.exists(marker), "an argument of the launcher ran as a command")

    def test_missing_data_folder_stops_the_launcher_with_non_zero_status(self):
        shutil.rmtree(self.layout.datadir)
        with Display() as display:
            status, output = run_in_display(display, [self.layout.launcher], "/", self.env)
        self.assertNotEqual(status, 0, output)


if __name__ == "__main__":
    unittest.main()
