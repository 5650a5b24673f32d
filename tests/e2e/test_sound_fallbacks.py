# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Sound that degrades step by step on Linux as on Windows
(tests/windows/test_sound_degrades.py): a copy of the game's folder whose
allegro.cfg names no patch set that exists or none at all, whose instruments are gone
while the index and the game's own kick drums remain, or that has no
allegro.cfg at all, plays its sound effects without music. The title is
listened to for longer than the title track's bar: the kick drum, the
instruments' only survivor, would sound once in every bar."""
import os
import tempfile
import unittest

from harness import BUILD_DIR, copy_data_folder, loudest, set_patches, wait_until, wav
from banners import banner_pixels
from listening import BANNER_PAUSE, Run, SILENCE_LEVEL, TITLE_LISTEN


MISSING = "is missing; playing without music"


def patches_nowhere(folder):
    with open(os.path.join(folder, "allegro.cfg"), "w") as f:
        f.write("[sound]\npatches = %s\n" % os.path.join(folder, "no-such-patches.cfg"))
    return MISSING


def no_patches_line(folder):
    with open(os.path.join(folder, "allegro.cfg")) as f:
        kept = [line for line in f if not line.strip().startswith("patches")]
    with open(os.path.join(folder, "allegro.cfg"), "w") as f:
        f.writelines(kept)
    return MISSING


def instruments_gone(folder):
    """The build's index with every absolute patch path moved to a folder
    that does not exist; the relative kicks stay, under the copied sounds/."""
    with open(os.path.join(BUILD_DIR, "patches.cfg")) as f:
        index = f.read().replace(" /", " /no-such-folder/")
    with open(os.path.join(folder, "patches.cfg"), "w") as f:
        f.write(index)
    set_patches(folder, os.path.join(folder, "patches.cfg"))
    return MISSING


def no_config(folder):
    os.remove(os.path.join(folder, "allegro.cfg"))
    return MISSING


class EffectsWithoutMusic(unittest.TestCase):

    def test_a_shot_is_heard_and_the_title_is_silent(self):
        shot = wav("sounds/gun/shot.wav")
        cases = (("patch set missing", patches_nowhere), ("no patches line", no_patches_line),
                 ("instruments gone", instruments_gone), ("no allegro.cfg", no_config))
        for name, breaks in cases:
            with self.subTest(case=name), tempfile.TemporaryDirectory() as folder:
                copy_data_folder(folder)
                said = breaks(folder)
                run = Run(self, env_extra={"HOME": folder}, folder=folder)
                run.wait_sound(TITLE_LISTEN)
                title_end = run.now()
                run.press("Return")
                # Play has begun once the "Level 1" banner has come and gone:
                # on a busy machine that can be well after the pause's length.
                self.assertTrue(wait_until(lambda: banner_pixels(run.display.screenshot()) > 0, 20),
                                "no Level 1 banner")
                run.wait_sound(BANNER_PAUSE)
                self.assertTrue(wait_until(lambda: banner_pixels(run.display.screenshot()) == 0, 20),
                                "the banner stayed up")
                _, heard = run.hold_until_heard("space", shot)
                self.assertTrue(heard, "no shot sound")
                self.assertLess(loudest(run.signal(), title_end - TITLE_LISTEN, title_end), SILENCE_LEVEL,
                                "music without patches")
                run.close()
                self.assertEqual(run.game.text().count(said), 1, run.game.text())


if __name__ == "__main__":
    unittest.main()
