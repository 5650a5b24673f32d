"""The Debian package, end to end: built with tools/build-deb.sh, installed
with apt, checked with the validators, started through the desktop entry's
command from /, and purged without a trace.

Installing a system package is for CI or on request: this runs only as root
with CI=true or EARTHGUARD_PACKAGE_TEST=1, and reports itself skipped
(status 77) otherwise."""

import glob
import os
import re
import subprocess
import sys
import unittest

from installed import Layout, check_installed_files, check_menu_command_shows_title_and_quits

SKIPPED = 77
TOP = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DEB_BUILD = os.path.abspath(os.environ.get("EARTHGUARD_DEB_BUILD_DIR", os.path.join(TOP, "build-deb")))
APT_ENV = dict(os.environ, DEBIAN_FRONTEND="noninteractive")


def wanted():
    asked = os.environ.get("CI") == "true" or os.environ.get("EARTHGUARD_PACKAGE_TEST") == "1"
    return asked and os.geteuid() == 0


def run(*command, **options):
    return subprocess.run(list(command), capture_output=True, text=True, **options)


def installed():
    status = run("dpkg-query", "-W", "-f=${Status}", "earthguard").stdout
    return status.endswith(" installed")


class DebianPackage(unittest.TestCase):
    def build(self):
        result = run(os.path.join(TOP, "tools", "build-deb.sh"), DEB_BUILD)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        debs = glob.glob(os.path.join(DEB_BUILD, "earthguard_*.deb"))
        self.assertEqual(len(debs), 1, debs)
        self.assertEqual(result.stdout.split()[-1], debs[0])
        return debs[0]

    def check_control(self, deb):
        fields = {}
        for name in ("Package", "Section", "Depends", "Maintainer", "Homepage", "Description"):
            fields[name] = run("dpkg-deb", "-f", deb, name).stdout.strip()
        self.assertEqual(fields["Package"], "earthguard")
        self.assertEqual(fields["Section"], "games")
        self.assertEqual(fields["Homepage"], "")
        self.assertRegex(fields["Maintainer"], r"^\S.* <\S+@\S+>$")
        self.assertTrue(fields["Description"])
        depends = {re.match(r"\s*([^\s(]+)", part).group(1) for part in fields["Depends"].split(",")}
        # The library's ALSA driver ships in its runtime package in this release.
        self.assertLessEqual({"liballegro4.4", "freepats"}, depends, fields["Depends"])

    def purge(self):
        result = run("apt-get", "purge", "-y", "earthguard", env=APT_ENV)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_installs_validates_runs_from_the_menu_command_and_purges_cleanly(self):
        deb = self.build()
        self.check_control(deb)

        result = run("apt-get", "install", "-y", "./" + os.path.basename(deb), cwd=DEB_BUILD, env=APT_ENV)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.addCleanup(lambda: installed() and self.purge())
        self.assertTrue(installed())
        listed = run("dpkg", "-L", "earthguard").stdout.split("\n")
        owned = [p for p in listed if p.startswith("/") and not os.path.isdir(p)]

        layout = Layout("/usr")
        for path in (layout.launcher, layout.binary, layout.config, layout.desktop, layout.metainfo):
            self.assertIn(path, owned)
        check_installed_files(self, layout)
        check_menu_command_shows_title_and_quits(self, layout, os.path.join(DEB_BUILD, "icons", "earthguard.xpm"))

        self.purge()
        self.assertFalse(installed())
        self.assertEqual([p for p in owned if os.path.lexists(p)], [], "files of the package left behind")
        for folder in (layout.privatedir, layout.datadir):
            self.assertFalse(os.path.lexists(folder), folder + " left behind")


if __name__ == "__main__":
    if not wanted():
        print("skipped: installs a system package; runs as root with CI=true or EARTHGUARD_PACKAGE_TEST=1")
        sys.exit(SKIPPED)
    unittest.main(verbosity=2)
