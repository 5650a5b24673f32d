# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Two builds of the web zip, the second from scratch in another folder
(the library fetched, checked and built again), are the same bytes."""
import filecmp
import os
import shutil
import subprocess
import unittest
import zipfile

import webhelper

SECOND_BUILD = os.path.join(webhelper.WEB_BUILD, "second-build")


class ReproducibleZip(unittest.TestCase):

    def test_a_second_build_gives_the_same_zip(self):
        first = webhelper.the_zip()
        shutil.rmtree(SECOND_BUILD, ignore_errors=True)
        self.addCleanup(shutil.rmtree, SECOND_BUILD, True)
        result = subprocess.run(["sh", os.path.join(webhelper.TOP, "tools", "build-web.sh"), SECOND_BUILD],
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=1800)
        self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr[-3000:])
        second = webhelper.the_zip(SECOND_BUILD)
        self.assertEqual(os.path.basename(first), os.path.basename(second))
        if not filecmp.cmp(first, second, shallow=False):
            with zipfile.ZipFile(first) as a, zipfile.ZipFile(second) as b:
                differ = [i.filename for i, j in zip(a.infolist(), b.infolist())
                          if (i.filename, i.CRC, i.file_size) != (j.filename, j.CRC, j.file_size)]
            self.fail("the zips differ in %s" % (differ or "their layout"))
        print("\n%s: %d bytes, identical in both builds" % (os.path.basename(first), os.path.getsize(first)))

    def test_the_zip_holds_the_site_in_one_folder(self):
        with zipfile.ZipFile(webhelper.the_zip()) as z:
            names = z.namelist()
            top = names[0]
            self.assertRegex(top, r"^earthguard-[0-9.]+-web/$")
            self.assertTrue(all(n.startswith(top) for n in names))
            inside = {n[len(top):] for n in names}
            for wanted in ("index.html", "page.js", "earthguard.css", "earthguard.js", "earthguard.wasm",
                           "earthguard.data", "freepats/README.txt", "freepats/COPYING.txt",
                           "LICENSES/GPL-3.0-or-later.txt"):
                self.assertIn(wanted, inside)
            page = z.read(top + "index.html").decode()
        # Relative URLs only: nothing from another site, any path serves it.
        self.assertNotRegex(page, r"(src|href)=\"(/|[a-z]+:)")


if __name__ == "__main__":
    unittest.main()
