# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Running the real game in a real window: a private Xvfb per test, key
presses through xdotool, screenshots of the window."""

import collections
import os
import random
import shutil
import struct
import subprocess
import tempfile
import time

from PIL import Image, ImageChops

WINDOW = (640, 592)
# The source tree, and the build whose game the tests run.
TOP = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
BUILD_DIR = os.environ.get("EARTHGUARD_BUILD_DIR", os.path.join(TOP, "build"))


XWD_HEADER = struct.Struct(">25I")
XwdHeader = collections.namedtuple("XwdHeader", (
    "header_size version pixmap_format depth width height xoffset byte_order bitmap_unit bit_order bitmap_pad"
    " bits_per_pixel bytes_per_line visual_class red_mask green_mask blue_mask bits_per_rgb colormap_entries"
    " colours window_width window_height window_x window_y border_width").split())
XWD_COLOUR = struct.Struct(">I3H2B")
XWD_Z_PIXMAP = 2
XWD_LSB_FIRST = 0
XWD_DIRECT_COLOUR = 5
XWD_RAW_MODES = {32: "BGRX", 24: "BGR"}  # 24: xwd's own, where windows of several visuals meet


def xwd_image(data):
    """An xwd dump of Xvfb's true-colour screen as an RGB image, read here
    rather than by another program: a screenshot then costs one process,
    which a loaded machine may keep waiting past the moment a test looks
    for. A direct-colour dump (the game's window has its own visual) has
    each channel looked up in its colour map."""
    h = XwdHeader._make(XWD_HEADER.unpack_from(data))
    if (h.pixmap_format, h.byte_order, h.red_mask, h.green_mask, h.blue_mask) != \
            (XWD_Z_PIXMAP, XWD_LSB_FIRST, 0xFF0000, 0x00FF00, 0x0000FF) or h.bits_per_pixel not in XWD_RAW_MODES:
        raise ValueError("not an xwd dump of a true-colour screen: %r" % (h,))
    start = h.header_size + h.colours * XWD_COLOUR.size
    pixels = data[start:start + h.bytes_per_line * h.height]
    image = Image.frombuffer("RGB", (h.width, h.height), pixels, "raw", XWD_RAW_MODES[h.bits_per_pixel],
                             h.bytes_per_line, 1)
    if h.visual_class == XWD_DIRECT_COLOUR:
        if h.colours != 256:
            raise ValueError("a direct-colour xwd dump without a colour for each of 256 levels: %r" % (h,))
        entries = [XWD_COLOUR.unpack_from(data, h.header_size + i * XWD_COLOUR.size)[1:4] for i in range(h.colours)]
        image = image.point([entry[band] >> 8 for band in range(3) for entry in entries])
    return image


def wait_until(predicate, timeout, interval=0.05):
    """Polls predicate until it returns something true or timeout runs out."""
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result or time.monotonic() > deadline:
            return result
        time.sleep(interval)


_display_numbers = random.SystemRandom()


def _abstract_sockets():
    """The names of the abstract Unix sockets in use on this machine."""
    try:
        with open("/proc/net/unix") as f:
            return {line.split()[-1] for line in f if line.rstrip().split()[-1].startswith("@")}
    except OSError:
        return set()


class Display:
    """A private X server at 24 bits, with no window manager, so the game's
    window opens at (0, 0). The game gets a settings folder of its own, so
    the player's settings never reach a test. Extensions named in
    `without` are turned off in the server."""

    def __init__(self, size=(1024, 768), without=()):
        self.size = size
        self.config = tempfile.TemporaryDirectory(prefix="earthguard-config-")
        for _ in range(20):
            number = self._free_number()
            self.server, ready = self._start(number, size, without)
            self.name = ":%d" % number
            if ready and wait_until(self._answers, timeout=10, interval=0.1):
                return
            self.server.kill()
            self.server.wait()
        raise RuntimeError("Xvfb did not start")

    def _answers(self):
        """Whether the server takes a client: it writes its number back once
        its socket is bound, which can be before it serves connections."""
        return subprocess.run(["xdotool", "getdisplaygeometry"], env=self.env(), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0

    @staticmethod
    def _free_number():
        """A display number drawn at random from a wide range, so that a new
        server never takes the number of one that is still shutting down
        (its last steps would delete the new server's socket). The abstract
        sockets count too: a chroot has its own /tmp but shares them with the
        machine, and clients try them first."""
        while True:
            number = _display_numbers.randint(200, 30000)
            if not (os.path.exists("/tmp/.X%d-lock" % number) or
                    os.path.exists("/tmp/.X11-unix/X%d" % number) or
                    "@/tmp/.X11-unix/X%d" % number in _abstract_sockets()):
                return number

    @staticmethod
    def _start(number, size, without):
        """Starts Xvfb on that number; ready once it writes the number back.
        -noreset: by default the server resets when its last client leaves
        (the readiness probe, an xdotool call), and a client that connects
        during the reset is turned away."""
        read_fd, write_fd = os.pipe()
        server = subprocess.Popen(
            ["Xvfb", ":%d" % number, "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % size,
             "-nolisten", "tcp", "-noreset"] + [arg for name in without for arg in ("-extension", name)],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            written = pipe.readline().strip()
        return server, written == str(number)

    def env(self, **extra):
        env = dict(os.environ)
        env["DISPLAY"] = self.name
        env["XDG_CONFIG_HOME"] = self.config.name
        env.update(extra)
        return env

    def screen(self):
        """The whole screen, as xwd reads it from the server."""
        xwd = subprocess.run(["xwd", "-root", "-silent", "-display", self.name],
                             check=True, capture_output=True).stdout
        return xwd_image(xwd)

    def screenshot(self, box=(0, 0) + WINDOW):
        """The top-left 640 x 592 of the screen, where the window sits, or
        another (left, top, right, bottom) box of it."""
        return self.screen().crop(box)

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + list(args), env=self.env(), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def hold(self, keyname, seconds=0.15):
        """Holds a key long enough for a once-per-frame poll to see it."""
        self.xdotool("keydown", keyname)
        time.sleep(seconds)
        self.xdotool("keyup", keyname)

    def close(self):
        self.server.terminate()
        try:
            self.server.wait(5)
        except subprocess.TimeoutExpired:
            self.server.kill()
        self.config.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


# ALSA's default device routed nowhere, so tests never depend on a sound card.
SILENT_ALSA = 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n'


def silent_alsa_env(folder):
    path = os.path.join(folder, "silent-alsa.conf")
    with open(path, "w") as f:
        f.write(SILENT_ALSA)
    return {"ALSA_CONFIG_PATH": "/usr/share/alsa/alsa.conf:" + path}


class Game:
    """The game binary started from a data folder, with its output kept."""

    def __init__(self, env, cwd=None, binary=None):
        self.cwd = cwd or os.path.abspath(BUILD_DIR)
        self.binary = binary or os.path.join(os.path.abspath(BUILD_DIR), "earthguard")
        self.output = tempfile.TemporaryFile()
        self.process = subprocess.Popen([self.binary], cwd=self.cwd, env=env, stdin=subprocess.DEVNULL,
                                        stdout=self.output, stderr=subprocess.STDOUT)

    def wait(self, timeout):
        return self.process.wait(timeout)

    def text(self):
        if self.output.closed:
            return self.last_text
        self.output.seek(0)
        return self.output.read().decode(errors="replace")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.last_text = self.text()
        self.output.close()


def copy_data_folder(target):
    """A copy of the game and its assets, to break one file safely."""
    build = os.path.abspath(BUILD_DIR)
    shutil.copy2(os.path.join(build, "earthguard"), target)
    for folder in ("images", "sounds"):
        shutil.copytree(os.path.join(build, folder), os.path.join(target, folder))
    cfg = os.path.join(build, "allegro.cfg")
    if os.path.exists(cfg):
        shutil.copy2(cfg, target)
    return target


def set_patches(folder, setting):
    """The library's config beside the game, with its patches line
    replaced (or taken out when setting is None)."""
    cfg = os.path.join(folder, "allegro.cfg")
    lines = []
    if os.path.exists(cfg):
        with open(cfg) as f:
            lines = [l for l in f.read().splitlines() if not l.strip().lower().startswith("patches")]
    keys = [l.strip().lower() for l in lines]
    if "[sound]" in keys:
        sound = keys.index("[sound]")
    else:
        sound = len(lines)
        lines.append("[sound]")
    if setting is not None:
        lines.insert(sound + 1, "patches = " + setting)
    with open(cfg, "w") as f:
        f.write("\n".join(lines) + "\n")


def pcx_image(relative):
    return Image.open(os.path.join(os.path.abspath(BUILD_DIR), relative)).convert("RGB")


def differing_pixels(a, b):
    """How many pixels of two same-sized RGB images differ in any channel."""
    r, g, b_ = ImageChops.difference(a, b).split()
    changed = ImageChops.lighter(ImageChops.lighter(r, g), b_).point(lambda v: 255 if v else 0)
    return changed.histogram()[255]


# ALSA's default device written to a file: what the game plays, as raw
# unsigned 16-bit stereo at 44100 Hz (the format the library opens it with).
CAPTURE_RATE = 44100
CAPTURE_FRAME_BYTES = 4


def press_until(display, keyname, done, timeout):
    """Presses the key every half second until done() says so; whether it
    did within timeout. A game starved of the processor for longer than a
    key is held misses that press."""
    def pressed():
        if done():
            return True
        display.hold(keyname)
        return False
    return wait_until(pressed, timeout, interval=0.5)


def leave_title(display, timeout=20):
    """Enter until the title screen goes (Enter acts on the title alone);
    whether it went."""
    title = pcx_image("images/instructions.pcx")
    return press_until(display, "Return", lambda: differing_pixels(display.screenshot(), title) != 0, timeout)


def capture_alsa_env(folder):
    """The environment for a game whose sound goes to folder/capture.raw, and
    that file's path."""
    capture = os.path.join(folder, "capture.raw")
    path = os.path.join(folder, "capture-alsa.conf")
    with open(path, "w") as f:
        f.write('pcm.!default { type file; slave.pcm "null"; file "%s"; format "raw" }\n' % capture)
    return {"ALSA_CONFIG_PATH": "/usr/share/alsa/alsa.conf:" + path}, capture


def captured_seconds(capture):
    """How much sound the game has written so far, in seconds."""
    try:
        return os.path.getsize(capture) / (CAPTURE_RATE * CAPTURE_FRAME_BYTES)
    except FileNotFoundError:
        return 0.0


def read_capture(capture):
    """The captured sound as mono floats in -1..1."""
    import numpy
    raw = numpy.fromfile(capture, dtype="<u2")
    raw = raw[: raw.size - raw.size % 2].astype(numpy.float64) - 32768.0
    return raw.reshape(-1, 2).mean(axis=1) / 32768.0


# Reading the capture: samples from the build folder, stretches by time, and
# how strongly a sample sounds somewhere in a stretch.

def wav(relative):
    """A sample of the build folder as mono floats, at the capture's rate."""
    import numpy
    import wave
    with wave.open(os.path.join(os.path.abspath(BUILD_DIR), relative)) as w:
        assert w.getsampwidth() == 2 and w.getframerate() == CAPTURE_RATE
        data = numpy.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(numpy.float64)
        return data.reshape(-1, w.getnchannels()).mean(axis=1)


def stretch(signal, start, end):
    return signal[max(0, int(start * CAPTURE_RATE)):max(0, int(end * CAPTURE_RATE))]


def rms(signal, start, end):
    import numpy
    part = stretch(signal, start, end)
    return float(numpy.sqrt(numpy.mean(part ** 2))) if part.size else 0.0


def loudest(signal, start, end, window=0.05):
    """The RMS of the loudest short window between start and end: one drum
    hit in a long silence shows here, where the whole span's RMS hides it."""
    import numpy
    part = stretch(signal, start, end)
    n = int(window * CAPTURE_RATE)
    if part.size < n:
        return rms(signal, start, end)
    windows = part[:part.size // n * n].reshape(-1, n)
    return float(numpy.sqrt(numpy.mean(windows ** 2, axis=1)).max())


def best_match_at(signal, start, end, template):
    """The highest normalised correlation of template with any stretch of the
    capture that starts between start and end (seconds), and where that
    stretch starts: near 1 where the sample sounds on its own, still high
    with music under it, low where it does not."""
    import numpy
    part = stretch(signal, start, end + template.size / CAPTURE_RATE)
    n = template.size
    if part.size < n:
        return 0.0, start
    size = 1 << int(numpy.ceil(numpy.log2(part.size + n)))
    dots = numpy.fft.irfft(numpy.fft.rfft(part, size) * numpy.conj(numpy.fft.rfft(template, size)), size)
    dots = dots[:part.size - n + 1]
    energy = numpy.concatenate(([0.0], numpy.cumsum(part ** 2)))
    norms = numpy.sqrt(numpy.maximum(energy[n:] - energy[:-n], 1e-12)) * numpy.linalg.norm(template)
    scores = dots / norms
    best = int(numpy.argmax(scores))
    return float(scores[best]), max(0.0, start) + best / CAPTURE_RATE


def best_match(signal, start, end, template):
    return best_match_at(signal, start, end, template)[0]


# The window as a desktop sees it: its X properties, the window manager's
# close request, and the input focus.

def game_window(display, timeout=10):
    """The id of the game's window, found by its class. The library may keep
    a small unmapped window of the same class beside it (its fallback), and
    the order xdotool lists them in varies: the one on the screen counts."""
    def find():
        found = subprocess.run(["xdotool", "search", "--class", "Earthguard"], env=display.env(),
                               capture_output=True, text=True).stdout.split()
        viewable = [int(w) for w in found if window_viewable(display, w)]
        return viewable[0] if viewable else None
    return wait_until(find, timeout)


def window_viewable(display, window):
    """Whether the window exists and is on the screen."""
    return "IsViewable" in subprocess.run(["xwininfo", "-id", str(window)], env=display.env(),
                                          capture_output=True, text=True).stdout


def window_property(display, window, name):
    """xprop's text of one property, e.g. 'WM_CLASS(STRING) = "a", "b"'."""
    return subprocess.run(["xprop", "-id", str(window), name], env=display.env(), check=True,
                          capture_output=True, text=True).stdout.strip()


def request_close(display, window):
    """Sends the window the WM_DELETE_WINDOW message that a window manager
    sends when its close button is pressed."""
    send_wm_protocol(display, window, b"WM_DELETE_WINDOW")


def offer_focus(display, window):
    """Sends the window the WM_TAKE_FOCUS message with which a window manager
    gives a window the focus (wine's windows wait for it)."""
    send_wm_protocol(display, window, b"WM_TAKE_FOCUS")


def send_wm_protocol(display, window, protocol):
    """A WM_PROTOCOLS client message of that protocol, as a window manager sends."""
    import ctypes
    import ctypes.util

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.name.encode())
    if not connection:
        raise RuntimeError("cannot open " + display.name)
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(connection, protocol, 0)
    x11.XSendEvent(connection, window, 0, 0, ctypes.byref(event))
    x11.XFlush(connection)
    x11.XCloseDisplay(connection)


class OtherWindow:
    """A plain X client's window (xclock, in a corner away from the game's)
    that can take the input focus from the game."""

    def __init__(self, display):
        self.display = display
        self.process = subprocess.Popen(["xclock", "-geometry", "100x100+900+650"], env=display.env(),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        def find():
            found = subprocess.run(["xdotool", "search", "--class", "XClock"], env=display.env(),
                                   capture_output=True, text=True).stdout.split()
            return int(found[0]) if found else None
        self.window = wait_until(find, 10)
        if self.window is None:
            self.close()
            raise RuntimeError("xclock did not open a window")

    def focus(self):
        self.display.xdotool("windowfocus", str(self.window))

    def close(self):
        self.process.kill()
        self.process.wait()


class PulseServer:
    """A private PulseAudio server with a null sink, as the sound server of a
    desktop: ALSA's default device reaches it through libasound2-plugins."""

    def __init__(self, folder):
        self.home = os.path.join(folder, "pulse-home")
        self.runtime = os.path.join(folder, "pulse-run")
        os.makedirs(self.home)
        os.makedirs(self.runtime, mode=0o700)
        self.script = os.path.join(folder, "server.pa")
        with open(self.script, "w") as f:
            f.write(".include /etc/pulse/default.pa\n"
                    "load-module module-null-sink sink_name=nullsink\n"
                    "set-default-sink nullsink\n")
        self.start(10)

    def start(self, timeout):
        """Starts the server on this object's folders; it answers when this
        returns."""
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "-F", self.script, "--daemonize=no", "--exit-idle-time=-1"],
            env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_until(lambda: self.pactl("info") is not None, timeout, 0.1):
            self.close()
            raise RuntimeError("PulseAudio did not start")

    def describe(self):
        """What the server has, for a message when a recording fails."""
        return "server %s; sinks: %s; sources: %s" % (
            "running" if self.process.poll() is None else "ended with %s" % self.process.returncode,
            self.pactl("list", "sinks", "short"), self.pactl("list", "sources", "short"))

    def env(self, base=None):
        env = dict(base if base is not None else os.environ)
        env.update(HOME=self.home, XDG_RUNTIME_DIR=self.runtime)
        env.pop("ALSA_CONFIG_PATH", None)
        env.pop("PULSE_SERVER", None)
        return env

    def pactl(self, *args):
        done = subprocess.run(["pactl"] + list(args), env=self.env(), capture_output=True, text=True)
        return done.stdout if done.returncode == 0 else None

    def sink_inputs(self):
        """Each playing stream as a dict: 'binary', 'buffer_us' (what the
        server holds of the stream, its Buffer Latency), 'sink_us' (the
        sink's own latency), 'corked'."""
        streams, current = [], None
        for line in (self.pactl("list", "sink-inputs") or "").splitlines():
            text = line.strip()
            if text.startswith("Sink Input #"):
                current = {"binary": None, "buffer_us": None, "sink_us": None, "corked": None}
                streams.append(current)
            elif current is None:
                continue
            elif text.startswith("Buffer Latency:"):
                current["buffer_us"] = int(text.split()[2])
            elif text.startswith("Sink Latency:"):
                current["sink_us"] = int(text.split()[2])
            elif text.startswith("Corked:"):
                current["corked"] = text.split()[1] == "yes"
            elif text.startswith("application.process.binary ="):
                current["binary"] = text.split("=", 1)[1].strip().strip('"')
        return streams

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


RECORDER_START = 10.0  # s: parec connects in well under a second on a busy machine
RECORDER_TRIES = 3


def start_parec(server, file, channels, restart_server=False):
    """A parec on the null sink's monitor that records into file: its file
    has grown when this returns. What it says goes to file.err. One that has
    written nothing after RECORDER_START seconds is given up and another
    started; with restart_server, on a server started again (only where
    nothing else uses it yet). Raises RuntimeError when none records."""
    def records():
        return os.path.exists(file) and os.path.getsize(file) > 0

    failures = []
    for _ in range(RECORDER_TRIES):
        # An idle sink is suspended, and its monitor records nothing until a
        # stream plays: a recorder that never connected would look like a
        # game that never played. Kept running, it records from the moment
        # parec connects.
        server.pactl("unload-module", "module-suspend-on-idle")
        with open(file + ".err", "w") as errors:
            recorder = subprocess.Popen(
                ["parec", "--device=nullsink.monitor", "--raw", "--format=s16le", "--channels=%d" % channels,
                 "--rate=%d" % CAPTURE_RATE, "--latency-msec=20", file],
                env=server.env(), stdout=subprocess.DEVNULL, stderr=errors)
        # parec creates its file at once but takes a while to connect.
        wait_until(lambda: records() or recorder.poll() is not None, RECORDER_START, 0.01)
        if records() and recorder.poll() is None:
            return recorder
        recorder.terminate()
        recorder.wait()
        with open(file + ".err") as errors:
            said = errors.read().strip()
        failures.append("parec recorded nothing (%s; it said %r)" % (server.describe(), said))
        if restart_server:
            server.close()
            server.start(10)
    raise RuntimeError("no recording: " + "; ".join(failures))


class PulseRecording:
    """What the server's null sink plays from now until stop(), as mono
    floats in -1..1 (parec on the sink's monitor, recording when this
    returns). parec writes to a file: a pipe left unread until the end would
    fill in under a second and stall the recording."""

    def __init__(self, server):
        self.samples = None
        self.file = tempfile.NamedTemporaryFile(prefix="earthguard-parec-", suffix=".raw")
        self.recorder = start_parec(server, self.file.name, 1)

    def stop(self):
        import numpy
        if self.samples is None:
            self.recorder.terminate()
            self.recorder.wait()
            data = self.file.read()
            self.file.close()
            os.unlink(self.file.name + ".err")
            self.samples = numpy.frombuffer(data[: len(data) - len(data) % 2],
                                            dtype="<i2").astype(numpy.float64) / 32768.0
        return self.samples
