# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The mended library's MIDI player holds while install_sound() chooses a
driver: run by mended-allegro.sh with the mended library on LD_LIBRARY_PATH.
On Debian's own library the probe reports the calls the player makes into a
driver before its init() (the fault sent upstream with the patch)."""

import os
import subprocess
import tempfile
import unittest

import harness

BUILD = os.environ.get("EARTHGUARD_BUILD_DIR", "../../build")
PROBE = os.path.join(BUILD, "tests", "midiinstall")
TRACK = os.path.join(BUILD, "sounds", "background", "level6.mid")


class PlayerDuringInstall(unittest.TestCase):
    def test_player_holds_until_the_driver_is_initialised(self):
        with harness.Display() as display, tempfile.TemporaryDirectory() as empty:
            # An empty folder: no allegro.cfg of the game's to choose drivers.
            probe = subprocess.run([os.path.abspath(PROBE), os.path.abspath(TRACK)], cwd=empty,
                                   env=display.env(), capture_output=True, text=True, timeout=60)
        self.assertEqual(probe.returncode, 0, probe.stdout + probe.stderr)
        self.assertRegex(probe.stdout, r"0 calls before init, [1-9]\d* after")


if __name__ == "__main__":
    unittest.main(verbosity=2)
