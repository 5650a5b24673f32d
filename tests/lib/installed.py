# SPDX-FileCopyrightText: The Earthguard developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks shared by the staging-tree and the Debian package tests: the files
an installation puts in place, and the installed game started the way the
desktop menu starts it."""

import ctypes
import gzip
import os
import re
import shlex
import subprocess
import tempfile

import yaml


from harness import Display, Game, differing_pixels, silent_alsa_env, wait_until
from PIL import Image

ICON_SIZES = (16, 32, 48, 64, 128, 256)
APPSTREAM_ID = "org.earthguard.earthguard"


class Layout:
    """Where an installation below `prefix` keeps each of its files."""

    def __init__(self, prefix, with_metainfo=True):
        self.prefix = prefix
        self.launcher = os.path.join(prefix, "games", "earthguard")
        self.privatedir = os.path.join(prefix, "lib", "games", "earthguard")
        self.binary = os.path.join(self.privatedir, "earthguard")
        # The library reads allegro.cfg beside the game; that is a link to
        # the config in the system's config folder.
        self.config = os.path.join(self.privatedir, "allegro.cfg")
        sysconfdir = "/etc" if prefix == "/usr" else os.path.join(prefix, "etc")
        self.sysconfig = os.path.join(sysconfdir, "earthguard", "allegro.cfg")
        self.datadir = os.path.join(prefix, "share", "games", "earthguard")
        self.desktop = os.path.join(prefix, "share", "applications", APPSTREAM_ID + ".desktop")
        self.metainfo = os.path.join(prefix, "share", "metainfo", APPSTREAM_ID + ".metainfo.xml")
        # The Debian package leaves the metainfo out until the game has a
        # homepage (debian/rules says why).
        self.with_metainfo = with_metainfo
        self.manpage = os.path.join(prefix, "share", "man", "man6", "earthguard.6.gz")

    def icon(self, size):
        return os.path.join(self.prefix, "share", "icons", "hicolor", "%dx%d" % (size, size), "apps",
                            "earthguard.png")


def run(*command):
    return subprocess.run(list(command), capture_output=True, text=True)


def appstream_version():
    """AppStream's version as a tuple of numbers, e.g. (0, 16, 1)."""
    found = re.search(r"(\d+)\.(\d+)\.(\d+)", run("appstreamcli", "--version").stdout)
    return tuple(int(n) for n in found.groups())


def appstream_notes_accepted():
    """The (tag, detail) pairs AppStream's checks may report on our metadata.
    The game has no homepage, and the metadata names none: AppStream 1.x
    reports the missing <url type="homepage"> (as a warning, so that its
    validator exits 3). AppStream before 1.0 (Debian 12's 0.16) does not
    know the <developer> element that 1.0 introduced in place of
    <developer_name>, and notes it as an unknown tag."""
    accepted = {("url-homepage-missing", "")}
    if appstream_version() < (1, 0, 0):
        accepted.add(("unknown-tag", "developer"))
    return accepted


def appstream_validation_notes(output):
    """The notes in `appstreamcli validate` output: (severity, tag, detail)."""
    return [(severity, tag, detail or "")
            for severity, tag, detail in re.findall(r"^([EWIP]): \S+: (\S+)(?: (.*?))?\s*$", output, re.MULTILINE)]


def appstream_compose_hints(root, work):
    """Composes the AppStream catalogue of the tree below `root` into
    `work`; returns the hints, (tag, detail) pairs, and the catalogue's text."""
    result = run("appstreamcli", "compose", "--no-net", "--no-color", "--origin=earthguard",
                 "--result-root=" + os.path.join(work, "out"), "--hints-dir=" + os.path.join(work, "hints"), root)
    if result.returncode != 0:
        raise AssertionError("appstreamcli compose failed:\n" + result.stdout + result.stderr)
    # The report has the hint definitions, then each unit's hints; an
    # AppStream with nothing to say may write none.
    report = os.path.join(work, "hints", "earthguard.hints.yaml")
    documents = []
    if os.path.exists(report):
        with open(report) as f:
            documents = list(yaml.safe_load_all(f))
    units = [unit for document in documents for unit in document or [] if isinstance(unit, dict) and "Hints" in unit]
    hints = []
    for unit in units:
        for per_component in unit["Hints"]:
            for hint in (h for component_hints in per_component.values() for h in component_hints):
                tag = hint["tag"]
                detail = (hint.get("variables") or {}).get("hint") or ""
                hints.append((tag[4:] if tag.startswith("asv-") else tag, detail))
    catalogue = os.path.join(work, "out", "usr", "share", "swcatalog", "xml", "earthguard.xml.gz")
    with gzip.open(catalogue, "rt", encoding="utf-8") as f:
        return hints, f.read()


