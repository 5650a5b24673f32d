# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Every asset file broken in every way a player's installation can break it.

Each of the catalogue's files in turn is removed, emptied, cut to half its
length, overwritten with random bytes (a fixed seed per file) or replaced by a
valid file of another kind. The game must then either stop at start-up with a
message that names the file and a non-zero status, or, where the library
accepted the damaged file, play a little and quit on Esc with status 0. It must
never die from a signal, trip a sanitizer or hang.

Run as a script, the module writes the table of outcomes:
    EARTHGUARD_BUILD_DIR=build /usr/bin/python3 tests/e2e/test_asset_faults.py docs/asset-faults.md
"""

import os
import queue
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from harness import BUILD_DIR, Display, Game, copy_data_folder, silent_alsa_env

HERE = os.path.dirname(os.path.abspath(__file__))
CATALOGUE = os.path.join(HERE, "..", "..", "src", "assets.cpp")
WORKERS = min(6, max(2, os.cpu_count() or 2))

STARTUP_WAIT = 2.5   # a healthy start-up takes well under this, even under ASan
BANNER_WAIT = 2.6    # the "Level 1" banner pauses for two seconds
PLAY_TIME = 0.7
EXIT_WAIT = 8.0


def catalogue():
    """The asset paths in the game's own catalogue, in loading order."""
    with open(CATALOGUE) as f:
        return re.findall(r'\{"((?:images|sounds)/[^"]+)", slot\(', f.read())


def donor_for(path):
    """A valid file of another kind: a sample where an image belongs, an
    image where a sample or a track belongs."""
    return "sounds/gun/shot.wav" if path.endswith(".pcx") else "images/fire.pcx"


def missing(original, path, folder):
    return None


def empty(original, path, folder):
    return b""


