# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Debian's chromium, headless, driven over the DevTools protocol.

A Browser serves a site folder on 127.0.0.1 (Python's http.server, in a
thread), starts chromium with a fresh profile and connects to its first tab.
Page.send() calls a protocol method and returns its result; events are kept
in order for Page.events() to read. Nothing is downloaded.
"""
import base64
import functools
import http.server
import io
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket
from PIL import Image

CHROMIUM = "/usr/bin/chromium"
START_TIMEOUT = 60
CALL_TIMEOUT = 60
# A player's browser has the machine to itself; this one shares it with
# builds and other tests. Every long frame interval measured here under such
# load came with the page's main thread runnable but waiting on the run
# queue for most of the gap (up to 320 ms), not busy: the time went to other
# programs. Chromium sets its threads' niceness itself, so the browser gets
# a session of its own, which the kernel schedules as one group (autogroup)
# against each other session, and where that is allowed (as root) the
# group's weight of this niceness; what the frame-rate test measures is then
# the game's pacing.
GROUP_NICENESS = -10


def weight_group(pid):
    """Gives the browser's scheduling group its weight, where the kernel has
    such groups and lets us."""
    try:
        with open("/proc/%d/autogroup" % pid, "w") as f:
            f.write(str(GROUP_NICENESS))
    except OSError:
        pass


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{".wasm": "application/wasm"})

    def log_message(self, *args):
        pass


class Server:
    """The site on a free port of 127.0.0.1, until close()."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def chromium_command(profile, autoplay):
    command = [CHROMIUM, "--headless=new", "--force-color-profile=srgb",
               "--disable-gpu", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--user-data-dir=" + profile, "--remote-debugging-port=0",
               "--window-size=1280,1024", "about:blank"]
    if autoplay:
        command.insert(2, "--autoplay-policy=no-user-gesture-required")
    if os.geteuid() == 0:
        command.insert(2, "--no-sandbox")
    return command


class Browser:
    def __init__(self, autoplay=True):
        self.profile = tempfile.mkdtemp(prefix="earthguard-chromium-")
        self.log = tempfile.TemporaryFile("w+")
        self.process = subprocess.Popen(chromium_command(self.profile, autoplay), stdout=subprocess.DEVNULL,
                                        stderr=self.log, start_new_session=True)
        weight_group(self.process.pid)
        port = self._debugging_port()
        self.http = "http://127.0.0.1:%d" % port

    def _debugging_port(self):
        # Chromium writes its port to this file once it listens.
        path = os.path.join(self.profile, "DevToolsActivePort")
        end = time.monotonic() + START_TIMEOUT
        while time.monotonic() < end:
            if self.process.poll() is not None:
                raise RuntimeError("chromium exited: " + self._log_text())
            try:
                with open(path) as f:
                    return int(f.readline())
            except (OSError, ValueError):
                time.sleep(0.1)
        raise RuntimeError("chromium did not start: " + self._log_text())

    def _log_text(self):
        self.log.flush()
        self.log.seek(0)
        return self.log.read()[-2000:]

    def first_page(self):
        with urllib.request.urlopen(self.http + "/json/list", timeout=CALL_TIMEOUT) as r:
            targets = json.load(r)
        page = next(t for t in targets if t["type"] == "page")
        return Page(page["webSocketDebuggerUrl"])

    def new_page(self):
        request = urllib.request.Request(self.http + "/json/new?about:blank", method="PUT")
        with urllib.request.urlopen(request, timeout=CALL_TIMEOUT) as r:
            return Page(json.load(r)["webSocketDebuggerUrl"])

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    """One tab's protocol connection."""

    def __init__(self, url):
        # Without an Origin header: chromium turns away a DevTools client
        # whose origin it was not told to allow (403 in Debian 12's 150), and
        # allowing every origin would open the port to any page.
        self.ws = websocket.create_connection(url, timeout=CALL_TIMEOUT, suppress_origin=True)
        self.next_id = 0
        self.queue = []

    def _receive(self):
        return json.loads(self.ws.recv())

    def send(self, method, **params):
        self.next_id += 1
        call = self.next_id
        self.ws.send(json.dumps({"id": call, "method": method, "params": params}))
        while True:
            message = self._receive()
            if message.get("id") == call:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            if "method" in message:
                self.queue.append(message)

    def events(self, method=None):
        """The events received so far (of one method), taken from the queue."""
        taken = [e for e in self.queue if method is None or e["method"] == method]
        self.queue = [e for e in self.queue if e not in taken]
        return taken

    def pump(self, seconds):
        """Reads events for a while (they arrive only while something reads)."""
        self.ws.settimeout(0.05)
        end = time.monotonic() + seconds
        try:
            while time.monotonic() < end:
                try:
                    message = self._receive()
                except websocket.WebSocketTimeoutException:
                    continue
                if "method" in message:
                    self.queue.append(message)
        finally:
            self.ws.settimeout(CALL_TIMEOUT)

    def evaluate(self, expression, await_promise=False):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, timeout, interval=0.05):
        """Polls a JavaScript expression until it is truthy; its last value."""
        end = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value or time.monotonic() > end:
                return value
            self.pump(interval)

    def canvas_image(self):
        """The game's canvas as an RGB image, at its own size."""
        data = self.evaluate("document.getElementById('screen').toDataURL('image/png')")
        return Image.open(io.BytesIO(base64.b64decode(data.split(",", 1)[1]))).convert("RGB")

    def key(self, kind, code, key, keycode, modifiers=0):
        """One key event; modifiers: 1 Alt, 2 Ctrl, 4 Meta, 8 Shift held."""
        params = dict(type=kind, code=code, key=key, windowsVirtualKeyCode=keycode,
                      nativeVirtualKeyCode=keycode, modifiers=modifiers)
        if kind == "keyDown":
            params["text"] = key
        self.send("Input.dispatchKeyEvent", **params)

    def hold(self, code, key, keycode, seconds):
        """Holds a key for a while: several frames of the game see it. A key
        that types a character types it, as a real key does."""
        self.key("keyDown" if len(key) == 1 else "rawKeyDown", code, key, keycode)
        self.pump(seconds)
        self.key("keyUp", code, key, keycode)

    def close(self):
        self.ws.close()


KEYS = {
    "Enter": ("Enter", "Enter", 13),
    "Escape": ("Escape", "Escape", 27),
    "Space": ("Space", " ", 32),
    "ArrowLeft": ("ArrowLeft", "ArrowLeft", 37),
    "ArrowRight": ("ArrowRight", "ArrowRight", 39),
    "ArrowDown": ("ArrowDown", "ArrowDown", 40),
    "KeyA": ("KeyA", "a", 65),
    "KeyD": ("KeyD", "d", 68),
    "F2": ("F2", "F2", 113),
    "ControlLeft": ("ControlLeft", "Control", 17),
}
