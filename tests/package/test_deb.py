# SPDX-FileCopyrightText: The Earthguard developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The Debian package, as Debian's own tools judge it: built twice with
dpkg-buildpackage (tools/build-deb.sh) from two copies of the source in
different folders, under different umasks, time zones and times, the second
with nocheck, and the source and binary packages compared byte for byte;
lintian pedantic on the source and binaries, hardening-check; the
autopkgtest of debian/tests on the built package;
installed with apt, checked with the validators, started through the
desktop entry's command from /, purged without a trace; piuparts on
Debian 12.

Installing a system package is for CI or on request: this runs only as root
with CI=true or EARTHGUARD_PACKAGE_TEST=1, and reports itself skipped
(status 77) otherwise."""

import glob
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from installed import Layout, check_appstream_compose, check_installed_files, check_menu_command_shows_title_and_quits

SKIPPED = 77
TOP = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DEB_BUILD = os.path.abspath(os.environ.get("EARTHGUARD_DEB_BUILD_DIR", os.path.join(TOP, "build-deb")))
APT_ENV = dict(os.environ, DEBIAN_FRONTEND="noninteractive")

# The two builds: each in its own folder, at its own depth, with the umask
# a shared-group account has, and on the other side of the date line.
# The second leaves the tests out (nocheck), which must change nothing.
BUILDS = (
    ("first", os.path.join(DEB_BUILD, "first"), 0o022, "UTC", {}),
    ("second", os.path.join(DEB_BUILD, "elsewhere", "second"), 0o002, "Pacific/Kiritimati",
     {"DEB_BUILD_OPTIONS": "nocheck", "DEB_BUILD_PROFILES": "nocheck"}),
)


def wanted():
    asked = os.environ.get("CI") == "true" or os.environ.get("EARTHGUARD_PACKAGE_TEST") == "1"
    return asked and os.geteuid() == 0


def run(*command, **options):
    return subprocess.run(list(command), capture_output=True, text=True, **options)


def installed():
    status = run("dpkg-query", "-W", "-f=${Status}", "earthguard").stdout
    return status.endswith(" installed")


def os_release():
    with open("/etc/os-release") as f:
        return dict(re.findall(r'^(\w+)="?([^"\n]*)"?$', f.read(), re.MULTILINE))


def build(out, umask, timezone, options):
    """tools/build-deb.sh into `out`; the names of the files it leaves there."""
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    result = subprocess.run(["sh", "-c", 'umask %04o && exec "$0" "$1"' % umask,
                             os.path.join(TOP, "tools", "build-deb.sh"), out],
                            env=dict(os.environ, TZ=timezone, **options), stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT,
                            text=True)
    with open(out + ".log", "w") as f:
        f.write(result.stdout)
    if result.returncode != 0:
        raise AssertionError("tools/build-deb.sh failed (%s.log):\n%s" % (out, result.stdout[-4000:]))
    return sorted(os.path.basename(p) for pattern in ("earthguard*_*.deb", "earthguard_*.dsc", "earthguard_*.tar.xz")
                  for p in glob.glob(os.path.join(out, pattern)))


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def flag_given(flag):
    """Whether this dpkg's build flags with every hardening feature have `flag`."""
    flags = run("dpkg-buildflags", "--get", "CXXFLAGS", env=dict(os.environ, DEB_BUILD_MAINT_OPTIONS="hardening=+all"))
    return flag in flags.stdout.split()


def start_files_carry_ibt():
    """Whether the C library's start file has the x86 IBT property."""
    scrt1 = run("gcc", "-print-file-name=Scrt1.o").stdout.strip()
    return "IBT" in run("readelf", "-n", scrt1).stdout


def metainfo_names_homepage():
    """Whether the game's AppStream metainfo names its homepage, without
    which the Debian package leaves the metainfo out (debian/rules)."""
    with open(os.path.join(TOP, "packaging", "earthguard.metainfo.xml")) as f:
        return '<url type="homepage">' in f.read()


