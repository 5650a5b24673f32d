# SPDX-FileCopyrightText: The Earthguard developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""tools/release.sh in a temporary clone of the committed tree with a
temporary tag: the tarball the same bytes on two runs under different
umasks, holding exactly the tracked files but debian/; SHA256SUMS right;
an untagged or changed tree refused."""

import hashlib
import os
import subprocess
import tarfile
import tempfile
import unittest

TOP = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
VERSION = "1.0.0"


def run(*command, cwd, umask=0o022, **env):
    return subprocess.run(["sh", "-c", 'umask %04o && exec "$@"' % umask, "sh"] + list(command), cwd=cwd,
                          capture_output=True, text=True, env=dict(os.environ, **env))


class Release(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.clone = os.path.join(cls.tmp.name, "clone")
        subprocess.run(["git", "clone", "-q", "--no-hardlinks", TOP, cls.clone], check=True)
        # Once the release is tagged the source carries that tag: the clone
        # drops it, so the tests choose whether HEAD is tagged.
        subprocess.run(["git", "tag", "-d", "v" + VERSION], cwd=cls.clone, capture_output=True)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def release(self, out, *flags, umask=0o022):
        return run(os.path.join(self.clone, "tools", "release.sh"), *flags, VERSION, out, cwd=self.clone,
                   umask=umask, EARTHGUARD_RELEASE_TARBALL_ONLY="1")

    def tag(self):
        subprocess.run(["git", "-c", "user.name=t", "-c", "user.email=t@t", "tag", "-a", "-m", "test",
                        "v" + VERSION], cwd=self.clone, check=True)
        self.addCleanup(subprocess.run, ["git", "tag", "-d", "v" + VERSION], cwd=self.clone,
                        capture_output=True)

    def test_tagged_release_is_deterministic_and_complete(self):
        self.tag()
        outs = [os.path.join(self.tmp.name, name) for name in ("one", "two")]
        for out, umask in zip(outs, (0o022, 0o002)):
            result = self.release(out, umask=umask)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        tarball = "earthguard-%s.tar.xz" % VERSION
        with open(os.path.join(outs[0], tarball), "rb") as a, open(os.path.join(outs[1], tarball), "rb") as b:
            first, second = a.read(), b.read()
        self.assertEqual(hashlib.sha256(first).hexdigest(), hashlib.sha256(second).hexdigest())
        with open(os.path.join(outs[0], "SHA256SUMS")) as f:
            self.assertEqual(f.read(), "%s  %s\n" % (hashlib.sha256(first).hexdigest(), tarball))

        tracked = subprocess.run(["git", "ls-files"], cwd=self.clone, capture_output=True, text=True,
                                 check=True).stdout.split("\n")
        wanted = sorted("earthguard-%s/%s" % (VERSION, p) for p in tracked if p and not p.startswith("debian/"))
        with tarfile.open(os.path.join(outs[0], tarball)) as t:
            members = t.getmembers()
        self.assertEqual([m.name for m in members], wanted)
        self.assertEqual({(m.uid, m.gid, m.mode & 0o022) for m in members}, {(0, 0, 0)})
        self.assertEqual(len({m.mtime for m in members}), 1)

    def test_untagged_tree_is_refused_unless_asked(self):
        out = os.path.join(self.tmp.name, "untagged")
        refused = self.release(out)
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn("no tag v" + VERSION, refused.stderr)
        allowed = self.release(out, "--untagged")
        self.assertEqual(allowed.returncode, 0, allowed.stdout + allowed.stderr)
        self.assertTrue(os.path.isfile(os.path.join(out, "earthguard-%s.tar.xz" % VERSION)))

    def test_changed_tree_is_refused(self):
        path = os.path.join(self.clone, "NEWS")
        with open(path) as f:
            news = f.read()
        self.addCleanup(lambda: open(path, "w").write(news))
        with open(path, "a") as f:
            f.write("\n")
        refused = self.release(os.path.join(self.tmp.name, "changed"), "--untagged")
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn("changes git sees", refused.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