def desktop_entry(path):
    """The keys of the [Desktop Entry] group."""
    keys, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("["):
                group = line.strip("[]")
            elif "=" in line and group == "Desktop Entry":
                key, value = line.split("=", 1)
                keys[key] = value
    return keys


def menu_command(path):
    """The program a desktop menu runs for the entry: the Exec key with the
    desktop string escapes undone and then split by its quoting rules."""
    exec_value = desktop_entry(path)["Exec"]
    unescaped = re.sub(r"\\(.)", lambda m: {"s": " ", "n": "\n", "t": "\t", "r": "\r"}.get(m.group(1), m.group(1)),
                       exec_value)
    words = shlex.split(unescaped.replace("%%", "%"))
    return words


def patch_index(config_path):
    with open(config_path) as f:
        match = re.search(r"^\s*patches\s*=\s*(\S.*?)\s*$", f.read(), re.MULTILINE)
    return match.group(1) if match else None


def read_xpm(path):
    """An XPM's size and pixels: an (r, g, b) tuple, or None where transparent."""
    with open(path) as f:
        strings = re.findall(r'"([^"]*)"', f.read())
    w, h, ncolours, cpp = map(int, strings[0].split()[:4])
    colours = {}
    for entry in strings[1:1 + ncolours]:
        value = entry[cpp:].split()[1]
        colours[entry[:cpp]] = None if value == "None" else tuple(int(value[i:i + 2], 16) for i in (1, 3, 5))
    pixels = [[colours[row[x * cpp:(x + 1) * cpp]] for x in range(w)] for row in strings[1 + ncolours:]]
    return (w, h), pixels


class _WMHints(ctypes.Structure):
    _fields_ = [("flags", ctypes.c_long), ("input", ctypes.c_int), ("initial_state", ctypes.c_int),
                ("icon_pixmap", ctypes.c_ulong), ("icon_window", ctypes.c_ulong), ("icon_x", ctypes.c_int),
                ("icon_y", ctypes.c_int), ("icon_mask", ctypes.c_ulong), ("window_group", ctypes.c_ulong)]


