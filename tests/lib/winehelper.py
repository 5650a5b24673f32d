# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The Windows zip under wine: a throwaway wine prefix in the build folder
with the unpacked zip copied onto its C: drive and its Z: drive (the whole
Linux file system) taken away, so the game sees only what a player's
machine would have. Private X servers come from the window tests' harness,
each with the window manager's WM_STATE kept (wmstate.py); sound goes to a
private PulseAudio server's null sink, recorded with parec.

  EARTHGUARD_WINDOWS_BUILD   the cross-build folder (tools/build-windows.sh)
  EARTHGUARD_BUILD_DIR       the Linux build, for the reference screenshots
"""
import glob
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

import harness
from harness import wait_until  # noqa: F401

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = harness.TOP

WINDOWS_BUILD = os.path.abspath(os.environ.get("EARTHGUARD_WINDOWS_BUILD", os.path.join(TOP, "build-windows")))
PREFIX = os.path.join(WINDOWS_BUILD, "wine-prefix")
GAME_FOLDER = "earthguard"           # C:\earthguard
GAME_DIR = os.path.join(PREFIX, "drive_c", GAME_FOLDER)
# Built beside the game but not shipped: copied into the game's folder on C:
# because they read its images, sounds and allegro.cfg from there.
TEST_PROGRAMS = ("unit_tests.exe", "framerate_probe.exe", "sessionend.exe", "midiinstall.exe")


class Display(harness.Display):
    """The harness's X server, with wmstate.py keeping the windows' WM_STATE
    as a desktop's window manager does: wine waits for it before it acts on
    a window's focus or hides it."""

    def __init__(self, size=(1024, 768)):
        super().__init__(size)
        self.wm = subprocess.Popen([sys.executable, os.path.join(HERE, "wmstate.py"), self.name],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
        if self.wm.stdout.readline().strip() != "ready":
            self.wm.wait()
            super().close()
            raise RuntimeError("the WM_STATE keeper did not start")

    def close(self):
        self.wm.kill()
        self.wm.wait()
        self.wm.stdout.close()
        super().close()


def the_zip():
    found = sorted(glob.glob(os.path.join(WINDOWS_BUILD, "earthguard-*-windows-x86_64.zip")))
    if len(found) != 1:
        raise RuntimeError("expected one zip in %s, found %s" % (WINDOWS_BUILD, found))
    return found[0]


def wine_env(**extra):
    env = dict(os.environ)
    env.update(WINEPREFIX=PREFIX, WINEDEBUG="-all", WINEARCH="win64",
               # No installer dialogs for wine's .NET and HTML engines.
               WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("DISPLAY", None)
    env.update(extra)
    return env


def wine(*args, env=None, **kwargs):
    return subprocess.run(["wine"] + list(args), env=env or wine_env(), stdin=subprocess.DEVNULL, **kwargs)


def wineserver_wait(env=None):
    subprocess.run(["wineserver", "-w"], env=env or wine_env())


def _stamp():
    digest = hashlib.sha256()
    for path in [the_zip()] + [os.path.join(WINDOWS_BUILD, "game", p) for p in TEST_PROGRAMS]:
        with open(path, "rb") as f:
            digest.update(f.read())
    return digest.hexdigest()


def prepare_prefix():
    """The prefix with the game on C:, made once per zip: every test module
    calls this, the first one does the work."""
    stamp_file = os.path.join(PREFIX, "earthguard.stamp")
    stamp = _stamp()
    if os.path.exists(stamp_file):
        with open(stamp_file) as f:
            if f.read() == stamp:
                return
    shutil.rmtree(PREFIX, ignore_errors=True)
    env = wine_env()
    wine("wineboot", "--init", env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    # The gdi renderer draws DirectDraw in software: wine's default, OpenGL
    # through llvmpipe, costs several times the CPU in Xvfb.
    wine("reg", "add", r"HKCU\Software\Wine\Direct3D", "/v", "renderer", "/d", "gdi", "/f",
         env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    wineserver_wait(env)
    os.unlink(os.path.join(PREFIX, "dosdevices", "z:"))
    with tempfile.TemporaryDirectory() as unpacked:
        with zipfile.ZipFile(the_zip()) as z:
            z.extractall(unpacked)
        (top,) = os.listdir(unpacked)
        shutil.copytree(os.path.join(unpacked, top), GAME_DIR)
    for program in TEST_PROGRAMS:
        shutil.copy2(os.path.join(WINDOWS_BUILD, "game", program), GAME_DIR)
    with open(stamp_file, "w") as f:
        f.write(stamp)


def z_drive_hidden():
    return not os.path.lexists(os.path.join(PREFIX, "dosdevices", "z:"))


class Pulse:
    """A private PulseAudio server whose default sink is a null sink, and
    recordings of that sink's monitor."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="earthguard-pulse-")
        self.socket = os.path.join(self.dir, "native")
        self.recorder = None
        config = os.path.join(self.dir, "server.pa")
        with open(config, "w") as f:
            f.write("load-module module-native-protocol-unix auth-anonymous=1 socket=%s\n" % self.socket)
            f.write("load-module module-null-sink sink_name=nullsink rate=%d\n" % harness.CAPTURE_RATE)
            f.write("set-default-sink nullsink\n")
        env = self.env()
        self.log = open(os.path.join(self.dir, "server.log"), "w")
        self.server = subprocess.Popen(
            ["pulseaudio", "-n", "-F", config, "--daemonize=no", "--exit-idle-time=-1",
             "--disallow-exit", "--use-pid-file=no", "--system=no"],
            env=env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        if not wait_until(lambda: self.pactl("info") is not None, timeout=15, interval=0.1):
            self.close()
            raise RuntimeError("PulseAudio did not start")

    def env(self, base=None):
        """base (the environment by default) with this server's variables."""
        home = os.path.join(self.dir, "home")
        os.makedirs(home, exist_ok=True)
        env = dict(base if base is not None else os.environ)
        env.update(PULSE_SERVER="unix:" + self.socket, HOME=home, XDG_RUNTIME_DIR=self.dir,
                   PULSE_RUNTIME_PATH=self.dir)
        return env

    def pactl(self, *args):
        done = subprocess.run(["pactl"] + list(args), env=self.env(), capture_output=True, text=True)
        return done.stdout if done.returncode == 0 else None

    def describe(self):
        """What the server has, for a message when a recording fails."""
        return "server %s; sinks: %s" % ("running" if self.server.poll() is None else "ended",
                                         self.pactl("list", "sinks", "short"))

    def record(self, path):
        """Records what the sink plays, as signed 16-bit stereo at the capture rate,
        from when this returns."""
        self.recording = path
        self.recorder = harness.start_parec(self, path, 2)

    def stop_recording(self):
        """The recording as mono floats in -1..1."""
        import numpy
        self.recorder.terminate()
        self.recorder.wait(5)
        raw = numpy.fromfile(self.recording, dtype="<i2")
        raw = raw[: raw.size - raw.size % 2].astype(numpy.float64)
        return raw.reshape(-1, 2).mean(axis=1) / 32768.0

    def recorded_seconds(self):
        try:
            return os.path.getsize(self.recording) / (harness.CAPTURE_RATE * harness.CAPTURE_FRAME_BYTES)
        except FileNotFoundError:
            return 0.0

    def close(self):
        if self.recorder and self.recorder.poll() is None:
            self.recorder.kill()
            self.recorder.wait()
        self.server.terminate()
        try:
            self.server.wait(5)
        except subprocess.TimeoutExpired:
            self.server.kill()
            self.server.wait()
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class WineProgram:
    """A program of the game's folder on C:, started there under wine; or,
    with folder, the program in that folder of C: (a name below C:\\), and,
    with cwd, started in that Linux folder (below the prefix's drive_c, which
    wine takes for that folder on C:)."""

    def __init__(self, program, display=None, pulse=None, args=(), folder=GAME_FOLDER, cwd=None, wine_args=(),
                 env=None):
        extra = env or {}
        env = wine_env()
        if display:
            env["DISPLAY"] = display.name
        if pulse:
            env = pulse.env(env)
        env.update(extra)
        self.env = env
        self.output = tempfile.TemporaryFile()
        exe = "C:\\%s\\%s" % (folder.replace("/", "\\"), program)
        self.process = subprocess.Popen(["wine"] + list(wine_args) + [exe] + list(args),
                                        cwd=cwd or os.path.join(PREFIX, "drive_c", folder), env=env,
                                        stdin=subprocess.DEVNULL, stdout=self.output, stderr=subprocess.STDOUT)

    def running(self):
        return self.process.poll() is None

    def wait(self, timeout):
        return self.process.wait(timeout)

    def text(self):
        self.output.seek(0)
        return self.output.read().decode(errors="replace")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.output.close()
        # Whatever the program left running in this prefix goes too.
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
        wineserver_wait(self.env)


def visible_windows(display, name):
    """[(id, x, y, width, height)] of the mapped windows of that name."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name,
                          "getwindowgeometry", "--shell", "%@"],
                         env=display.env(), capture_output=True, text=True).stdout
    found, values = [], {}
    for line in out.split():
        if "=" in line:
            key, value = line.split("=", 1)
            values[key] = value
            if key == "SCREEN":
                found.append((values["WINDOW"], int(values["X"]), int(values["Y"]),
                              int(values["WIDTH"]), int(values["HEIGHT"])))
    return found


def find_window(display, name, timeout=30):
    """(id, x, y) of the top-left of the named, window-sized window once it is mapped."""
    def found():
        for wid, x, y, w, h in visible_windows(display, name):
            if (w, h) == harness.WINDOW:
                return wid, x, y
        return None
    return wait_until(found, timeout, interval=0.2)


def copy_game(folder):
    """A copy of the game's folder as that folder of C: (a name below C:\\,
    in any letters), made afresh; its Linux path."""
    target = os.path.join(PREFIX, "drive_c", folder)
    shutil.rmtree(target, ignore_errors=True)
    shutil.copytree(GAME_DIR, target)
    return target


def screen(display):
    """The whole screen."""
    return display.screen()


def screenshot_at(display, x, y):
    """The window-sized part of the screen whose top-left is (x, y)."""
    w, h = harness.WINDOW
    return screen(display).crop((x, y, x + w, y + h))


def find_on_screen(display, picture, timeout):
    """(x, y) where the picture shows on the screen, once it does: for
    windows that are no X windows of their own (wine's virtual desktop)."""
    import numpy
    wanted = numpy.asarray(picture, dtype=numpy.int16)
    h, w = wanted.shape[:2]

    def look():
        shown = numpy.asarray(screen(display), dtype=numpy.int16)
        for y in range(shown.shape[0] - h + 1):
            rows = numpy.all(shown[y, :, :] == wanted[0, 0], axis=1)
            for x in numpy.flatnonzero(rows[: shown.shape[1] - w + 1]):
                if (shown[y, x:x + w] == wanted[0]).all() and (shown[y:y + h, x:x + w] == wanted).all():
                    return int(x), int(y)
        return None
    return wait_until(look, timeout, interval=0.5)
