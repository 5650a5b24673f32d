# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The zip as a player and a redistributor get it: entries dated from the
release's commit, a folder entry for every folder, the licences of what it
holds and of nothing else, where the source is, and the notices of the
libraries inside the exe."""
import os
import re
import subprocess
import time
import unittest
import zipfile

import winehelper


def release_time():
    epoch = os.environ.get("SOURCE_DATE_EPOCH") or subprocess.run(
        ["git", "-C", winehelper.TOP, "log", "-1", "--format=%ct"], capture_output=True, text=True,
        check=True).stdout.strip()
    when = time.gmtime(int(epoch))
    # A zip entry keeps its time to two seconds.
    return tuple(when[:5]) + (when.tm_sec // 2 * 2,)


class WindowsZip(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.path = winehelper.the_zip()
        with zipfile.ZipFile(cls.path) as z:
            cls.entries = z.infolist()
            cls.texts = {i.filename.split("/", 1)[1]: z.read(i).decode("utf-8", "replace")
                         for i in cls.entries if i.filename.endswith(".txt")}
        cls.version = re.search(r"earthguard-([\d.]+)-windows", os.path.basename(cls.path)).group(1)

    def test_every_entry_is_dated_from_the_release_commit(self):
        wanted = release_time()
        self.assertGreater(wanted, (1980, 1, 1, 0, 0, 0))
        dated = {i.date_time for i in self.entries}
        self.assertEqual(dated, {wanted})

    def test_every_folder_has_its_entry(self):
        names = {i.filename for i in self.entries}
        for name in names:
            parts = name.rstrip("/").split("/")
            for n in range(1, len(parts)):
                self.assertIn("/".join(parts[:n]) + "/", names, "no folder entry on the way to " + name)
        for folder in ("images/", "sounds/", "freepats/", "LICENSES/"):
            self.assertTrue(any(n.split("/", 1)[1] == folder for n in names), folder)

    def test_only_the_licences_of_what_it_holds(self):
        licences = sorted(n for n in self.texts if n.startswith("LICENSES/"))
        self.assertEqual(licences, ["LICENSES/GPL-3.0-or-later.txt"])
        self.assertIn("GNU GENERAL PUBLIC LICENSE", self.texts["LICENSES/GPL-3.0-or-later.txt"])
        self.assertIn("GNU GENERAL PUBLIC LICENSE", self.texts["freepats/COPYING.txt"])
        self.assertIn("FreePats", self.texts["freepats/README.txt"])

    def test_says_where_the_source_is(self):
        offer = self.texts["SOURCE.txt"]
        self.assertIn("earthguard-%s.tar.xz" % self.version, offer)
        self.assertIn("same release folder", offer)
        self.assertIn("SOURCE.txt", self.texts["README.txt"])

    def test_notices_of_the_libraries_in_the_exe(self):
        notices = self.texts["THIRD-PARTY-NOTICES.txt"]
        for needed in ("Allegro is gift-ware",                     # the Allegro library's licence
                       "2011-2016 mingw-w64 project",              # winpthreads, expat
                       "Permission is hereby granted, free of charge",
                       "2010 Lockless Inc.",                       # its pthread.h, BSD-3-clause
                       "Neither the name of Lockless Inc.",
                       "The Regents of the University of California",
                       "freepats\\README.txt"):
            self.assertIn(needed, notices)
        self.assertIn("THIRD-PARTY-NOTICES.txt", self.texts["README.txt"])


if __name__ == "__main__":
    unittest.main()