class _Visual(ctypes.Structure):
    _fields_ = [("ext_data", ctypes.c_void_p), ("visualid", ctypes.c_ulong), ("c_class", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


def window_icon(display_name, window):
    """The icon a window gives the window manager through its WM_HINTS, in
    the form read_xpm returns; None if it gives none."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XGetWMHints.restype = ctypes.POINTER(_WMHints)
    x.XGetWMHints.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
    x.XGetImage.restype = ctypes.POINTER(_XImage)
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x.XGetPixel.restype = ctypes.c_ulong
    x.XGetPixel.argtypes = [ctypes.POINTER(_XImage), ctypes.c_int, ctypes.c_int]
    x.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XDefaultScreen.argtypes = [ctypes.c_void_p]
    x.XDefaultVisual.restype = ctypes.POINTER(_Visual)
    x.XDefaultVisual.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XFree.argtypes = [ctypes.c_void_p]
    icon_pixmap_hint, icon_mask_hint, z_pixmap, all_planes = 1 << 2, 1 << 5, 2, 0xFFFFFFFF

    display = x.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError("cannot open display " + display_name)
    try:
        hints_pointer = x.XGetWMHints(display, window)
        if not hints_pointer:
            return None
        hints = hints_pointer.contents
        flags, pixmap, mask = hints.flags, hints.icon_pixmap, hints.icon_mask
        x.XFree(hints_pointer)
        if not flags & icon_pixmap_hint:
            return None

        root, ux, uy = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        x.XGetGeometry(display, pixmap, *(ctypes.byref(v) for v in (root, ux, uy, w, h, border, depth)))
        w, h = w.value, h.value

        def grab(drawable):
            image = x.XGetImage(display, drawable, 0, 0, w, h, all_planes, z_pixmap)
            values = [[x.XGetPixel(image, px, py) for px in range(w)] for py in range(h)]
            x.XDestroyImage(image)
            return values

        def channel(value, channel_mask):
            shift = (channel_mask & -channel_mask).bit_length() - 1
            return (value & channel_mask) >> shift

        # A pixmap has no visual of its own; the icon's is the screen's.
        visual = x.XDefaultVisual(display, x.XDefaultScreen(display)).contents
        masks = (visual.red_mask, visual.green_mask, visual.blue_mask)
        colour = grab(pixmap)
        opaque = grab(mask) if flags & icon_mask_hint and mask else [[1] * w for _ in range(h)]
        pixels = [[tuple(channel(colour[py][px], m) for m in masks) if opaque[py][px] else None
                   for px in range(w)] for py in range(h)]
        return (w, h), pixels
    finally:
        x.XCloseDisplay(display)


def game_windows(display):
    """The ids of the windows the game has opened; it sets no title, so the
    library names its window after the program."""
    found = subprocess.run(["xdotool", "search", "--name", "^earthguard$"], env=display.env(),
                           capture_output=True, text=True)
    return [int(w) for w in found.stdout.split()]


def check_metainfo(test, path):
    """AppStream's validator finds nothing in the metainfo at `path` but
    the notes appstream_notes_accepted() explains."""
    result = run("appstreamcli", "validate", "--no-net", "--pedantic", path)
    notes = appstream_validation_notes(result.stdout)
    unexpected = [n for n in notes if (n[1], n[2]) not in appstream_notes_accepted()]
    test.assertEqual(unexpected, [], result.stdout + result.stderr)
    warned = any(severity in "EW" for severity, _, _ in notes)
    test.assertEqual(result.returncode, 3 if warned else 0, result.stdout + result.stderr)
    with open(path) as f:
        metainfo = f.read()
    test.assertIn("<id>%s</id>" % APPSTREAM_ID, metainfo)
    test.assertIn("<launchable type=\"desktop-id\">%s.desktop</launchable>" % APPSTREAM_ID, metainfo)


def check_installed_files(test, layout):
    """Everything an installation puts in place, checked with the desktop's
    own validators."""
    with test.subTest("layout"):
        for path in (layout.launcher, layout.binary):
            test.assertTrue(os.access(path, os.X_OK), path + " is not an executable file")
        for relative in ("images/instructions.pcx", "images/ship.pcx", "sounds/gun/shot.wav",
                         "sounds/background/intro.mid"):
            test.assertTrue(os.path.isfile(os.path.join(layout.datadir, relative)), relative)
        test.assertFalse(os.path.exists(os.path.join(layout.privatedir, "images")),
                         "the data belongs in the shared data folder")

    with test.subTest("launcher"):
        with open(layout.launcher) as f:
            script = f.read()
        test.assertTrue(script.startswith("#!/bin/sh\n"))
        test.assertIn("cd '%s' || exit" % layout.datadir, script)
        test.assertIn("exec '%s'" % layout.binary, script)

    with test.subTest("library config beside the game"):
        test.assertTrue(os.path.isfile(layout.sysconfig), layout.sysconfig)
        test.assertTrue(os.path.islink(layout.config), layout.config + " is not a link to the config")
        test.assertEqual(os.path.realpath(layout.config), os.path.realpath(layout.sysconfig))
        index = patch_index(layout.config)
        test.assertIsNotNone(index, "allegro.cfg names no patch index")
        test.assertTrue(os.path.dirname(index) == layout.datadir, index)
        with open(index) as f:
            patches = re.findall(r"^\s*\d+\s+(\S+\.pat)\b", f.read(), re.MULTILINE)
        test.assertTrue(patches, "the patch index names no patches")
        # the synthesiser reads a relative name from the index's own folder
        missing = [p for p in patches if not os.path.isfile(os.path.join(os.path.dirname(index), p))]
        test.assertEqual(missing, [], "patches the index names that are not installed")

    with test.subTest("desktop entry"):
        result = run("desktop-file-validate", layout.desktop)
        test.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        entry = desktop_entry(layout.desktop)
        test.assertEqual(entry["Categories"], "Game;ArcadeGame;")
        test.assertEqual(entry["Icon"], "earthguard")
        test.assertEqual(menu_command(layout.desktop), [layout.launcher])

    with test.subTest("appstream metainfo"):
        if layout.with_metainfo:
            check_metainfo(test, layout.metainfo)
        else:
            test.assertFalse(os.path.lexists(layout.metainfo), layout.metainfo + " is installed")

    with test.subTest("icons"):
        for size in ICON_SIZES:
            with Image.open(layout.icon(size)) as icon:
                test.assertEqual((icon.format, icon.size), ("PNG", (size, size)), layout.icon(size))

    with test.subTest("man page"):
        result = subprocess.run(["man", "--warnings", "-l", layout.manpage], capture_output=True, text=True,
                                env=dict(os.environ, MANWIDTH="200", LC_ALL="C.UTF-8"))
        test.assertEqual((result.returncode, result.stderr), (0, ""))
        page = " ".join(result.stdout.split())
        test.assertRegex(page, r"^EARTHGUARD\(6\)")
        keys = page[page.index("KEYS"):page.index("EXIT STATUS")]
        for key in ("Enter", "Space", "1 or A", "2 or D", "Left and Right arrows", "F2", "P or Pause",
                    "F11 or Alt+Enter", "Esc"):
            test.assertIn(key, keys)
        pad = page[page.index("GAMEPAD"):page.index("EXIT STATUS")]
        for control in ("Start", "A or the right trigger fire", "left stick or d-pad", "LB and RB",
                        "Back, held for a second"):
            test.assertIn(control, pad)
        for number in ("150", "20, 40, 60, 80 and 100", "population of 0"):
            test.assertIn(number, page)


def check_appstream_compose(test, root):
    """`appstreamcli compose` on an installed tree, as a distribution's
    catalogue is made: one component with the desktop entry and the icon,
    and no hint but those appstream_notes_accepted() explains."""
    with tempfile.TemporaryDirectory() as work:
        hints, catalogue = appstream_compose_hints(root, work)
    test.assertEqual([h for h in hints if h not in appstream_notes_accepted()], [], hints)
    test.assertIn("<id>%s</id>" % APPSTREAM_ID, catalogue)
    test.assertIn("<launchable type=\"desktop-id\">%s.desktop</launchable>" % APPSTREAM_ID, catalogue)
    test.assertRegex(catalogue, r'<icon type="cached" width="64" height="64">%s\.png</icon>' % re.escape(APPSTREAM_ID))


def check_menu_command_shows_title_and_quits(test, layout, xpm):
    """Starts the game with the desktop entry's command from /, waits for the
    title picture, checks the window icon against `xpm`, quits with Esc."""
    command = menu_command(layout.desktop)
    test.assertEqual(len(command), 1, command)
    title = Image.open(os.path.join(layout.datadir, "images", "instructions.pcx")).convert("RGB")
    with tempfile.TemporaryDirectory() as tmp, Display() as display:
        game = Game(display.env(**silent_alsa_env(tmp)), cwd="/", binary=command[0])
        try:
            shown = wait_until(lambda: differing_pixels(display.screenshot(), title) == 0, timeout=15)
            if not shown:
                display.screenshot().save(os.path.join(os.environ.get("EARTHGUARD_BUILD_DIR", tmp),
                                                       "package-title-failure.png"))
            test.assertTrue(shown, "the installed game never showed its title picture:\n" + game.text())

            windows = game_windows(display)
            test.assertEqual(len(windows), 1, windows)
            test.assertEqual(window_icon(display.name, windows[0]), read_xpm(xpm),
                             "the window's icon is not the application icon")

            display.hold("Escape")
            test.assertEqual(game.wait(timeout=5), 0, game.text())
        finally:
            game.kill()
