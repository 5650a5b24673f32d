# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The cross-built unit tests, run under wine from the game's folder on C:,
where they load the zip's own images and sounds."""
import unittest

import winehelper


class UnitTestsUnderWine(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        winehelper.prepare_prefix()

    def test_z_drive_is_hidden(self):
        self.assertTrue(winehelper.z_drive_hidden(), "the prefix still maps the Linux file system as Z:")

    def test_all_unit_tests_pass(self):
        result = winehelper.wine("C:\\%s\\unit_tests.exe" % winehelper.GAME_FOLDER, "--gtest_brief=1",
                                 cwd=winehelper.GAME_DIR, capture_output=True, text=True, timeout=300)
        print(result.stdout.strip().splitlines()[-1] if result.stdout.strip() else "(no output)")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("[  PASSED  ]", result.stdout)
        self.assertNotIn("FAILED", result.stdout)


if __name__ == "__main__":
    unittest.main()
