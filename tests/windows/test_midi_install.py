# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The Windows build's library carries the mend of the MIDI player during
install_sound(): the probe (tests/e2e/midiinstall.c, cross-built) plays a
track while no sound is installed, then installs a MIDI driver whose
detect() takes a while, and counts the player's calls into that driver
before its init(). On the library's own timer thread, as on Linux, the
unmended player makes dozens of them."""
import unittest

import winehelper
from winehelper import Display

TRACK = "sounds\\background\\level6.mid"
PROBE_TIMEOUT = 120


class PlayerDuringInstall(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        winehelper.prepare_prefix()

    def test_player_holds_until_the_driver_is_initialised(self):
        display = Display()
        self.addCleanup(display.close)
        probe = winehelper.WineProgram("midiinstall.exe", display=display, args=(TRACK,))
        self.addCleanup(probe.kill)
        status = probe.wait(PROBE_TIMEOUT)
        self.assertEqual(status, 0, probe.text())
        self.assertRegex(probe.text(), r"0 calls before init, [1-9]\d* after")


if __name__ == "__main__":
    unittest.main(verbosity=2)
