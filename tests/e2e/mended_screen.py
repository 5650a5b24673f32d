# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The mended library's X11 window image starts black: run by
mended-allegro.sh with the mended library on LD_LIBRARY_PATH. The probe sets
a windowed mode through a driver whose init() returns only once the
library's window thread has put the screen's image into the window, so
before set_gfx_mode() clears it; under valgrind's memcheck, Debian's
own library sends uninitialised bytes then (the fault sent upstream with the
patch) and the mended one none. The X server has no MIT-SHM, so the image
is the library's own memory: a shared memory image starts zeroed, which
hides the fault wherever the server can attach one."""

import os
import re
import subprocess
import tempfile
import unittest

import harness

BUILD = os.environ.get("EARTHGUARD_BUILD_DIR", "../../build")
PROBE = os.path.join(BUILD, "tests", "screenimage")
# valgrind 3.19 names the buffer "vector[...]", 3.24 its index.
UNINITIALISED = re.compile(r"writev\(vector\[[^]]*\]\) points to uninitialised byte\(s\)")


def memcheck(display, library_path):
    """The probe's exit status and memcheck's report, on the library that
    library_path (or, when None, the system) gives."""
    env = display.env()
    env.pop("LD_LIBRARY_PATH", None)
    if library_path:
        env["LD_LIBRARY_PATH"] = library_path
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "memcheck.log")
        probe = subprocess.run(["valgrind", "--tool=memcheck", "--log-file=" + log, os.path.abspath(PROBE)],
                               cwd=folder, env=env, capture_output=True, text=True, timeout=180)
        with open(log) as f:
            return probe.returncode, probe.stdout + probe.stderr, f.read()


class WindowImage(unittest.TestCase):
    def test_the_window_is_never_sent_memory_nobody_wrote(self):
        mended = os.environ.get("LD_LIBRARY_PATH", "")
        self.assertTrue(mended, "run by mended-allegro.sh, with the mended library on LD_LIBRARY_PATH")
        with harness.Display(without=("MIT-SHM",)) as display:
            status, output, report = memcheck(display, mended)
            self.assertEqual(status, 0, output + report[-4000:])
            self.assertRegex(report, r"ERROR SUMMARY: 0 errors", report[-4000:])
            # The probe reaches the gap: on Debian's library the same run
            # shows the fault.
            status, output, report = memcheck(display, None)
            self.assertEqual(status, 0, output)
            self.assertRegex(report, UNINITIALISED, "Debian's library no longer shows the fault: " + report[-4000:])
            self.assertIsNone(re.search(r"ERROR SUMMARY: 0 errors", report))


if __name__ == "__main__":
    unittest.main(verbosity=2)