def truncated(original, path, folder):
    return original[: len(original) // 2]


def random_bytes(original, path, folder):
    rng = random.Random("earthguard:" + path)
    return bytes(rng.getrandbits(8) for _ in range(len(original)))


def other_kind(original, path, folder):
    with open(os.path.join(folder, donor_for(path)), "rb") as f:
        return f.read()


FAULTS = [
    ("missing", missing),
    ("empty", empty),
    ("truncated", truncated),
    ("random", random_bytes),
    ("other kind", other_kind),
]

SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer")


class Outcome:
    def __init__(self, path, fault, verdict, status, text, problem=None):
        self.path, self.fault, self.verdict, self.status, self.text = path, fault, verdict, status, text
        self.problem = problem


def judge_stop(path, status, text):
    if status < 0:
        return "killed by signal %d" % -status
    if any(mark in text for mark in SANITIZER_MARKS):
        return "sanitizer report"
    if status == 0:
        return "stopped at start-up with status 0"
    if path not in text:
        return "message does not name the file"
    return None


def run_case(display, folder, path, fault, damage):
    """Breaks one file, runs the game on it, and puts the file back."""
    target = os.path.join(folder, path)
    backup = target + ".good"
    shutil.copy2(target, backup)
    with open(backup, "rb") as f:
        original = f.read()
    try:
        broken = damage(original, path, folder)
        if broken is None:
            os.remove(target)
        else:
            with open(target, "wb") as f:
                f.write(broken)
        game = Game(display.env(**silent_alsa_env(folder)), cwd=folder, binary=os.path.join(folder, "earthguard"))
        try:
            try:
                status = game.wait(timeout=STARTUP_WAIT)
                text = game.text()
                problem = judge_stop(path, status, text)
                return Outcome(path, fault, "stops with message", status, text, problem)
            except subprocess.TimeoutExpired:
                pass
            # The library took the file: play a little, then quit.
            display.hold("Return")
            time.sleep(BANNER_WAIT)
            display.hold("space", PLAY_TIME)
            display.hold("Escape")
            try:
                status = game.wait(timeout=EXIT_WAIT)
            except subprocess.TimeoutExpired:
                return Outcome(path, fault, "hang", None, game.text(), "still running after Esc")
            text = game.text()
            if status > 0 and judge_stop(path, status, text) is None:
                # A slow start-up (a loaded machine, the sanitizers) that
                # then stopped cleanly on the broken file.
                return Outcome(path, fault, "stops with message", status, text)
            problem = None
            if status < 0:
                problem = "killed by signal %d during play" % -status
            elif any(mark in text for mark in SANITIZER_MARKS):
                problem = "sanitizer report during play"
            elif status != 0:
                problem = "status %d after Esc" % status
            return Outcome(path, fault, "runs, quits on Esc", status, text, problem)
        finally:
            game.kill()
    finally:
        os.replace(backup, target)


def run_all(paths, faults):
    cases = queue.Queue()
    for path in paths:
        for fault, damage in faults:
            cases.put((path, fault, damage))
    outcomes = []
    lock = threading.Lock()
    errors = []

    def worker():
        try:
            with tempfile.TemporaryDirectory() as folder, Display() as display:
                copy_data_folder(folder)
                while True:
                    try:
                        path, fault, damage = cases.get_nowait()
                    except queue.Empty:
                        return
                    outcome = run_case(display, folder, path, fault, damage)
                    with lock:
                        outcomes.append(outcome)
        except Exception as e:  # a broken worker must fail the test, not hide cases
            with lock:
                errors.append(repr(e))

    threads = [threading.Thread(target=worker) for _ in range(WORKERS)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    order = {(p, f): i for i, (p, f) in enumerate((p, f) for p in paths for f, _ in faults)}
    outcomes.sort(key=lambda o: order[(o.path, o.fault)])
    return outcomes, errors


PREAMBLE = """# Asset faults

What the game does when one of its asset files is broken, one file and one
fault at a time. "stops (n)" means it stopped at start-up with a message
naming the file and exit status n; "runs" means the library accepted the
damaged file, and the game then left the title screen, played and quit on Esc
with status 0. A crash, a sanitizer report, a hang or a message that does not
name the file would show as a FAULT.

Faults: the file removed; emptied; cut to half its length; overwritten with
as many random bytes (a fixed seed per file); replaced by a valid file of
another kind (`sounds/gun/shot.wav` where an image belongs, `images/fire.pcx`
where a sample or a track belongs).

Made by `tests/e2e/test_asset_faults.py` (run by ctest as `e2e_test_asset_faults`):

    EARTHGUARD_BUILD_DIR=build /usr/bin/python3 tests/e2e/test_asset_faults.py docs/asset-faults.md

"""


def table(outcomes):
    faults = [f for f, _ in FAULTS]
    by_case = {(o.path, o.fault): o for o in outcomes}
    lines = ["| File | " + " | ".join(faults) + " |", "|---|" + "---|" * len(faults)]
    for path in catalogue():
        cells = []
        for f in faults:
            o = by_case.get((path, f))
            if o is None:
                cells.append("not run")
            elif o.problem:
                cells.append("**FAULT: %s**" % o.problem)
            elif o.verdict == "stops with message":
                cells.append("stops (%d)" % o.status)
            else:
                cells.append("runs")
        lines.append("| `%s` | %s |" % (path, " | ".join(cells)))
    return "\n".join(lines) + "\n"


class AssetFaults(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.paths = catalogue()
        cls.outcomes, cls.errors = run_all(cls.paths, FAULTS)
        with open(os.path.join(os.path.abspath(BUILD_DIR), "asset-faults.md"), "w") as f:
            f.write(table(cls.outcomes))

    def test_catalogue_is_read_from_the_source(self):
        self.assertTrue(self.paths, "no asset paths found in " + CATALOGUE)
        for path in self.paths:
            self.assertTrue(os.path.exists(os.path.join(BUILD_DIR, path)), path)

    def test_every_case_ran(self):
        self.assertEqual(self.errors, [])
        self.assertEqual(len(self.outcomes), len(self.paths) * len(FAULTS))

    def test_no_crash_hang_or_unclear_stop(self):
        for o in self.outcomes:
            with self.subTest(asset=o.path, fault=o.fault):
                self.assertIsNone(o.problem, o.text[-2000:])

    def test_a_missing_or_empty_file_always_stops_the_game(self):
        for o in self.outcomes:
            if o.fault in ("missing", "empty"):
                with self.subTest(asset=o.path, fault=o.fault):
                    self.assertEqual(o.verdict, "stops with message", o.text[-2000:])


if __name__ == "__main__":
    if len(sys.argv) == 2 and not sys.argv[1].startswith("-"):
        results, problems = run_all(catalogue(), FAULTS)
        with open(sys.argv[1], "w") as out:
            out.write(PREAMBLE + table(results))
        print(table(results))
        sys.exit(1 if problems or any(o.problem for o in results) else 0)
    unittest.main()
