# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Two builds of the Windows zip, the second from scratch in another folder
(the library fetched, checked, mended and built again), are the same bytes."""
import filecmp
import os
import shutil
import subprocess
import unittest
import zipfile

import winehelper

SECOND_BUILD = os.path.join(winehelper.WINDOWS_BUILD, "second-build")


class ReproducibleZip(unittest.TestCase):

    def test_a_second_build_gives_the_same_zip(self):
        first = winehelper.the_zip()
        shutil.rmtree(SECOND_BUILD, ignore_errors=True)
        self.addCleanup(shutil.rmtree, SECOND_BUILD, True)
        result = subprocess.run(["sh", os.path.join(winehelper.TOP, "tools", "build-windows.sh"), SECOND_BUILD],
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=1800)
        self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr[-3000:])
        second = os.path.join(SECOND_BUILD, os.path.basename(first))
        if not filecmp.cmp(first, second, shallow=False):
            with zipfile.ZipFile(first) as a, zipfile.ZipFile(second) as b:
                differ = [i.filename for i, j in zip(a.infolist(), b.infolist())
                          if (i.filename, i.CRC, i.file_size) != (j.filename, j.CRC, j.file_size)]
            self.fail("the zips differ in %s" % (differ or "their layout"))
        print("\n%s: %d bytes, identical in both builds" % (os.path.basename(first), os.path.getsize(first)))


if __name__ == "__main__":
    unittest.main()
