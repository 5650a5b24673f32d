# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Sound that degrades step by step on Linux as on Windows
(tests/windows/test_sound_degrades.py): a copy of the game's folder whose
allegro.cfg names no patch set that exists, or that has no allegro.cfg at
all, plays its sound effects without music."""
import os
import tempfile
import unittest

from harness import best_match, copy_data_folder, rms, wait_until, wav
from test_audio import MATCH, PAUSE, SILENCE_LEVEL, Run, banner_pixels


def patches_nowhere(folder):
    with open(os.path.join(folder, "allegro.cfg"), "w") as f:
        f.write("[sound]\npatches = %s\n" % os.path.join(folder, "no-such-patches.cfg"))


def no_config(folder):
    os.remove(os.path.join(folder, "allegro.cfg"))


class EffectsWithoutMusic(unittest.TestCase):

    def test_a_shot_is_heard_and_the_title_is_silent(self):
        shot = wav("sounds/gun/shot.wav")
        for name, breaks in (("patch set missing", patches_nowhere), ("no allegro.cfg", no_config)):
            with self.subTest(case=name), tempfile.TemporaryDirectory() as folder:
                copy_data_folder(folder)
                breaks(folder)
                run = Run(self, env_extra={"HOME": folder}, folder=folder)
                run.wait_sound(2.0)
                title_end = run.now()
                run.press("Return")
                # Play has begun once the "Level 1" banner has come and gone:
                # on a busy machine that can be well after the pause's length.
                self.assertTrue(wait_until(lambda: banner_pixels(run.display.screenshot()) > 0, 20),
                                "no Level 1 banner")
                run.wait_sound(PAUSE)
                self.assertTrue(wait_until(lambda: banner_pixels(run.display.screenshot()) == 0, 20),
                                "the banner stayed up")
                space = run.press("space")
                run.wait_sound(1.5)
                sound = run.signal()
                self.assertLess(rms(sound, title_end - 1.5, title_end), SILENCE_LEVEL, "music without patches")
                self.assertGreater(best_match(sound, space, space + 1.5, shot), MATCH, "no shot sound")
                run.close()


if __name__ == "__main__":
    unittest.main()