def apt_mirror():
    """The Debian mirror this machine's apt uses."""
    for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
        with open(path) as f:
            found = re.search(r"^URIs:\s*(\S+)", f.read(), re.MULTILINE)
        if found:
            return found.group(1)
    if os.path.exists("/etc/apt/sources.list"):
        with open("/etc/apt/sources.list") as f:
            found = re.search(r"^deb\s+(?:\[[^]]*\]\s+)?(\S+)", f.read(), re.MULTILINE)
        if found:
            return found.group(1)
    return None


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.debs = {}
        for name, out, umask, timezone, options in BUILDS:
            started = time.monotonic()
            cls.debs[name] = build(out, umask, timezone, options)
            print("%s build (umask %04o, TZ=%s) in %s: %.0f s" % (name, umask, timezone, out,
                                                                  time.monotonic() - started), flush=True)
        cls.out = BUILDS[0][1]
        cls.deb = os.path.join(cls.out, "earthguard_%s_%s.deb" % (cls.version(), cls.arch()))
        cls.tree = tempfile.mkdtemp(prefix="package-tree-", dir=DEB_BUILD)
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.tree], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tree, ignore_errors=True)

    @staticmethod
    def version():
        return run("dpkg-parsechangelog", "-l", os.path.join(TOP, "debian", "changelog"), "-S", "Version").stdout.strip()

    @staticmethod
    def arch():
        return run("dpkg", "--print-architecture").stdout.strip()

    def built_xpm(self):
        """The window icon the package build compiled into the game."""
        gnu_type = run("dpkg-architecture", "-q", "DEB_HOST_GNU_TYPE").stdout.strip()
        upstream = self.version().rsplit("-", 1)[0]
        return os.path.join(self.out, "src", "earthguard-" + upstream, "obj-" + gnu_type, "icons",
                            "earthguard.xpm")

    def test_two_builds_with_and_without_tests_give_byte_identical_packages(self):
        first, second = (self.debs[name] for name, _, _, _, _ in BUILDS)
        upstream = self.version().rsplit("-", 1)[0]
        self.assertEqual(first, sorted(["earthguard-dbgsym_%s_%s.deb" % (self.version(), self.arch()),
                                        os.path.basename(self.deb), "earthguard_%s.dsc" % self.version(),
                                        "earthguard_%s.debian.tar.xz" % self.version(),
                                        "earthguard_%s.orig.tar.xz" % upstream]))
        self.assertEqual(first, second)
        for deb in first:
            paths = [os.path.join(out, deb) for _, out, _, _, _ in BUILDS]
            if sha256(paths[0]) != sha256(paths[1]):
                report = os.path.join(DEB_BUILD, deb + ".diffoscope.txt")
                run("diffoscope", "--text", report, *paths)
                with open(report) as f:
                    self.fail("%s differs between the builds (%s):\n%s" % (deb, report, f.read()[:6000]))

    def test_the_tests_ran_in_the_first_build_and_not_in_the_nocheck_build(self):
        with open(BUILDS[0][1] + ".log") as f:
            checked = f.read()
        with open(BUILDS[1][1] + ".log") as f:
            unchecked = f.read()
        counted = re.search(r"100% tests passed, 0 tests failed out of (\d+)", checked)
        self.assertIsNotNone(counted, "no passing test run in the first build's log")
        self.assertGreater(int(counted.group(1)), 100, "the unit tests did not run")
        for name in ("soak", "assets_test_assets", "assets_test_music", "assets_test_pickup_colours"):
            self.assertRegex(checked, r"Test +#\d+: %s \.+ +Passed" % name)
        self.assertNotIn("tests passed", unchecked)

    def test_the_build_links_only_the_game_and_the_tests_it_runs(self):
        """No benchmark, no developer tool and, under nocheck, no test."""
        def linked(log_path):
            with open(log_path) as f:
                outputs = re.findall(r"(?:^| )-o (\S+)", f.read(), re.MULTILINE)
            return sorted({os.path.basename(o) for o in outputs if not o.endswith(".o")})
        self.assertEqual(linked(BUILDS[0][1] + ".log"), ["earthguard", "soak", "unit_tests"])
        self.assertEqual(linked(BUILDS[1][1] + ".log"), ["earthguard"])

    def test_lintian_pedantic_on_source_and_binaries_finds_nothing_not_overridden(self):
        changes = glob.glob(os.path.join(self.out, "earthguard_*.changes"))
        self.assertEqual(len(changes), 1, changes)
        with open(changes[0]) as f:
            self.assertIn(".dsc", f.read(), "the .changes has no source package")
        result = run("lintian", "-EvIL", "+pedantic", "--display-experimental", changes[0])
        tags = re.findall(r"^([EWIPX]): (\S+?)(?: source)?: (\S+)(.*)$", result.stdout, re.MULTILINE)
        for tag in tags:
            print("lintian %s: %s: %s%s" % tag)
        # Experimental (X) tags are shown for the log; every other one is
        # either overridden with its reason or a fault.
        self.assertEqual([t for t in tags if t[0] in "EWIP"], [], result.stdout + result.stderr)
        # 0 without an error tag, 1 with one; 2 when lintian itself failed.
        self.assertIn(result.returncode, (0, 1), result.stdout + result.stderr)

    def test_appstream_validate_tree_passes_on_the_package_as_lintian_runs_it(self):
        # Lintian from Debian 13 on runs this on the host that lints and
        # warns when it does not pass; AppStream 1.x fails a desktop
        # application's metainfo that names no homepage.
        metainfo = os.path.join(self.tree, "usr", "share", "metainfo")
        self.assertEqual(os.path.isdir(metainfo), metainfo_names_homepage(), metainfo)
        result = run("appstreamcli", "validate-tree", "--no-net", self.tree)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_every_compile_and_link_had_the_hardening_flags(self):
        # GCC builds position-independent code by default on Debian, so
        # dpkg no longer passes -fPIE; hardening-check sees PIE on the binary.
        result = run("blhc", "--all", "--ignore-flag", "-fPIE", "--ignore-flag", "-pie", BUILDS[0][1] + ".log")
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))

    def test_hardening_check_passes_every_check_the_toolchain_can_pass(self):
        binary = os.path.join(self.tree, "usr", "lib", "games", "earthguard", "earthguard")
        result = run("hardening-check", binary)
        checks = dict(re.findall(r"^ ([^:]+): (.*)$", result.stdout, re.MULTILINE))
        required = ["Position Independent Executable", "Stack protected", "Fortify Source functions",
                    "Read-only relocations", "Immediate binding"]
        failing = {name: checks.get(name, "missing") for name in required if not checks.get(name, "").startswith("yes")}
        # Debian 12's dpkg gives no -fstack-clash-protection; where it is
        # given, "unknown" means no function of the game needed a probe.
        if flag_given("-fstack-clash-protection"):
            name = "Stack clash protection"
            if not checks.get(name, "").startswith(("yes", "unknown")):
                failing[name] = checks.get(name, "missing")
        # A binary carries the control-flow property only if every object
        # linked in does, the C library's start files too: Debian 13's have
        # none, whatever flags the game is built with (blhc checks them).
        if flag_given("-fcf-protection") and start_files_carry_ibt():
            name = "Control flow integrity"
            if not checks.get(name, "").startswith("yes"):
                failing[name] = checks.get(name, "missing")
        self.assertEqual(failing, {}, result.stdout + result.stderr)

    def test_debug_symbols_are_in_the_dbgsym_package(self):
        binary = os.path.join(self.tree, "usr", "lib", "games", "earthguard", "earthguard")
        build_id = re.search(r"Build ID: ([0-9a-f]+)", run("readelf", "-n", binary).stdout).group(1)
        dbgsym = os.path.join(self.out, "earthguard-dbgsym_%s_%s.deb" % (self.version(), self.arch()))
        listing = run("dpkg-deb", "-c", dbgsym).stdout
        self.assertIn("./usr/lib/debug/.build-id/%s/%s.debug" % (build_id[:2], build_id[2:]), listing)
        self.assertNotIn(".debug_info", run("readelf", "-S", binary).stdout, "the game itself is not stripped")

    def test_control_fields(self):
        fields = {name: run("dpkg-deb", "-f", self.deb, name).stdout.strip()
                  for name in ("Package", "Section", "Depends", "Maintainer", "Homepage", "Description")}
        self.assertEqual(fields["Package"], "earthguard")
        self.assertEqual(fields["Section"], "games")
        self.assertEqual(fields["Homepage"], "")
        self.assertRegex(fields["Maintainer"], r"^\S.* <\S+@\S+>$")
        self.assertTrue(fields["Description"])
        depends = {re.match(r"\s*([^\s(:]+)", part).group(1) for part in fields["Depends"].split(",")}
        # The Allegro runtime's package name changes between releases
        # (liballegro4.4, liballegro4.4t64): it is whichever package ships
        # the library the game links, here. Its ALSA driver comes with it.
        owner = run("dpkg-query", "-S", "*/liballeg.so.4.4*").stdout
        runtimes = {line.split(":")[0] for line in owner.splitlines() if line.strip()}
        self.assertTrue(runtimes, "no installed package ships liballeg.so.4.4")
        self.assertTrue(runtimes & depends, "%s does not name the Allegro runtime %s" % (fields["Depends"], runtimes))
        self.assertIn("freepats", depends, fields["Depends"])

    def test_autopkgtest_passes_on_the_built_package(self):
        dsc = os.path.join(self.out, "earthguard_%s.dsc" % self.version())
        output = os.path.join(DEB_BUILD, "autopkgtest")
        shutil.rmtree(output, ignore_errors=True)
        self.addCleanup(lambda: installed() and self.purge())
        started = time.monotonic()
        result = run("autopkgtest", "--output-dir=" + output, self.deb, dsc, "--", "null", env=APT_ENV)
        print("autopkgtest: %.0f s" % (time.monotonic() - started), flush=True)
        self.assertEqual(result.returncode, 0, (result.stdout + result.stderr)[-6000:])
        with open(os.path.join(output, "summary")) as f:
            self.assertRegex(f.read(), r"^installed-game +PASS", "summary")

    def purge(self):
        result = run("apt-get", "purge", "-y", "earthguard", env=APT_ENV)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_installs_validates_runs_from_the_menu_command_and_purges_cleanly(self):
        result = run("apt-get", "install", "-y", "./" + os.path.basename(self.deb), cwd=self.out, env=APT_ENV)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.addCleanup(lambda: installed() and self.purge())
        self.assertTrue(installed())
        listed = run("dpkg", "-L", "earthguard").stdout.split("\n")
        owned = [p for p in listed if p.startswith("/") and not os.path.isdir(p)]

        layout = Layout("/usr", with_metainfo=metainfo_names_homepage())
        for path in (layout.launcher, layout.binary, layout.config, layout.sysconfig, layout.desktop):
            self.assertIn(path, owned)
        self.assertEqual(layout.metainfo in owned, layout.with_metainfo, layout.metainfo)
        self.assertEqual(os.readlink(layout.config), layout.sysconfig)
        conffiles = run("dpkg-query", "-W", "-f=${Conffiles}", "earthguard").stdout.split()
        self.assertIn(layout.sysconfig, conffiles)
        check_installed_files(self, layout)
        if layout.with_metainfo:
            check_appstream_compose(self, self.tree)
        check_menu_command_shows_title_and_quits(self, layout, self.built_xpm())

        self.purge()
        self.assertFalse(installed())
        self.assertEqual([p for p in owned if os.path.lexists(p)], [], "files of the package left behind")
        for folder in (layout.privatedir, layout.datadir, os.path.dirname(layout.sysconfig)):
            self.assertFalse(os.path.lexists(folder), folder + " left behind")

    def test_piuparts_installs_removes_and_purges_in_a_fresh_debian_12(self):
        release = os_release()
        if (release.get("ID"), release.get("VERSION_ID")) != ("debian", "12"):
            self.skipTest("piuparts runs on Debian 12 hosts; this is %s" % release.get("PRETTY_NAME", "unknown"))
        mirror = apt_mirror()
        self.assertIsNotNone(mirror, "no apt mirror found in /etc/apt")
        log = os.path.join(DEB_BUILD, "piuparts.log")
        started = time.monotonic()
        result = run("piuparts", "--distribution=bookworm", "--mirror=%s main" % mirror, "--no-upgrade-test",
                     "--tmpdir=" + DEB_BUILD, "--log-file=" + log, self.deb)
        print("piuparts: %.0f s" % (time.monotonic() - started), flush=True)
        with open(log) as f:
            text = f.read()
        self.assertEqual(result.returncode, 0, text[-6000:])
        self.assertIn("PASS: All tests.", text)


if __name__ == "__main__":
    if not wanted():
        print("skipped: installs a system package; runs as root with CI=true or EARTHGUARD_PACKAGE_TEST=1")
        sys.exit(SKIPPED)
    unittest.main(verbosity=2)
