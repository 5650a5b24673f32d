# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The real game with its sound sent to a file: what the player hears, read
back from the captured audio, with screenshots from the same runs.

The capture does not run in step with the clock (ALSA's null device takes
sound as fast as the library mixes it), so the game is driven by the clock,
and the capture is only cut where a key was pressed: what was written before
the press cannot hold the sound that the press starts."""

import os
import shutil
import tempfile
import time
import unittest


from harness import (CAPTURE_RATE, Display, Game, best_match,
                     copy_data_folder, differing_pixels, leave_title, pcx_image, rms, wait_until,
                     wav)
from banners import banner_pixels
from listening import BANNER_PAUSE, CLEARER, MATCH, NO_MATCH, Run, SILENCE_LEVEL, SOUND_LEVEL, music_after_gap
from turret import NUDGE, TURRET_STEP, drive_turret, find_turret

# Space held this long with the sound off: a game that a busy machine lets run
# only now and then still sees it, so the silence is the switch's.
SILENT_SHOT_HOLD = 1.0   # s


class TitleToPlay(unittest.TestCase):
    """Intro music, the Level 1 banner over a silent pause, the level music,
    the play screen, the turret on the keys and the shot sound, in one game."""

    def test_music_banner_play_screen_turret_and_shot(self):
        run = Run(self)
        run.wait_sound(2.0)
        enter = run.press("Return")
        time.sleep(0.5)
        banner = run.display.screenshot()
        run.wait_sound(BANNER_PAUSE + 1.0)
        play_screen = run.display.screenshot()
        before = find_turret(play_screen)
        after = drive_turret(lambda: run.display.hold("d", NUDGE), run.display.screenshot, before[0], 1)
        run.wait_sound(1.0)
        space = run.press("space")
        run.wait_sound(1.5)
        sound = run.signal()
        shot = wav("sounds/gun/shot.wav")

        self.assertGreater(rms(sound, 0.2, enter), SOUND_LEVEL, "no intro music")
        self.assertGreater(banner_pixels(banner), 20, "no white Level 1 banner at (275, 246)")
        self.assertTrue(music_after_gap(sound, enter, space), "no silent pause followed by level music")
        self.assertEqual(banner_pixels(play_screen), 0, "the banner is still up in play")
        self.assertGreater(differing_pixels(play_screen, pcx_image("images/instructions.pcx")),
                           WINDOW_AREA // 2, "the play screen looks like the title")
        self.assertLess(before[1], 0.1, "no turret on the ground at the start")
        self.assertLess(after[1], 0.1, "no turret on the ground after moving")
        self.assertGreater(after[0], before[0] + TURRET_STEP, "the turret did not move right")
        heard = best_match(sound, space, space + 1.5, shot)
        self.assertGreater(heard, MATCH, "no shot sound after Space")
        self.assertLess(best_match(sound, space - 1.0, space - shot.size / CAPTURE_RATE, shot), heard - CLEARER,
                        "a shot sounded before Space")


WINDOW_AREA = 640 * 592


class SoundSwitch(unittest.TestCase):
    """F2 flips the sound switch on every frame it is held, so a press leaves
    it either way. Level-one music after the pause shows which; the shot sound
    must agree with it. Games are started until one has its sound off."""

    def test_sound_off_silences_the_shot_and_sound_on_keeps_it(self):
        shot = wav("sounds/gun/shot.wav")
        seen = set()
        for attempt in range(12):
            run = Run(self)
            run.press("F2", 0.05)  # a tap: its frames decide the switch
            enter = run.press("Return")
            run.wait_sound(BANNER_PAUSE + 1.5)
            if music_after_gap(run.signal(), enter, run.now()):
                _, heard = run.hold_until_heard("space", shot)
                self.assertTrue(heard, "no shot sound with the sound on")
                seen.add("on")
            else:
                space = run.press("space", SILENT_SHOT_HOLD)
                run.wait_sound(1.5)
                sound = run.signal()
                self.assertLess(rms(sound, space - 0.5, space), SILENCE_LEVEL, "music with sound off")
                self.assertLess(best_match(sound, space, sound.size / CAPTURE_RATE, shot), NO_MATCH,
                                "a shot sounded with the sound switched off")
                seen.add("off")
            run.close()
            if "off" in seen:
                break
        self.assertIn("off", seen, "F2 never left the sound off in %d games" % (attempt + 1))


class GameOver(unittest.TestCase):
    """Left alone, the asteroids land until the population is gone: the game
    over sound plays during the last pause, then the game ends by itself."""

    def test_game_over_sound_then_exit(self):
        run = Run(self)
        enter = run.press("Return")
        status = run.game.wait(timeout=400)  # about a minute here
        self.assertEqual(status, 0, run.game.text())
        sound = run.signal()
        end = wav("sounds/over/end.wav")
        self.assertLess(best_match(sound, 0.0, enter, end), NO_MATCH, "game-over sound on the title")
        self.assertGreater(best_match(sound, enter, sound.size / CAPTURE_RATE, end), MATCH,
                           "no game-over sound")


class Degraded(unittest.TestCase):
    def test_no_sound_device_plays_silently_and_quits(self):
        with tempfile.TemporaryDirectory() as folder, Display() as display:
            conf = os.path.join(folder, "no-device.conf")
            with open(conf, "w") as f:
                f.write("pcm.!default { type hw card 31 }\n")  # a card that does not exist
            game = Game(display.env(ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:" + conf))
            try:
                title = pcx_image("images/instructions.pcx")
                self.assertTrue(wait_until(lambda: differing_pixels(display.screenshot(), title) == 0, 20))
                self.assertTrue(leave_title(display), "Enter did not leave the title screen: " + game.text())
                time.sleep(BANNER_PAUSE + 1.0)
                display.hold("space")
                display.hold("Escape")
                self.assertEqual(game.wait(timeout=20), 0, game.text())
            finally:
                game.kill()

    def test_missing_patch_set_keeps_sound_effects_without_music(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder, True)
        copy_data_folder(folder)
        with open(os.path.join(folder, "allegro.cfg"), "w") as f:
            f.write("[sound]\npatches = %s\n" % os.path.join(folder, "missing", "patches.cfg"))
        run = Run(self, folder=folder)
        run.wait_sound(1.5)
        enter = run.press("Return")
        run.wait_sound(BANNER_PAUSE + 1.5)
        space = run.press("space")
        run.wait_sound(1.5)
        sound = run.signal()
        # the title screen plays nothing but its music; in play, falls and
        # explosions may sound, so only the title tells music apart
        self.assertLess(rms(sound, 0.0, enter), SILENCE_LEVEL, "title music without patches")
        self.assertGreater(best_match(sound, space, space + 1.5, wav("sounds/gun/shot.wav")), MATCH,
                           "no shot sound without the patch set")


if __name__ == "__main__":
    unittest.main()
