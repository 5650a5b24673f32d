# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The mix as the player hears it, on the game's own output: every track
alone (whole, its tune alone, the rest alone and the kick alone, about the
loop's restart and through the breakdown) and every level's play (shots, explosions, pickups, the level-up call,
the praise) from earthguard_scripted, through the library's mixer and its
synthesiser with the shipped patches and allegro.cfg, recorded in real time
from PulseAudio null sinks, several runs side by side (mixfacts.py measures)."""

import tempfile
import unittest

import numpy

import mixfacts

PEAK_LIMIT = -1.0         # dBFS, sample peak
TRUE_PEAK_LIMIT = -1.0    # dBTP, 4x oversampled
# LU: a shot's onset, an explosion's first 400 ms, over the music's
# short-term loudness around it: within reach of each other
SHOT_OVER_MUSIC = (3.0, 6.0)
EXPLOSION_OVER_MUSIC = (2.0, 6.0)
TUNE_OVER_EFFECTS = 0.5   # share of the moments the music is louder than the effects in the tune's octaves
SAME_GAIN = 0.5           # dB: every sample plays at the gain its voice's volume gives
GOOD_MATCH = 0.25         # normalised correlation of a placed sample with the recording
# Each level's run fires about every 0.29 s for ten seconds; the shots and
# explosions judged are those with a whole short-term window of play around them.
LEAST_SHOTS = 10
LEAST_EXPLOSIONS = 4
SILENT_LUFS = -70.0       # what is left of a silenced part
SAME_LOUDNESS = 1.0       # LU: the same music through the same stretch of play
TUNE_OVER_REST = 3.0      # LU: the tune alone over everything else
TUNE_ON_TOP = 0.9         # share of the moments the tune sounds in which it is the louder
LEVEL_RISE = 1.0          # LU: each level's theme over the one before
TITLE_WITHIN = 3.0        # LU: the title's music against level 1's play
WHOLE_GAME = (-20.0, -16.0)  # LUFS: title, six levels and the won game, one after another
LOW_BAND_SHARE = 0.15     # of each track's energy between 60 and 250 Hz
HIGH_BAND_SHARE = 0.08    # of the output's energy in play between 3 and 6 kHz
EXPLOSIONS_ALIKE = 1.0    # LU: the heavy explosion's first 400 ms against the other two's
BREAKDOWN_WITHIN = 3.0    # LU: a breakdown against its theme
LOOP_DIP = 6.0            # LU: the quietest moment about the restart under the run's median
KICK_BAND_SHARE = 0.5     # of the kick's energy between 60 and 150 Hz
KICK_RUMBLE_SHARE = 0.05  # of the kick's energy under 40 Hz
# The library works out each note's volume in whole steps, rounding down, and
# a lower MIDI volume leaves fewer of them: half the music volume measured
# 7.4-7.6 dB down rather than 6.
NOTE_ROUNDING = 2.5


class MixAsHeard(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.addClassCleanup(cls.folder.cleanup)
        with mixfacts.Stations(cls.folder.name) as stations:
            runs = mixfacts.record_all(stations, cls.folder.name, volumes=True, alone=True)
        tracks, levels, volumes, alone = runs["tracks"], runs["levels"], runs["volumes"], runs["alone"]
        cls.statuses = {"track %s %s" % (name, part): run.status
                        for name, (_, runs) in tracks.items() for part, run in runs.items()}
        cls.statuses.update({"level %d" % n: run.status for n, run in levels.items()})
        cls.statuses.update({"volumes %d %d" % v: run.status for v, run in volumes.items()})
        cls.statuses.update({"level %d, the music at 0" % n: run.status for n, run in alone.items()})
        cls.alone = {mixfacts.LEVEL_NAMES[n]: [p for p in mixfacts.place_samples(run) if p.whole]
                     for n, run in alone.items()}
        cls.volumes = {v: mixfacts.volume_figures(run) for v, run in volumes.items()}
        cls.volumes[255, 255] = mixfacts.volume_figures(levels[1])
        cls.tracks = {name: mixfacts.part_figures(layout, runs) for name, (layout, runs) in tracks.items()}
        cls.levels = {mixfacts.LEVEL_NAMES[n]: mixfacts.play_figures(run) for n, run in levels.items()}

    def test_every_run_ends_cleanly(self):
        for name, status in self.statuses.items():
            with self.subTest(name):
                self.assertEqual(status, 0)

    def test_nothing_clips(self):
        runs = [("track " + n, f) for n, f in self.tracks.items()] + \
               [("play " + n, f) for n, f in self.levels.items()]
        for name, f in runs:
            with self.subTest(name):
                self.assertEqual(f["clipped"], 0, "samples at full scale")
                self.assertLessEqual(f["peak"], PEAK_LIMIT, "sample peak (dBFS)")
                self.assertLessEqual(f["true_peak"], TRUE_PEAK_LIMIT, "true peak (dBTP)")

    def test_the_tune_stands_on_top(self):
        """The tune alone against everything else, over the theme and over
        the breakdown (where the counter-melody carries it)."""
        for name, f in self.tracks.items():
            for stretch in ("theme", "breakdown"):
                if "tune_" + stretch not in f:
                    continue
                with self.subTest(track=name, stretch=stretch):
                    self.assertGreaterEqual(f["tune_" + stretch], TUNE_OVER_REST, "tune over the rest (LU)")
                    self.assertGreaterEqual(f["top_" + stretch], TUNE_ON_TOP, "share of moments on top")

    def test_intensity_rises_at_every_level(self):
        order = ["level%d" % n for n in range(1, 7)]
        for before, after in zip(order, order[1:]):
            a, b = self.tracks[before], self.tracks[after]
            with self.subTest(before=before, after=after):
                self.assertGreaterEqual(b["loudness"], a["loudness"] + LEVEL_RISE, "theme loudness (LUFS)")
                self.assertGreater(b["bpm"], a["bpm"])

    def test_breakdowns_keep_the_level_of_their_themes(self):
        for name, f in self.tracks.items():
            if "breakdown" not in f:
                continue
            with self.subTest(track=name):
                self.assertLessEqual(abs(f["breakdown"] - f["loudness"]), BREAKDOWN_WITHIN,
                                     "breakdown %.1f LUFS, theme %.1f" % (f["breakdown"], f["loudness"]))

    def test_the_loop_restarts_without_a_dip(self):
        for name, f in self.tracks.items():
            with self.subTest(track=name):
                self.assertLessEqual(f["loop_dip"], LOOP_DIP, "quietest moment about the restart (LU)")

    def test_the_music_has_a_body_small_speakers_play(self):
        for name, f in self.tracks.items():
            with self.subTest(track=name):
                self.assertGreaterEqual(f["low_band"], LOW_BAND_SHARE, "share in 60-250 Hz")

    def test_one_loudness_for_the_whole_game(self):
        """The title's music as loud as level 1's play, give or take, and the
        whole game where players' devices and other games sit."""
        title = self.tracks["intro"]
        self.assertLessEqual(abs(title["loudness"] - self.levels["level1"]["play_loudness"]), TITLE_WITHIN,
                             "title %.1f LUFS, level 1 %.1f" % (title["loudness"], self.levels["level1"]["play_loudness"]))
        whole = mixfacts.whole_game(title["theme"], {n: self.levels[mixfacts.LEVEL_NAMES[n]] for n in mixfacts.LEVELS})
        self.assertGreaterEqual(whole, WHOLE_GAME[0])
        self.assertLessEqual(whole, WHOLE_GAME[1])

    def test_the_kick_sounds_where_small_speakers_play(self):
        for name, f in self.tracks.items():
            with self.subTest(track=name):
                self.assertGreaterEqual(f["kick_band"], KICK_BAND_SHARE, "share in 60-150 Hz")
                self.assertLessEqual(f["kick_low"], KICK_RUMBLE_SHARE, "share under 40 Hz")

    def test_every_sample_is_found_whole_at_the_mixers_gain(self):
        """The measure of the effects rests on finding each sample the game
        played: each one matches the recording where the program said it
        started, and plays at one gain (none cut short by a voice taken for
        another). The gains are judged in the same runs with the music at 0:
        with the music, its notes pull a fit by half a decibel at times (the
        samples of a level-up's frame start together with the next track)."""
        for name, f in self.levels.items():
            with self.subTest(name):
                placed = [p for p in f["placed"] if p.whole]
                self.assertTrue(placed, "no samples found")
                for p in placed:
                    self.assertGreater(p.match, GOOD_MATCH, "%s at %.2f s" % (p.name, p.seconds))
        for name, placed in self.alone.items():
            with self.subTest(name + ", the music at 0"):
                self.assertTrue(placed, "no samples found")
                self.assertTrue(all(p.volume for p in placed), "a sample's volume untold or 0")
                # the gain against the file per step of the voice's volume
                gains = sorted(p.gain / p.volume for p in placed)
                median = gains[len(gains) // 2]
                for p in placed:
                    self.assertGreater(p.match, GOOD_MATCH, "%s at %.2f s" % (p.name, p.seconds))
                    self.assertLess(abs(mixfacts.db(p.gain / p.volume / median)), SAME_GAIN,
                                    "%s at %.2f s: gain %.3f at volume %d" % (p.name, p.seconds, p.gain, p.volume))

    def test_the_level_up_call_and_pickups_sound_in_play(self):
        expected = {"levelup", "green", "yellow", "pink"}
        for name, f in self.levels.items():
            if name in ("level1", "won"):
                continue
            with self.subTest(name):
                self.assertTrue(expected <= set(f["played"]), f["played"])
        self.assertIn("praise", self.levels["won"]["played"])

    def test_shots_and_explosions_stand_within_reach_of_the_music(self):
        for name, f in self.levels.items():
            if name == "won":
                continue
            for kind, least, (low, high) in (("shots", LEAST_SHOTS, SHOT_OVER_MUSIC),
                                             ("explosions", LEAST_EXPLOSIONS, EXPLOSION_OVER_MUSIC)):
                with self.subTest(name, kind=kind):
                    self.assertGreaterEqual(len(f[kind]), least)
                    for p, over in f[kind]:
                        self.assertGreaterEqual(over, low, "%s at %.2f s" % (p.name, p.seconds))
                        self.assertLessEqual(over, high, "%s at %.2f s" % (p.name, p.seconds))

    def test_the_tune_carries_over_the_effects_in_its_octaves(self):
        for name, f in self.levels.items():
            if name == "won":
                continue
            with self.subTest(name):
                self.assertGreaterEqual(f["tune_over_effects"], TUNE_OVER_EFFECTS)

    def test_play_leaves_the_ear_room_where_it_tires(self):
        for name, f in self.levels.items():
            with self.subTest(name):
                self.assertLessEqual(f["high_share"], HIGH_BAND_SHARE, "share in 3-6 kHz")

    def test_the_heavy_explosion_is_as_loud_as_the_others(self):
        for name, f in self.levels.items():
            explosions = {}
            for p, _ in f["explosions"]:
                explosions.setdefault(p.name, []).append(mixfacts.sample_loudness(p, mixfacts.MOMENTARY))
            if "explode2" not in explosions or len(explosions) < 2:
                continue
            heavy = numpy.median(explosions.pop("explode2"))
            others = numpy.median([v for values in explosions.values() for v in values])
            with self.subTest(name):
                self.assertLessEqual(abs(heavy - others), EXPLOSIONS_ALIKE,
                                     "explode2 %.1f LUFS, the others %.1f" % (heavy, others))

    def test_the_players_volumes_scale_music_and_effects_apart(self):
        """Level 1's run at the player's volumes (music, effects), against
        the same run at full volumes: the music volume scales the title's
        music (nothing else plays there), the effects volume the samples'
        gain, each leaving the other as it was."""
        full = self.volumes[255, 255]
        self.assertGreater(full["gain"], 0.0)
        for (music, effects), f in self.volumes.items():
            with self.subTest(music=music, effects=effects):
                if music == 0:
                    self.assertLess(f["title"], SILENT_LUFS, "title music with the music volume at 0")
                else:
                    expected = full["title"] + mixfacts.db(music / 255.0)
                    rounding = NOTE_ROUNDING if music < 255 else 0.0
                    self.assertLessEqual(f["title"], expected + SAME_LOUDNESS, "title music")
                    self.assertGreaterEqual(f["title"], expected - SAME_LOUDNESS - rounding, "title music")
                expected_gain = full["gain"] * effects / 255.0
                self.assertAlmostEqual(f["gain"], expected_gain, delta=abs(full["gain"]) * 0.06,
                                       msg="the effects' gain")

if __name__ == "__main__":
    unittest.main()
