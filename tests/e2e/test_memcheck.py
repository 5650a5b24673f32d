# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The real binary under valgrind's memcheck: start, leave the title screen,
play for a few seconds with shots and movement, quit with Esc. No memory
errors and no definite leaks may be reported (the library's own are
suppressed in tests/sanitizers/valgrind.supp)."""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import BUILD_DIR, Display, differing_pixels, pcx_image, silent_alsa_env, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
SUPPRESSIONS = os.path.join(HERE, "..", "sanitizers", "valgrind.supp")


def sanitizer_build():
    try:
        with open(os.path.join(BUILD_DIR, "CMakeCache.txt")) as f:
            return re.search(r"^EARTHGUARD_SANITIZE:BOOL=(ON|TRUE|1)$", f.read(), re.M) is not None
    except OSError:
        return False


@unittest.skipIf(shutil.which("valgrind") is None, "valgrind is not installed")
@unittest.skipIf(sanitizer_build(), "a sanitizer build does not run under valgrind")
class Memcheck(unittest.TestCase):
    def test_a_short_game_has_no_memory_errors_and_no_definite_leaks(self):
        build = os.path.abspath(BUILD_DIR)
        title = pcx_image("images/instructions.pcx")
        with tempfile.TemporaryDirectory() as tmp, Display() as display:
            log = os.path.join(tmp, "memcheck.log")
            command = ["valgrind", "--tool=memcheck", "--error-exitcode=99", "--leak-check=full",
                       "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite",
                       "--num-callers=30", "--suppressions=" + SUPPRESSIONS, "--log-file=" + log,
                       os.path.join(build, "earthguard")]
            game = subprocess.Popen(command, cwd=build, env=display.env(**silent_alsa_env(tmp)),
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                shown = wait_until(lambda: differing_pixels(display.screenshot(), title) == 0, timeout=90, interval=0.5)
                self.assertTrue(shown, "no title screen under valgrind")
                display.hold("Return", 0.5)
                self.assertTrue(wait_until(lambda: differing_pixels(display.screenshot(), title) > 0, timeout=30))
                time.sleep(2.5)  # the "Level 1" banner
                for keys in (["space", "d"], ["space", "Left"], ["space", "a", "Right"]):
                    for k in keys:
                        display.xdotool("keydown", k)
                    time.sleep(1.0)
                    for k in keys:
                        display.xdotool("keyup", k)
                display.hold("Escape", 0.5)
                status = game.wait(timeout=120)
            finally:
                if game.poll() is None:
                    game.kill()
                    game.wait()
            with open(log) as f:
                report = f.read()
        self.assertIn("ERROR SUMMARY: 0 errors", report, report[-6000:])
        self.assertNotRegex(report, r"definitely lost: [1-9]", report[-6000:])
        self.assertEqual(status, 0, report[-6000:])


if __name__ == "__main__":
    unittest.main()
