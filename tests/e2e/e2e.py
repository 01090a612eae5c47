#!/usr/bin/env python3
"""End-to-end tests of the real cubenet window under Xvfb.

Each case starts its own Xvfb, runs the cubenet binary in it, clicks with
xdotool (real pointer events through the X server) and reads the window back
with xwd. Every screenshot is mapped back to palette indices at the window's
scale and compared, pixel for pixel over the whole window, with the surface
that the reference renderer (cubenet_e2e_render) plays on the scripted screen
for the same input. The problem shown is found by matching the net region of
the screenshot against the eleven figures; the program under test is the
binary that users run.

Usage: e2e.py --binary CUBENET --reference CUBENET_E2E_RENDER [--artifacts DIR]
              [--keep] [--clicks N] CASE...
Cases: see CASES at the end. --keep writes every matched screenshot as PNG
into the artifacts folder; a failed comparison always writes the screenshot
and the expected surface there.
"""

import argparse
import ctypes
import os
import pathlib
import random
import re
import select
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools"))
from xwd2png import write_png  # noqa: E402

WIDTH, HEIGHT = 640, 400
FRAME = WIDTH * HEIGHT
# Screen region of the net figures: right of the cube and its OK button,
# below the instruction lines.
NET_REGION = (195, 50, WIDTH - 1, HEIGHT - 1)
# The surface box of the End button, kept clear of random clicks.
END_BOX = (495, 27, 550, 47)
# A problem must be solved this fast for the rings to be the five of the
# reference, which takes no time between clicks.
RING_SECONDS = 18
LSAN_SUPPRESSIONS = pathlib.Path(__file__).resolve().parent / "lsan.supp"
WAIT = 10.0  # seconds to wait for a screen, a window or an exit
# Longer than the program's pauses (1.5 s): the program waits again after it.
PAUSE = 2.0
# Longer than the explorer's fold (2.1 s), in the reference's script.
FOLD_MS = 3000


class Failure(Exception):
    pass


class DisplayLost(Exception):
    """The program could not start on this X server."""


# How long a tool (xdotool, xwd, xwininfo, xprop) may take: it answers at
# once from a live X server, so one that takes this long is stuck, on a
# server that stopped answering or waiting for a window manager that does
# not.
TOOL_WAIT = 2 * WAIT


def run_tool(args, env=None, timeout=TOOL_WAIT, stalled=None, **kwargs):
    """subprocess.run with a deadline: a call that does not return in time
    is a Failure that names it, never a case that hangs. `stalled`, if
    given, says what else was found then (see Session.stalled)."""
    args = [str(a) for a in args]
    try:
        return subprocess.run(args, env=env, timeout=timeout, **kwargs)
    except subprocess.TimeoutExpired:
        said = "%s did not return within %g s" % (shlex.join(args), timeout)
        raise Failure(said + (stalled(said) if stalled else "")) from None


def x_server_answers(env):
    """Whether the X server of `env` answers a request within a few
    seconds."""
    try:
        return subprocess.run(["xdotool", "getdisplaygeometry"], env=env, timeout=5,
                              stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0
    except subprocess.TimeoutExpired:
        return False


def stop(process, how="terminate"):
    """Ends a helper process (Xvfb, openbox, weston): asked first, killed if
    it has not ended within WAIT."""
    if process.poll() is None:
        getattr(process, how)()
    try:
        process.wait(WAIT)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Reference:
    """The reference renderer: palette, layout, answers and played surfaces."""

    def __init__(self, path):
        self.path = path
        self.palette = [tuple(map(int, line.split()))
                        for line in self._run("palette").decode().splitlines()]
        self.markers, self.ok, self.end = {}, None, None
        for line in self._run("layout").decode().splitlines():
            words = line.split()
            if words[0] == "edge":
                self.markers[int(words[1])] = (int(words[2]), int(words[3]))
            elif words[0] == "ok":
                self.ok = (int(words[1]), int(words[2]))
            elif words[0] == "end":
                self.end = (int(words[1]), int(words[2]))
        self.answers = {}
        for line in self._run("answers").decode().splitlines():
            words = line.split()
            self.answers[int(words[0])] = words[1:]
        self._nets = None

    def _run(self, *args):
        # Pure computation: a minute is far more than any script takes.
        return run_tool([self.path, *args], timeout=6 * WAIT, check=True,
                        stdout=subprocess.PIPE).stdout

    def run_input(self, data, *args):
        """A run with `data` on its standard input."""
        return run_tool([self.path, *args], timeout=6 * WAIT, check=True, input=data,
                        stdout=subprocess.PIPE).stdout

    def play(self, order, steps):
        """(frames, stop): frames as (kind, indices), stop "waiting" or "ended"."""
        return self._frames(self._run("play", ",".join(map(str, order)), *steps))

    def explore(self, steps):
        """The same for the explorer, whose steps may also be "ms:N" and
        "frames" (see render.cpp)."""
        return self._frames(self._run("explore", *steps))

    @staticmethod
    def _frames(out):
        frames, at = [], 0
        while True:
            eol = out.index(b"\n", at)
            kind = out[at:eol].decode()
            at = eol + 1
            if kind in ("waiting", "ended"):
                return frames, kind
            frames.append((kind, out[at:at + FRAME]))
            at += FRAME

    def nets(self):
        """Problem number -> the screen as the problem is first drawn."""
        if self._nets is None:
            self._nets = {n: self.play([n], ["show"])[0][0][1] for n in range(1, 12)}
        return self._nets


def region(indices, box):
    x1, y1, x2, y2 = box
    return b"".join(indices[y * WIDTH + x1:y * WIDTH + x2 + 1] for y in range(y1, y2 + 1))


class Placement:
    """Where the surface lies in a window of w x h pixels. At any size (the
    program's default): the largest picture that fits with the surface's
    shape, as wide as the window and 5/8 of that high or as high and 8/5 of
    that wide, rounded to the nearest pixel, centred; where that is a whole
    multiple, or with `whole` (--whole-scale) always, the largest whole
    multiple, centred. `scale` is the multiple, 0 between them; the picture
    is `pw` x `ph` window pixels from (ox, oy)."""

    def __init__(self, w, h, whole=False):
        pw = ph = None
        if not whole:
            if w * HEIGHT <= h * WIDTH:
                pw, ph = w, (2 * w * HEIGHT + WIDTH) // (2 * WIDTH)
            else:
                pw, ph = (2 * h * WIDTH + HEIGHT) // (2 * HEIGHT), h
            pw, ph = max(pw, 1), max(ph, 1)
        if pw is None or (pw % WIDTH == 0 and ph == pw // WIDTH * HEIGHT):
            s = max(1, min(w // WIDTH, h // HEIGHT))
            pw, ph = WIDTH * s, HEIGHT * s
        self.scale = pw // WIDTH if pw % WIDTH == 0 and ph == pw // WIDTH * HEIGHT else 0
        self.ox, self.oy = (w - pw) // 2, (h - ph) // 2
        self.pw, self.ph = pw, ph

    def __eq__(self, other):
        return (self.scale, self.ox, self.oy, self.pw, self.ph) == (
            other.scale, other.ox, other.oy, other.pw, other.ph)

    def __str__(self):
        what = "scale %d" % self.scale if self.scale else "%dx%d" % (self.pw, self.ph)
        return "%s at %d,%d" % (what, self.ox, self.oy)

    def surface_at(self, wx, wy):
        """The surface pixel under the centre of window pixel (wx, wy), None
        off the picture."""
        i, j = wx - self.ox, wy - self.oy
        if not (0 <= i < self.pw and 0 <= j < self.ph):
            return None
        return (2 * i + 1) * WIDTH // (2 * self.pw), (2 * j + 1) * HEIGHT // (2 * self.ph)

    @staticmethod
    def _span(s, n, big_n):
        """The window pixels (from the picture's side) whose centres lie in
        surface pixel s: the first, and one past the last."""
        def first(t):
            return max(0, -(-(2 * t * n - big_n) // (2 * big_n)))
        return first(s), first(s + 1)

    def window_at(self, point, sub=None):
        """A window pixel that shows surface pixel `point`: by default the
        one under its centre; `sub` = (a, b) the a-th across and b-th down of
        those whose centres lie in it (at a whole scale, of its block), the
        last ones for -1."""
        out = []
        subs = (None, None) if sub is None else sub
        for s, n, big_n, o, k in ((point[0], self.pw, WIDTH, self.ox, subs[0]),
                                  (point[1], self.ph, HEIGHT, self.oy, subs[1])):
            if k is None:
                out.append(o + (2 * s + 1) * n // (2 * big_n))
            else:
                first, end = self._span(s, n, big_n)
                out.append(o + (end - 1 if k < 0 else min(first + k, end - 1)))
        return tuple(out)


class Shot:
    """One xwd dump of the window (TrueColor, 32 bits per pixel); `whole`
    when the program keeps whole scales (--whole-scale)."""

    def __init__(self, data, whole=False):
        f = struct.unpack(">25I", data[:100])
        header_size, fmt, self.width, self.height = f[0], f[2], f[4], f[5]
        byte_order, bits, self.bpl = f[7], f[11], f[12]
        masks, ncolors = f[14:17], f[19]
        if fmt != 2 or bits != 32:
            raise Failure("xwd dump of %d bits per pixel, format %d" % (bits, fmt))
        self.pos = []  # byte of red, green and blue within a pixel
        for mask in masks:
            shift = (mask & -mask).bit_length() - 1
            if mask >> shift != 0xFF or shift % 8:
                raise Failure("unexpected colour mask %#x" % mask)
            self.pos.append(shift // 8 if byte_order == 0 else 3 - shift // 8)
        offset = header_size + 12 * ncolors
        self.pixels = data[offset:offset + self.bpl * self.height]
        if len(self.pixels) != self.bpl * self.height:
            raise Failure("short xwd dump")
        self.place = Placement(self.width, self.height, whole)

    def layout(self):
        """Scale and origin of the surface: the scale 0 between whole ones."""
        return self.place.scale, self.place.ox, self.place.oy

    def rgb_at(self, wx, wy):
        return tuple(self.pixels[wy * self.bpl + wx * 4 + self.pos[c]] for c in range(3))

    def channel_row(self, wy, c, x1=0, count=None, step=1):
        count = self.width - x1 if count is None else count
        at = wy * self.bpl + x1 * 4 + self.pos[c]
        return self.pixels[at:at + count * 4 * step:4 * step]

    def channels(self):
        """The surface's red, green and blue, one byte a surface pixel each,
        read at the top-left window pixel of each scaled block: what
        indices() reads, without mapping it to the palette."""
        s, ox, oy = self.layout()
        return tuple(b"".join(self.channel_row(oy + y * s, c, ox, WIDTH, s)
                              for y in range(HEIGHT)) for c in range(3))

    def indices(self, palette):
        """The surface as palette indices, read at the top-left pixel of each
        scaled block (between whole scales, at the window pixel under each
        surface pixel's centre); 255 where the colour is none of the
        palette's."""
        s, ox, oy = self.layout()
        lookup = {}
        for i, rgb in enumerate(palette):
            lookup.setdefault(rgb, i)
        out = bytearray()
        if s == 0:
            xs = [self.place.window_at((x, 0))[0] for x in range(WIDTH)]
            for y in range(HEIGHT):
                wy = self.place.window_at((0, y))[1]
                out += bytes(lookup.get(self.rgb_at(wx, wy), 255) for wx in xs)
            return bytes(out)
        for y in range(HEIGHT):
            r, g, b = (self.channel_row(oy + y * s, c, ox, WIDTH, s) for c in range(3))
            out += bytes(lookup.get(rgb, 255) for rgb in zip(r, g, b))
        return bytes(out)

    def nearest(self, point, palette):
        """The palette index nearest in colour to the window pixel under the
        centre of surface pixel `point` (between whole scales it may take in
        a little of its neighbours)."""
        rgb = self.rgb_at(*self.place.window_at(point))
        return min(range(len(palette)),
                   key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], rgb)))

    def compare(self, reference, expected, overlay=None, region=None, image=None):
        """The reference renderer's check of this dump against the picture of
        `expected` between whole scales (see cubenet_e2e_render compare):
        None when it matches, else what differs."""
        p = self.place
        args = ["compare", "window=%dx%d" % (self.width, self.height), "bpl=%d" % self.bpl,
                "rgb=%d,%d,%d" % tuple(self.pos), "picture=%d,%d,%d,%d" % (p.ox, p.oy, p.pw, p.ph),
                "overlay=" + "/".join("%d,%d,%d" % c for c in OUTLINE_RGB)]
        if region is not None:
            args.append("region=%d,%d,%d,%d" % region)
        if image is not None:
            args.append("image=%s" % image)
        out = reference.run_input(bytes(expected) + bytes(overlay or bytes(FRAME)) + self.pixels,
                                  *args).decode().split()
        if out[0] == "match":
            return None
        n, x, y = map(int, out[1:4])
        return "%d window pixels differ, first at (%d,%d): %s, not %s" % (
            n, x, y, tuple(map(int, out[4:7])), tuple(map(int, out[7:10])))

    def matches(self, expected, palette, reference=None, overlay=None):
        """True when every window pixel is the colour of its surface pixel in
        `expected`, all s x s of each block, and the margins are background.
        Between whole scales the reference renderer checks the picture of
        `expected` with `overlay` over it."""
        s, ox, oy = self.layout()
        if s == 0:
            return self.compare(reference, expected, overlay) is None
        tables = [bytes(palette[i][c] if i < len(palette) else 0 for i in range(256))
                  for c in range(3)]
        blank = [bytes([palette[0][c]]) * self.width for c in range(3)]
        built, lines = None, None
        for wy in range(self.height):
            y = (wy - oy) // s
            if 0 <= y < HEIGHT:
                if y != built:
                    row = expected[y * WIDTH:(y + 1) * WIDTH]
                    lines = []
                    for c in range(3):
                        line = bytearray(blank[c])
                        colours = row.translate(tables[c])
                        for k in range(s):
                            line[ox + k:ox + WIDTH * s:s] = colours
                        lines.append(bytes(line))
                    built = y
                want = lines
            else:
                want = blank
            for c in range(3):
                if self.channel_row(wy, c) != want[c]:
                    return False
        return True


def colours_of(indices, palette):
    """A surface of palette indices as Shot.channels() reads it."""
    return tuple(indices.translate(bytes(palette[i][c] if i < len(palette) else 0
                                         for i in range(256))) for c in range(3))


def read_ppm(path):
    """The rows of (r, g, b) of a binary PPM."""
    _magic, size, _depth, pixels = pathlib.Path(path).read_bytes().split(b"\n", 3)
    w, h = map(int, size.split())
    return [[tuple(pixels[(y * w + x) * 3:(y * w + x) * 3 + 3]) for x in range(w)]
            for y in range(h)]


def rgb_rows(indices, palette):
    unknown = (255, 0, 255)
    return [[palette[i] if i < len(palette) else unknown
             for i in indices[y * WIDTH:(y + 1) * WIDTH]] for y in range(HEIGHT)]


def with_lsan_suppressions(env):
    """Under the sanitizers (no effect otherwise): leaks of the system
    libraries behind SDL are not the program's. Every environment that the
    program runs in takes this."""
    env["LSAN_OPTIONS"] = ":".join(filter(None, (
        os.environ.get("LSAN_OPTIONS"), "suppressions=" + str(LSAN_SUPPRESSIONS),
        "print_suppressions=0")))
    return env


def start_xvfb(screen, log):
    """Xvfb on a free display number, which it picks and reports itself."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-screen", "0", screen + "x24", "-nolisten", "tcp"],
        pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=log)
    os.close(write)
    number = b""
    deadline = time.monotonic() + 2 * WAIT
    with os.fdopen(read, "rb", buffering=0) as f:
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            chunk = f.read(1) if left > 0 and select.select([f], [], [], left)[0] else None
            if not chunk:
                xvfb.kill()
                xvfb.wait()
                raise Failure("Xvfb did not start" if chunk is not None else
                              "Xvfb did not report its display within %g s" % (2 * WAIT))
            number += chunk
    return xvfb, ":" + number.decode().strip()


class ClientMessage(ctypes.Structure):
    """Xlib's XClientMessageEvent."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class ClientEvent(ctypes.Union):
    """Xlib's XEvent, as far as a client message goes."""
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


def send_client_message(display, window, message_type, data, to_root=False):
    """Sends a ClientMessage of `message_type` about `window`, with up to
    five longs of data (names are interned as atoms): to the window itself,
    as a window manager does, or to the root window, where the window
    manager takes it."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise Failure("cannot open display %s" % display)
    event = ClientEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(dpy, message_type.encode(), 0)
    event.xclient.format = 32
    for i, value in enumerate(data):
        event.xclient.data[i] = (x11.XInternAtom(dpy, value.encode(), 0)
                                 if isinstance(value, str) else value)
    if to_root:
        target = x11.XDefaultRootWindow(dpy)
        mask = (1 << 19) | (1 << 20)  # SubstructureNotifyMask | SubstructureRedirectMask
    else:
        target, mask = window, 0
    if not x11.XSendEvent(dpy, target, 0, mask, ctypes.byref(event)):
        raise Failure("XSendEvent failed")
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


def send_close(display, window):
    """What a window manager sends when the user closes the window: a
    WM_DELETE_WINDOW client message."""
    send_client_message(display, window, "WM_PROTOCOLS", ["WM_DELETE_WINDOW"])


def first_viewable(run, ids):
    """The first of the window ids (as xdotool prints them) that the server
    shows, or None; run(*args, **kwargs) runs a tool on the display."""
    for wid in ids:
        state = run("xwininfo", "-id", wid.decode(), stdout=subprocess.PIPE,
                    stderr=subprocess.DEVNULL)
        if b"IsViewable" in state.stdout:
            return int(wid)
    return None


# Keyboard play, worked out by hand from the layout: the focus order (the
# markers top to bottom and left to right, then OK, then End), the target
# that each arrow key reaches from each target (the nearest strictly that
# way by along + 3 x across), and the outline: four rings one surface pixel
# wide round the hit area's box, dark, bright, bright, dark from the outside
# in.
FOCUS_ORDER = [8, 5, 6, 7, 3, 4, 12, 1, 2, 9, 10, 11, "ok", "end"]
ARROWS = {  # target: (Left, Right, Up, Down)
    8: (5, 6, "end", 6), 5: (1, 6, 8, 9), 6: (8, 4, 8, 10), 7: (3, 4, 5, 3),
    3: (5, 7, 7, 11), 4: (3, "end", 6, "ok"), 12: (2, 10, 8, 2), 1: (1, 9, 5, 9),
    2: (1, 12, 12, 10), 9: (1, 10, 1, 11), 10: (2, "ok", 12, "ok"), 11: (9, "ok", 7, 11),
    "ok": (10, 4, 10, 11), "end": (8, "end", "end", 4),
}
ARROW_KEYS = ("Left", "Right", "Up", "Down")
ACTIVATE_KEYS = ("space", "Return", "KP_Enter")
OUTLINE_RGB = [(0, 0, 0), (0, 255, 255)]  # pseudo-indices 16 (dark) and 17 (bright)
OUTLINE_RINGS = (16, 17, 17, 16)  # outermost first


def window_manager_answers(display):
    """Whether the window manager has got past its start and answers: asked
    for the frame of a window of the test's own (_NET_REQUEST_FRAME_EXTENTS),
    it sets _NET_FRAME_EXTENTS within half a second. While it starts, openbox
    drops requests that come in, a map request among them."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XCreateSimpleWindow.restype = ctypes.c_ulong
    x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
        [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
        ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    for name in ("XFlush", "XCloseDisplay"):
        getattr(x11, name).argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]

    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        return False
    try:
        root = x11.XDefaultRootWindow(dpy)
        window = x11.XCreateSimpleWindow(dpy, root, 0, 0, 10, 10, 0, 0, 0)
        event = ClientEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(dpy, b"_NET_REQUEST_FRAME_EXTENTS", 0)
        event.xclient.format = 32
        x11.XSendEvent(dpy, root, 0, 0x180000, ctypes.byref(event))  # Substructure*Mask
        x11.XFlush(dpy)
        extents = x11.XInternAtom(dpy, b"_NET_FRAME_EXTENTS", 0)
        deadline = time.monotonic() + 0.5
        while time.monotonic() < deadline:
            kind, fmt = ctypes.c_ulong(), ctypes.c_int()
            count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
            x11.XGetWindowProperty(dpy, window, extents, 0, 4, 0, 0, ctypes.byref(kind),
                                   ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after),
                                   ctypes.byref(data))
            if data.value:
                x11.XFree(data)
            if count.value == 4:
                return True
            time.sleep(0.01)
        return False
    finally:
        x11.XCloseDisplay(dpy)


def start_window_manager(env):
    """openbox on the display, once it has taken over the root window. One
    that exits at start, as openbox now and then does while many X servers
    start, is started again."""
    why = ""
    for _ in range(3):
        log = tempfile.TemporaryFile()
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=log)
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline and wm.poll() is None:
            props = run_tool(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
            if b"window id" in props and window_manager_answers(env["DISPLAY"]):
                return wm
            time.sleep(0.05)
        stop(wm, "kill")
        log.seek(0)
        why = log.read().decode(errors="replace").strip()[-500:]
        print("openbox did not start: %s" % why)
    raise Failure("openbox did not start: %s" % why)


class Focus:
    """The keyboard focus as the learner follows it: hidden until a key,
    hidden again by a click."""

    def __init__(self, ref):
        self.ref = ref
        self.shown = False
        self.at = FOCUS_ORDER[0]

    def box(self, target):
        """The closed box of a target's hit area, its bounds included."""
        if target == "ok":
            return (160, 210, 190, 230)
        if target == "end":
            return END_BOX
        x, y = self.ref.markers[target]
        return (x - 5, y - 5, x + 5, y + 5)

    def point(self, target):
        """Where activating it clicks: the middle of the hit area."""
        x1, y1, x2, y2 = self.box(target)
        return ((x1 + x2) // 2, (y1 + y2) // 2)

    def key(self, name):
        """Follows one key; returns the point clicked, if any."""
        if name not in ("Tab", "shift+Tab") + ARROW_KEYS + ACTIVATE_KEYS:
            return None
        if not self.shown:
            self.shown = True
            return None
        i = FOCUS_ORDER.index(self.at)
        if name == "Tab":
            self.at = FOCUS_ORDER[(i + 1) % len(FOCUS_ORDER)]
        elif name == "shift+Tab":
            self.at = FOCUS_ORDER[i - 1]
        elif name in ARROW_KEYS:
            self.at = ARROWS[self.at][ARROW_KEYS.index(name)]
        else:
            return self.point(self.at)
        return None

    def arrow_path(self, target):
        """The fewest arrow keys from the focused target to `target`."""
        paths, todo = {self.at: []}, [self.at]
        while todo:
            at = todo.pop(0)
            for k, to in zip(ARROW_KEYS, ARROWS[at]):
                if to not in paths:
                    paths[to] = paths[at] + [k]
                    todo.append(to)
        return paths[target]

    def over(self, expected):
        """The expected surface with the outline on it where it is shown,
        and the palette with the outline's colours."""
        palette = self.ref.palette + OUTLINE_RGB
        if not self.shown:
            return expected, palette
        x1, y1, x2, y2 = self.box(self.at)
        x1, y1, x2, y2 = x1 - 4, y1 - 4, x2 + 4, y2 + 4
        out = bytearray(expected)
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                ring = min(x - x1, x2 - x, y - y1, y2 - y)
                if ring < len(OUTLINE_RINGS):
                    out[y * WIDTH + x] = OUTLINE_RINGS[ring]
        return bytes(out), palette


class Session:
    """Xvfb with the real program in it, and the reference's view of the
    same input: the problems seen so far and the script of clicks."""

    def __init__(self, t, screen="1024x768", asan_options="", wm=False, env=None, args=(),
                 whole_scale=False):
        self.t, self.ref = t, t.ref
        self.whole_scale = whole_scale
        self.order, self.steps = [], []
        self.explorer = "--explore" in args
        self.last = None
        self.app = None
        self.wm = self.xvfb = None
        self.focus = Focus(t.ref)

        def start_once():
            self.xvfb_log = tempfile.TemporaryFile()
            self.xvfb, self.display = start_xvfb(screen, self.xvfb_log)
            self.env = {k: v for k, v in os.environ.items()
                        if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
            self.env["DISPLAY"] = self.display
            self.env.update(env or {})
            with_lsan_suppressions(self.env)
            if asan_options:
                self.env["ASAN_OPTIONS"] = ":".join(filter(None, (
                    os.environ.get("ASAN_OPTIONS"), asan_options)))
            deadline = time.monotonic() + WAIT
            while not self.display_answers() and time.monotonic() < deadline:
                time.sleep(0.05)
            self.stderr = tempfile.TemporaryFile()
            if wm:
                self.wm = start_window_manager(self.env)
            command = [t.binary, *args] + (["--whole-scale"] if whole_scale else [])
            self.app = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=self.stderr)
            self.window = self._find_window()

        self.start_with_retries(start_once, "cubenet")
        self.problem_began = time.monotonic()

    def display_answers(self):
        return x_server_answers(self.env)

    def stalled(self, said):
        """What a call that did not return leaves to go on, for its Failure:
        whether the X server answers, whether openbox and the program still
        run and, where the program does and gdb is at hand, where its
        threads are, written to the artifacts folder."""
        notes = ["the X server %s" % ("answers" if x_server_answers(self.env)
                                       else "does not answer")]
        if self.wm is not None:
            notes.append("openbox " + ("runs" if self.wm.poll() is None
                                       else "exited with %d" % self.wm.returncode))
        if self.app is None:
            notes.append("cubenet not started")
        elif self.app.poll() is not None:
            notes.append("cubenet exited with %d" % self.app.returncode)
        else:
            notes.append("cubenet still runs" + self.t.backtrace(self.app.pid, said))
        return " (%s)" % "; ".join(notes)

    def run(self, *args, **kwargs):
        """A tool run on this session's display, with a deadline."""
        return run_tool(args, env=self.env, stalled=self.stalled, **kwargs)

    def start_with_retries(self, start_once, what):
        """Runs start_once() up to three times. With many X servers starting
        and stopping at once, now and then a start fails (DisplayLost); a
        program that cannot start in any of three fails. A failed attempt
        takes its X server and window manager down with it."""
        for attempt in range(1, 4):
            try:
                start_once()
                return
            except DisplayLost as e:
                self.close()
                if attempt == 3:
                    raise Failure(str(e)) from None
                print("%s did not start, trying again: %s" % (what, e))
            except BaseException:
                self.close()
                raise

    def close(self):
        if self.app is not None and self.app.poll() is None:
            self.app.kill()
            self.app.wait()
        if self.wm is not None:
            stop(self.wm)
            self.wm = None
        # Asked to stop, Xvfb removes its socket and lock, which a killed one
        # would leave for the next server on the same display number.
        if self.xvfb is not None:
            stop(self.xvfb)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def xdotool(self, *args):
        run = self.run("xdotool", *args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if run.returncode != 0:
            state = ("running" if self.app.poll() is None
                     else "exited with %d" % self.app.returncode)
            raise Failure("xdotool %s failed (cubenet %s): %s %s" % (
                args[0], state, run.stderr.decode(errors="replace").strip(),
                self.error_output()))
        return run.stdout.decode()

    def _find_window(self):
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            if self.app.poll() is not None:
                self.xvfb_log.seek(0)
                what = "cubenet exited with %d at start on display %s: %s (Xvfb %s: %s)" % (
                    self.app.returncode, self.display, self.error_output().strip(),
                    "running" if self.xvfb.poll() is None else "ended",
                    self.xvfb_log.read().decode(errors="replace").strip()[-500:])
                # With many X servers starting and stopping at once, a new one
                # now and then refuses the program's first connection although
                # it answers others; a program that cannot start on any of
                # three servers fails.
                raise DisplayLost(what)
            found = self.run("xdotool", "search", "--pid", self.app.pid,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.split()
            window = first_viewable(self.run, found)
            if window is not None:
                return window
            time.sleep(0.05)
        raise Failure("no window of cubenet appeared" + self.stalled("no window"))

    def error_output(self):
        self.stderr.seek(0)
        return self.stderr.read().decode(errors="replace")

    def geometry(self):
        out = self.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def resize(self, w, h):
        """Resizes the window and waits until it has taken the size."""
        self.xdotool("windowsize", self.window, w, h)
        deadline = time.monotonic() + WAIT
        while self.geometry() != (w, h):
            if time.monotonic() > deadline:
                what = "the window did not take the size %dx%d" % (w, h)
                raise Failure(what + self.stalled(what))
            time.sleep(0.05)

    def grab(self):
        if self.app.poll() is not None:
            raise Failure("cubenet exited with %d: %s" % (self.app.returncode,
                                                           self.error_output()))
        dump = self.run("xwd", "-silent", "-id", self.window, stdout=subprocess.PIPE,
                        stderr=subprocess.PIPE)
        if dump.returncode != 0:
            raise Failure("xwd failed: " + dump.stderr.decode(errors="replace"))
        return Shot(dump.stdout, self.whole_scale)

    def placement(self):
        return (self.grab() if self.last is None else self.last).place

    # Input, to the window and to the reference's script alike.

    def click(self, point, sub=None):
        """Clicks surface pixel `point`; `sub` picks the window pixel within
        its scaled block, or among those that show it (Placement.window_at;
        default the middle)."""
        place = self.placement()
        if sub is None and place.scale:
            sub = (place.scale // 2, place.scale // 2)
        self.xdotool("mousemove", "--window", self.window, *place.window_at(point, sub),
                     "click", "1")
        self.steps.append("click:%d,%d" % point)
        self.focus.shown = False

    def click_marker(self, edge, sub=None):
        self.click(self.ref.markers[edge], sub)

    def click_cuts(self, pattern):
        for n, c in enumerate(pattern, 1):
            if c == "1":
                self.click_marker(n)

    def submit(self):
        if time.monotonic() - self.problem_began > RING_SECONDS:
            raise Failure("the problem took over %d s: the rings would not be the "
                          "reference's five" % RING_SECONDS)
        self.click(self.ref.ok)

    # What the screen must show.

    def expect_surface(self, expected, what, timeout=WAIT):
        """Waits until the window shows `expected` exactly (between whole
        scales, its picture); returns the shot."""
        base = expected
        expected, palette = self.focus.over(expected)
        # The outline alone: the pseudo-indices past the palette's.
        overlay = expected.translate(bytes(i if i >= len(self.ref.palette) else 0
                                           for i in range(256)))
        deadline = time.monotonic() + timeout
        while True:
            shot = self.grab()
            if shot.matches(expected if shot.place.scale else base, palette, self.ref, overlay):
                self.last = shot
                self.t.keep(shot, what, palette)
                return shot
            if time.monotonic() > deadline:
                self.t.mismatch(shot, expected, what, palette, base, overlay)
            time.sleep(0.03)

    def played(self, steps):
        """What the reference plays for `steps`: the puzzle in the order seen
        so far, or the explorer."""
        if self.explorer:
            return self.ref.explore(steps)
        return self.ref.play(self.order, steps)

    def expect(self, what):
        """The screen as the program shows it at its next wait for the pointer."""
        frames, _ = self.played(self.steps + ["show"])
        return self.expect_surface(frames[-1][1], what)

    def expect_pause(self, what):
        """The screen during the pause that the last OK began."""
        frames, _ = self.ref.play(self.order, self.steps)
        pauses = [f for kind, f in frames if kind == "pause"]
        if not pauses:
            raise Failure("the reference makes no pause for: " + what)
        return self.expect_surface(pauses[-1], what)

    def expect_fold(self, what, timeout=WAIT):
        """After a click on OK that unfolds the cube (the last step): every
        screen until the flat net must be one of the reference's frames of
        the fold, or the screen before it while the click is on its way, and
        one at least a frame from the middle half of the fold, the faces part
        way open, whichever frame the moment of the screenshot catches. Then
        the flat net; the reference's script lets the fold's time pass
        before the next step. Returns the numbers of the frames seen."""
        ok = self.steps[-1]
        fold = [f for kind, f in self.ref.explore(self.steps[:-1] + ["frames", ok])[0]
                if kind == "frame"]
        before = self.ref.explore(self.steps[:-1] + ["show"])[0][-1][1]
        palette = self.ref.palette
        frames = {}
        for i, f in reversed(list(enumerate(fold))):
            frames[colours_of(f, palette)] = i
        frames.setdefault(colours_of(before, palette), -1)
        flat = self.played(self.steps + ["show"])[0][-1][1]
        flat_colours = colours_of(flat, palette)
        middle = range(len(fold) // 4, 3 * len(fold) // 4)
        seen = []
        deadline = time.monotonic() + timeout
        while True:
            shot = self.grab()
            shown = shot.channels()
            if shown == flat_colours:
                break
            if shown not in frames:
                nearest = min(fold, key=lambda f: sum(
                    a != b for a, b in zip(colours_of(f, palette)[0], shown[0])))
                self.t.mismatch(shot, nearest, "%s: a screen that is no frame of the fold, "
                                "against the nearest one" % what)
            if not seen or seen[-1] != frames[shown]:
                seen.append(frames[shown])
                self.t.keep(shot, "%s, frame %d" % (what, frames[shown]))
            if time.monotonic() > deadline:
                raise Failure("%s: the flat net did not come within %g s; frames seen %s" % (
                    what, timeout, seen))
        if not any(i in middle for i in seen):
            raise Failure("%s: no screenshot caught the middle of the fold (frames %d to %d of "
                          "%d); frames seen %s" % (what, middle[0], middle[-1], len(fold), seen))
        self.steps.append("ms:%d" % FOLD_MS)
        self.expect_surface(flat, what + ": the flat net")
        return seen

    def identify(self):
        """Waits for the net of a problem not shown before; returns its number
        and adds it to the order."""
        nets = {n: region(f, NET_REGION) for n, f in self.ref.nets().items()
                if n not in self.order}
        deadline = time.monotonic() + WAIT
        while True:
            shot = self.grab()
            if shot.place.scale:
                shown = region(shot.indices(self.ref.palette), NET_REGION)
                found = [n for n, net in nets.items() if net == shown]
            else:
                frames = self.ref.nets()
                found = [n for n in nets
                         if shot.compare(self.ref, frames[n], region=NET_REGION) is None]
            if found:
                self.order.append(found[0])
                self.problem_began = time.monotonic()
                return found[0]
            if time.monotonic() > deadline:
                raise Failure("no net of a new problem appeared (seen: %s)" % self.order)
            time.sleep(0.03)

    def start(self):
        """The first problem, checked as drawn."""
        n = self.identify()
        self.expect("problem No.%d as first drawn" % n)
        return n

    def wait_exit(self, what, timeout=WAIT):
        try:
            code = self.app.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("cubenet still runs %g s after %s" % (timeout, what)) from None
        if code != 0:
            raise Failure("cubenet exited with %d after %s: %s" % (code, what,
                                                                    self.error_output()))

    def close_window(self):
        send_close(self.display, self.window)

    def keys(self, *names, pausing=False):
        """Presses keys one by one, real key events through the X server to
        the focused window, and follows them in the focus model; `pausing`
        when the program is in a pause and drops them."""
        self.xdotool("windowactivate" if self.wm is not None else "windowfocus", "--sync",
                     self.window)
        for name in names:
            self.xdotool("key", name)
            if not pausing:
                click = self.focus.key(name)
                if click is not None:
                    self.steps.append("click:%d,%d" % click)

    def key_to(self, target, activate=None):
        """Moves the focus to `target` by the arrow keys (the fewest
        presses), then activates it with `activate` if given."""
        path = self.focus.arrow_path(target)
        self.keys(*path, *([activate] if activate else []))


class Tests:
    def __init__(self, args):
        self.binary = args.binary
        self.version = args.project_version
        self.ref = Reference(args.reference)
        self.artifacts = pathlib.Path(args.artifacts)
        self.keep_all = args.keep
        self.clicks = args.clicks
        self.case = ""
        self.kept = 0

    def session(self, screen="1024x768", asan_options="", wm=False, env=None, args=(),
                whole_scale=False):
        return Session(self, screen, asan_options, wm, env, args, whole_scale)

    def _name(self, what):
        self.kept += 1
        safe = "".join(c if c.isalnum() else "-" for c in what).strip("-")
        return "%s-%02d-%s" % (self.case, self.kept, safe[:60])

    def backtrace(self, pid, why):
        """Writes the backtraces of every thread of process `pid` into the
        artifacts folder, if gdb is installed; says where, or why not."""
        if shutil.which("gdb") is None:
            return " (no gdb to show where)"
        self.artifacts.mkdir(parents=True, exist_ok=True)
        name = self.artifacts / (self._name("backtrace") + ".txt")
        try:
            out = subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt"],
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, timeout=6 * WAIT).stdout
        except subprocess.TimeoutExpired as e:
            out = (e.stdout or b"") + b"\n(gdb did not finish)\n"
        name.write_bytes(("%s\n\n" % why).encode() + out)
        return ", backtrace in %s" % name

    def keep(self, shot, what, palette=None):
        palette = palette or self.ref.palette
        if self.keep_all:
            if not shot.place.scale:
                self.keep_rgb(shot, what)
                return
            self.artifacts.mkdir(parents=True, exist_ok=True)
            write_png(self.artifacts / (self._name(what) + ".png"),
                      rgb_rows(shot.indices(palette), palette))

    def keep_rgb(self, shot, what):
        """Keeps a dump as it is, in its own colours."""
        if self.keep_all:
            self.artifacts.mkdir(parents=True, exist_ok=True)
            write_png(self.artifacts / (self._name(what) + ".png"),
                      [[tuple(shot.channel_row(y, c, x, 1)[0] for c in range(3))
                        for x in range(shot.width)] for y in range(shot.height)])

    def mismatch_at(self, shown, expected, what):
        """Reports a surface read out of a larger dump that is not `expected`."""
        self.artifacts.mkdir(parents=True, exist_ok=True)
        name = self._name(what)
        write_png(self.artifacts / (name + "-shown.png"), rgb_rows(shown, self.ref.palette))
        write_png(self.artifacts / (name + "-expected.png"),
                  rgb_rows(expected, self.ref.palette))
        diff = [i for i in range(FRAME) if shown[i] != expected[i]]
        raise Failure("%s: %d surface pixels differ, first at (%d,%d); see %s-*.png" % (
            what, len(diff), diff[0] % WIDTH, diff[0] // WIDTH, self.artifacts / name))

    def mismatch(self, shot, expected, what, palette=None, base=None, overlay=None):
        palette = palette or self.ref.palette
        self.artifacts.mkdir(parents=True, exist_ok=True)
        name = self._name(what)
        if not shot.place.scale:
            # Between whole scales: the window as shown and as it must be.
            ppm = self.artifacts / (name + "-expected.ppm")
            detail = shot.compare(self.ref, base, overlay, image=ppm)
            write_png(self.artifacts / (name + "-expected.png"), read_ppm(ppm))
            ppm.unlink()
            write_png(self.artifacts / (name + "-shown.png"),
                      [[shot.rgb_at(x, y) for x in range(shot.width)]
                       for y in range(shot.height)])
            raise Failure("%s: the window (%dx%d, the picture %s) does not show the "
                          "reference's picture: %s; see %s-*.png" % (
                              what, shot.width, shot.height, shot.place, detail,
                              self.artifacts / name))
        shown = shot.indices(palette)
        write_png(self.artifacts / (name + "-shown.png"), rgb_rows(shown, palette))
        write_png(self.artifacts / (name + "-expected.png"), rgb_rows(expected, palette))
        # Each colour by its first index, as the shot is read.
        first = {}
        for i, rgb in enumerate(palette):
            first.setdefault(rgb, i)
        expected = bytes(first.get(palette[i], i) if i < len(palette) else i for i in expected)
        diff = [(i % WIDTH, i // WIDTH, shown[i], expected[i])
                for i in range(FRAME) if shown[i] != expected[i]]
        s, ox, oy = shot.layout()
        detail = "%d surface pixels differ" % len(diff)
        if diff:
            xs, ys = [d[0] for d in diff], [d[1] for d in diff]
            detail += " within (%d,%d)-(%d,%d); first (x, y, shown, expected): %s" % (
                min(xs), min(ys), max(xs), max(ys), diff[:5])
        else:
            detail += "; the scaled blocks or the margins do not match"
        raise Failure("%s: the window (%dx%d, scale %d, origin %d,%d) does not show the "
                      "reference's surface: %s; see %s-*.png" % (
                          what, shot.width, shot.height, s, ox, oy, detail,
                          self.artifacts / name))


# The cases.

def first_problem(t):
    with t.session() as s:
        s.start()


def toggle_and_back(t):
    # A hidden edge, the edge whose centre segment is redrawn at OK, and a
    # front edge whose strokes cross others at both ends.
    with t.session() as s:
        s.start()
        for edge in (12, 8, 7):
            s.click_marker(edge)
            cut = s.expect("edge %d cut" % edge)
            s.click_marker(edge)
            s.expect("edge %d joined again" % edge)
            if cut.pixels == s.last.pixels:
                raise Failure("edge %d: cutting it changed nothing on the screen" % edge)


def wrong_answer(t):
    with t.session() as s:
        s.start()
        for edge in (8, 1, 5):  # three cuts never unfold a cube
            s.click_marker(edge)
        before = s.expect("three edges cut")
        s.submit()
        message = s.expect_pause("the wrong-answer message")
        after = s.expect("the screen after the message")
        if after.pixels != before.pixels:
            raise Failure("the screen after the message is not the screen before it")
        if message.pixels == before.pixels:
            raise Failure("the message did not show")
        s.click_marker(2)
        s.expect("one more cut after the message")


def right_answer(t):
    with t.session() as s:
        n = s.start()
        s.click_cuts(t.ref.answers[n][0])
        s.expect("the cuts of an accepted pattern")
        s.submit()
        s.expect_pause("the rings")
        m = s.identify()
        s.expect("the next problem, No.%d, as first drawn" % m)


def whole_game(t):
    with t.session() as s:
        for position in range(1, 12):
            n = s.start() if position == 1 else s.identify()
            if position > 1:
                s.expect("problem No.%d at position %d" % (n, position))
            s.click_cuts(t.ref.answers[n][position % 4])
            s.submit()
            s.expect_pause("the rings for problem No.%d" % n)
        s.wait_exit("the eleventh right answer")
        if sorted(s.order) != list(range(1, 12)):
            raise Failure("the problems shown were %s" % s.order)


def end_mid_problem(t):
    with t.session() as s:
        s.start()
        s.click_marker(3)
        s.click_marker(10)
        s.expect("two edges cut")
        s.click(t.ref.end)
        s.wait_exit("a click on End")


def close_while_waiting(t):
    with t.session() as s:
        s.start()
        s.click_marker(4)
        s.expect("an edge cut")
        s.close_window()
        s.wait_exit("closing the window while the program waits")


def close_in_message_pause(t):
    with t.session() as s:
        s.start()
        s.click_marker(6)
        s.submit()
        s.expect_pause("the wrong-answer message")
        s.close_window()
        s.wait_exit("closing the window while the message stands")


def close_in_rings_pause(t):
    with t.session() as s:
        n = s.start()
        s.click_cuts(t.ref.answers[n][1])
        s.submit()
        s.expect_pause("the rings")
        s.close_window()
        s.wait_exit("closing the window while the rings stand")


def identify_nearest(t, s):
    """Like Session.identify, but a net that matches none of the new
    problems is named as the nearest of them and shown against it."""
    try:
        return s.identify()
    except Failure:
        shown = region(s.grab().indices(t.ref.palette), NET_REGION)
        nets = {n: region(f, NET_REGION) for n, f in t.ref.nets().items() if n not in s.order}
        nearest = min(nets, key=lambda n: sum(a != b for a, b in zip(nets[n], shown)))
        s.expect_surface(t.ref.nets()[nearest], "the next net, nearest No.%d as on a fresh "
                         "screen" % nearest, timeout=0)
        raise


def slow_answers(t):
    """Every problem solved 130 s after it began: one ring, whose fill covers
    the whole disc within radius 140, over the place of the next net; each
    next net must be drawn pixel-exact, shaded square included. The time
    passes at once: a preloaded clock (fake_clock.cpp) moves the program's
    monotonic clock on by what the test writes into a file."""
    fake_clock = pathlib.Path(t.ref.path).resolve().parent / "libcubenet_fake_clock.so"
    if not fake_clock.is_file():
        raise Failure("no fake clock at %s" % fake_clock)
    with tempfile.TemporaryDirectory() as tmp:
        offset_file = pathlib.Path(tmp) / "offset"
        offset_file.write_text("0")
        wrapper = pathlib.Path(tmp) / "cubenet"
        wrapper.write_text("#!/bin/sh\nLD_PRELOAD=%s CUBENET_FAKE_CLOCK=%s exec %s\n" % tuple(
            shlex.quote(str(path)) for path in (fake_clock, offset_file,
                                                pathlib.Path(t.binary).resolve())))
        wrapper.chmod(0o755)

        def move_clock(seconds_so_far):
            new = pathlib.Path(tmp) / "offset.new"
            new.write_text(str(seconds_so_far))
            os.replace(new, offset_file)

        binary, t.binary = t.binary, str(wrapper)
        try:
            # Under AddressSanitizer its runtime is not the first library
            # when another one is preloaded; that is as intended here.
            with t.session(asan_options="verify_asan_link_order=0") as s:
                moved = 0
                for position in range(1, 12):
                    n = s.start() if position == 1 else identify_nearest(t, s)
                    if position > 1:
                        # As played, and as the same problem drawn first
                        # on a fresh screen: the reference's own fills
                        # follow the same path as the program's.
                        s.expect("problem No.%d at position %d, after a slow answer" % (
                            n, position))
                        s.expect_surface(t.ref.nets()[n], "problem No.%d at position %d as "
                                         "on a fresh screen" % (n, position))
                    s.click_cuts(t.ref.answers[n][position % 4])
                    moved += 130
                    move_clock(moved)
                    s.steps.append("clock:130")
                    s.click(t.ref.ok)
                    s.expect_pause("one ring for problem No.%d after 130 s" % n)
                s.wait_exit("the eleventh right answer")
        finally:
            t.binary = binary
        if sorted(s.order) != list(range(1, 12)):
            raise Failure("the problems shown were %s" % s.order)


def clicks_at_scale(t, screen, scale):
    with t.session(screen) as s:
        size = s.geometry()
        if size != (WIDTH * scale, HEIGHT * scale):
            raise Failure("on a %s screen the window is %dx%d, not scale %d" % (
                screen, size[0], size[1], scale))
        s.start()
        last = scale - 1
        # Every marker, each at another pixel of its scaled block.
        for edge in range(1, 13):
            s.click_marker(edge, (edge % scale, (edge * 7) % scale))
        s.expect("every edge cut at scale %d" % scale)
        # The hit areas are open: the last window pixel of the surface pixel
        # on their left border misses, the first one past it hits.
        for edge in range(1, 13):
            x, y = t.ref.markers[edge]
            s.click((x - 5, y), (last, last))
            s.click((x - 4, y - 4), (0, 0))
        s.expect("every edge joined again by clicks on the borders of the hit areas")
        for edge in (1, 2, 3):
            x, y = t.ref.markers[edge]
            s.click((x + 4, y + 4), (last, last))
            s.click((x, y + 5), (0, 0))
        s.expect("three edges cut by clicks on the far corners of their areas")


def resized_window(t, whole_scale=False):
    with t.session("2000x1300", whole_scale=whole_scale) as s:
        s.start()
        for edge, (w, h) in ((5, (1500, 900)), (9, (700, 450)), (11, (1300, 1250))):
            s.resize(w, h)
            s.last = None
            s.expect("the window resized to %dx%d" % (w, h))
            s.click_marker(edge)
            s.expect("edge %d cut in the %dx%d window" % (edge, w, h))


def no_display(t):
    cases = {"no DISPLAY": None, "an empty DISPLAY": ""}
    for what, display in cases.items():
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER")}
        with_lsan_suppressions(env)
        if display is not None:
            env["DISPLAY"] = display
        try:
            run = subprocess.run([t.binary], env=env, stdin=subprocess.DEVNULL,
                                 capture_output=True, timeout=WAIT)
        except subprocess.TimeoutExpired:
            raise Failure("with %s cubenet still runs after %g s" % (what, WAIT)) from None
        lines = run.stderr.decode(errors="replace").splitlines()
        if run.returncode != 1:
            raise Failure("with %s the exit status is %d, not 1" % (what, run.returncode))
        if len(lines) != 1 or not lines[0].startswith("cubenet: ") or "display" not in lines[0]:
            raise Failure("with %s the error output is not one line about the display: %r"
                          % (what, lines))
        if run.stdout:
            raise Failure("with %s cubenet wrote to standard output" % what)


def soak(t):
    """Random pointer input all over a window with margins, End excepted:
    clicks near the markers and anywhere, drags, other buttons, now and then
    OK. Then the program must still answer a click, and its resident memory
    must not have grown."""
    rng = random.Random(20240517)
    # Under AddressSanitizer freed memory is held back in a quarantine and
    # would look like growth: the soak runs without it.
    with t.session("1400x1000", asan_options="quarantine_size_mb=0") as s:
        s.start()
        w, h = 1000, 700
        s.resize(w, h)
        place = s.grab().place

        def anywhere():
            while True:
                x, y = rng.randrange(w), rng.randrange(h)
                at = place.surface_at(x, y)
                if at is None or not (END_BOX[0] - 3 <= at[0] <= END_BOX[2] + 3 and
                                      END_BOX[1] - 3 <= at[1] <= END_BOX[3] + 3):
                    return x, y

        def near_marker():
            mx, my = t.ref.markers[rng.randint(1, 12)]
            return place.window_at((mx + rng.randint(-7, 7), my + rng.randint(-7, 7)))

        def move(point):
            return ["mousemove", "--window", s.window, point[0], point[1]]

        def burst(n):
            """Up to n random actions, ending early after a click on OK, which
            the program answers with a pause; returns (actions, ok)."""
            args = []
            for i in range(n):
                kind = rng.random()
                if kind < 0.003:
                    args += move(place.window_at(t.ref.ok))
                    args += ["click", "--delay", "0", "1"]
                    s.xdotool(*args)
                    return i + 1, True
                if kind < 0.55:
                    args += move(near_marker()) + ["click", "--delay", "0", "1"]
                elif kind < 0.8:
                    args += move(anywhere()) + ["click", "--delay", "0", "1"]
                elif kind < 0.9:
                    args += move(anywhere()) + ["mousedown", "1"]
                    args += move(rng.choice((anywhere, near_marker))()) + ["mouseup", "1"]
                else:
                    args += move(anywhere()) + ["click", "--delay", "0", rng.randint(2, 5)]
                args += ["sleep", "0.003"]
            s.xdotool(*args)
            return n, False

        def rss_kb():
            with open("/proc/%d/status" % s.app.pid) as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1])
            raise Failure("no VmRSS for cubenet")

        def run(actions):
            done = 0
            while done < actions:
                n, ok = burst(min(100, actions - done))
                if ok:
                    time.sleep(PAUSE)
                done += n
                if s.app.poll() is not None:
                    raise Failure("cubenet exited with %d after %d actions" % (
                        s.app.returncode, done))

        warm_up = min(300, t.clicks // 5)
        run(warm_up)
        time.sleep(PAUSE)
        start_kb = rss_kb()
        began = time.monotonic()
        run(t.clicks)
        took = time.monotonic() - began
        # Past any pause that the last actions began, the program waits again.
        time.sleep(PAUSE)
        end_kb = rss_kb()
        # Answering: the centre line of edge 1 flips between the uncut and
        # the cut colour with each click on its marker.
        s.last = None
        probe = (t.ref.markers[1][0], t.ref.markers[1][1] - 30)
        shot = s.grab()
        t.keep(shot, "after the soak")
        colour = shot.nearest(probe, t.ref.palette)
        for _ in range(2):
            s.click_marker(1)
            flipped = {7: 11, 11: 7}.get(colour)
            deadline = time.monotonic() + WAIT
            while True:
                now = s.grab().nearest(probe, t.ref.palette)
                if now == flipped:
                    break
                if time.monotonic() > deadline:
                    raise Failure("after the soak a click on edge 1 left its colour %d" % now)
                time.sleep(0.05)
            colour = now
        print("soak: %d clicks and drags in %.1f s after %d to warm up; VmRSS %d kB at start, %d kB "
              "at end" % (t.clicks, took, warm_up, start_kb, end_kb))
        if end_kb - start_kb > max(2048, start_kb // 10):
            raise Failure("resident memory grew from %d kB to %d kB" % (start_kb, end_kb))

def frame_fits(t, screen, scale):
    """Under a real window manager the first window, frame included, lies
    on the screen, at the largest whole scale that lets it, and shows the
    first problem at that scale."""
    with t.session(screen, wm=True) as s:
        info = s.run("xwininfo", "-id", s.window, stdout=subprocess.PIPE,
                     check=True).stdout.decode()
        values = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
        w, h = int(values["Width"]), int(values["Height"])
        extents = None
        deadline = time.monotonic() + WAIT
        while extents is None and time.monotonic() < deadline:
            out = s.run("xprop", "-id", s.window, "_NET_FRAME_EXTENTS",
                        stdout=subprocess.PIPE).stdout.decode()
            if "=" in out:
                extents = [int(v) for v in out.split("=")[1].split(",")]
            else:
                time.sleep(0.05)
        if extents is None:
            raise Failure("openbox set no _NET_FRAME_EXTENTS on the window")
        left, right, top, bottom = extents
        sw, sh = map(int, screen.split("x"))
        frame = (x - left, y - top, x + w + right, y + h + bottom)
        if frame[0] < 0 or frame[1] < 0 or frame[2] > sw or frame[3] > sh:
            raise Failure("on a %s screen the frame spans (%d,%d)-(%d,%d): not all on the "
                          "screen" % ((screen,) + frame))
        # Centred, as it is only when the program knew the frame's own size.
        if abs(frame[0] - (sw - frame[2])) > 1 or abs(frame[1] - (sh - frame[3])) > 1:
            raise Failure("on a %s screen the frame spans (%d,%d)-(%d,%d): not centred" % (
                (screen,) + frame))
        if (w, h) != (WIDTH * scale, HEIGHT * scale):
            raise Failure("on a %s screen the window is %dx%d, not scale %d" % (
                screen, w, h, scale))
        s.start()
        s.close_window()
        s.wait_exit("closing the window")
        if s.error_output():
            raise Failure("cubenet wrote on standard error: %r" % s.error_output())


def busy_processes(count, seconds):
    """`count` processes that spin for at most `seconds`: load on every core."""
    spin = "import time\nend = time.monotonic() + %g\nwhile time.monotonic() < end: pass\n" % seconds
    return [subprocess.Popen([sys.executable, "-c", spin]) for _ in range(count)]


def close_right_after_start(t):
    """Under load on every core, the window is closed at many moments right
    after it appears, from at once to 300 ms later, and the program must end
    with status 0 every time, at the first request; every other time with
    SDL told not to turn the close of its last window into SDL_QUIT."""
    starts = int(os.environ.get("CUBENET_CLOSE_STARTS", "30"))
    log = tempfile.TemporaryFile()
    xvfb, display = start_xvfb("1024x768", log)
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    with_lsan_suppressions(env)
    env["DISPLAY"] = display
    busy = busy_processes(len(os.sched_getaffinity(0)) + 1, 240)
    failures = []
    try:
        for i in range(starts):
            delay = 0.3 * i / (starts - 1)
            err = tempfile.TemporaryFile()
            hint = {"SDL_QUIT_ON_LAST_WINDOW_CLOSE": "0"} if i % 2 else {}
            app = subprocess.Popen([t.binary], env=dict(env, **hint), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=err)
            try:
                window = None
                deadline = time.monotonic() + 4 * WAIT
                while window is None and app.poll() is None and time.monotonic() < deadline:
                    shown = program_windows(env, app, viewable=True)
                    window = shown[0] if shown else None
                    if window is None:
                        time.sleep(0.01)
                if window is None:
                    err.seek(0)
                    failures.append("start %d: no window (%s)" % (
                        i, err.read().decode(errors="replace").strip()))
                    continue
                time.sleep(delay)
                send_close(display, window)
                try:
                    code = app.wait(2 * WAIT)
                except subprocess.TimeoutExpired:
                    failures.append("start %d: still running %g s after a close %d ms after "
                                    "the window appeared%s" % (i, 2 * WAIT, delay * 1000,
                                                               " (%s)" % hint if hint else ""))
                    continue
                if code != 0:
                    err.seek(0)
                    failures.append("start %d: status %d after a close %d ms after the window "
                                    "appeared: %s" % (i, code, delay * 1000,
                                                      err.read().decode(errors="replace")))
            finally:
                if app.poll() is None:
                    app.kill()
                    app.wait()
    finally:
        for p in busy:
            stop(p, "kill")
        stop(xvfb)
    if failures:
        raise Failure("%d of %d starts: %s" % (len(failures), starts, "; ".join(failures)))


# A window manager that holds back map requests: it drops the first DROP
# that come to it (openbox drops those that come in while it starts) and
# maps the windows of every later one; with DROP -1 it drops them all, and
# RELEASE seconds after the first one (if given) maps the window of the
# last one after all, as one that keeps a new window back for a while does.
#   python3 -c HOLDING_WINDOW_MANAGER DROP [RELEASE]
HOLDING_WINDOW_MANAGER = r"""
import ctypes, sys, time
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]


class MapRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong),
                ("window", ctypes.c_ulong)]


class Event(ctypes.Union):
    _fields_ = [("xmaprequest", MapRequest), ("pad", ctypes.c_long * 24)]


drop = int(sys.argv[1])
release = float(sys.argv[2]) if len(sys.argv) > 2 else None
dpy = x11.XOpenDisplay(None)
x11.XSelectInput(dpy, x11.XDefaultRootWindow(dpy), 0x100000)  # SubstructureRedirectMask
x11.XSync(dpy, 0)
print("ready", flush=True)
seen, last, first_at, e = 0, None, None, Event()
while True:
    while x11.XPending(dpy):
        x11.XNextEvent(dpy, ctypes.byref(e))
        if e.xmaprequest.type == 20:  # MapRequest
            seen += 1
            last = e.xmaprequest.window
            first_at = first_at or time.monotonic()
            if 0 <= drop < seen:
                x11.XMapWindow(dpy, last)
                x11.XSync(dpy, 0)
            print("map request %d" % seen, flush=True)
    if release is not None and last is not None and time.monotonic() - first_at >= release:
        x11.XMapWindow(dpy, last)
        x11.XSync(dpy, 0)
        print("released", flush=True)
        release = None
    time.sleep(0.01)
"""


def held_map_requests(t, drop, release, body):
    """Runs cubenet under HOLDING_WINDOW_MANAGER DROP RELEASE in a fresh Xvfb;
    body(env, display, app, wm) drives it, and then it must end with status
    0 and write nothing on standard error."""
    log = tempfile.TemporaryFile()
    xvfb, display = start_xvfb("1024x768", log)
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    with_lsan_suppressions(env)
    env["DISPLAY"] = display
    wm = app = None
    try:
        deadline = time.monotonic() + WAIT
        while not x_server_answers(env):
            if time.monotonic() > deadline:
                raise Failure("Xvfb on %s does not answer" % display)
            time.sleep(0.05)
        wm = subprocess.Popen([sys.executable, "-c", HOLDING_WINDOW_MANAGER, str(drop)] +
                              ([] if release is None else [str(release)]), env=env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
        if not select.select([wm.stdout], [], [], 2 * WAIT)[0] or \
                wm.stdout.readline() != b"ready\n":
            raise Failure("the window manager did not start")
        err = tempfile.TemporaryFile()
        app = subprocess.Popen([t.binary], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=err)
        body(env, display, app, wm, err)
        try:
            code = app.wait(2 * WAIT)
        except subprocess.TimeoutExpired:
            raise Failure("cubenet still runs %g s after the window was closed" % (2 * WAIT)) \
                from None
        err.seek(0)
        noise = err.read().decode(errors="replace")
        if code != 0 or noise:
            raise Failure("after the close: status %d, error output %r" % (code, noise))
    finally:
        if app is not None and app.poll() is None:
            app.kill()
            app.wait()
        if wm is not None:
            stop(wm, "kill")
        stop(xvfb)


def program_windows(env, app, viewable):
    """The program's windows, or only those the server shows."""
    def run(*args, **kwargs):
        return run_tool(args, env=env, **kwargs)

    ids = run("xdotool", "search", "--pid", app.pid, stdout=subprocess.PIPE,
              stderr=subprocess.DEVNULL).stdout.split()
    return [int(wid) for wid in ids if not viewable or first_viewable(run, [wid]) is not None]


def wait_viewable(env, app, err, why, within):
    deadline = time.monotonic() + within
    while True:
        if app.poll() is not None:
            err.seek(0)
            raise Failure("cubenet exited with %d: %s" % (
                app.returncode, err.read().decode(errors="replace")))
        shown = program_windows(env, app, viewable=True)
        if shown:
            return shown[0]
        if time.monotonic() > deadline:
            raise Failure("no window of cubenet appeared in %g s %s" % (within, why))
        time.sleep(0.05)


def dropped_map_request(t):
    """A window manager drops the program's first request to map its window:
    the program asks again, its window shows, and a close ends it with
    status 0."""
    def body(env, display, app, wm, err):
        window = wait_viewable(env, app, err, "after the window manager dropped its map "
                               "request", 2 * WAIT)
        send_close(display, window)

    held_map_requests(t, 1, None, body)


def withheld_map(t):
    """A window manager keeps the window from being mapped for longer than
    the program asks: the program goes on to its events all the same. A
    close ends it with status 0 while the window is still unmapped; once the
    window manager maps it at last, it shows the first problem, pixel-exact,
    and a close ends it with status 0."""
    def held(env, display, app, wm, err):
        # Past the seconds in which the program asks again.
        time.sleep(7)
        if app.poll() is not None:
            err.seek(0)
            raise Failure("cubenet exited with %d while its window was held back: %s" % (
                app.returncode, err.read().decode(errors="replace")))
        windows = program_windows(env, app, viewable=False)
        if not windows or program_windows(env, app, viewable=True):
            raise Failure("expected one unmapped window of cubenet, found %s" % windows)
        send_close(display, windows[0])

    held_map_requests(t, -1, None, held)

    def released(env, display, app, wm, err):
        window = wait_viewable(env, app, err, "after the window manager mapped it at last",
                               15 + 2 * WAIT)
        nets = t.ref.nets()
        deadline = time.monotonic() + WAIT
        while True:
            shot = Shot(run_tool(["xwd", "-silent", "-id", str(window)], env=env,
                                 stdout=subprocess.PIPE, check=True).stdout)
            shown = surface_at(shot, (0, 0), t.ref.palette)
            if shown in nets.values():
                break
            if time.monotonic() > deadline:
                t.mismatch_at(shown, nets[1], "the first problem, in a window mapped late")
            time.sleep(0.05)
        send_close(display, window)

    held_map_requests(t, -1, 8, released)


# Keyboard play and full screen.

def keyboard_right_answer(t):
    """A whole problem by keyboard alone: the first key shows the outline,
    arrows walk to each edge to cut, Tab to OK; the rings, the next
    problem."""
    with t.session() as s:
        n = s.start()
        s.keys("Tab")
        s.expect("the outline on edge 8 after the first key")
        pattern = t.ref.answers[n][0]
        for i, edge in enumerate(e for e, c in enumerate(pattern, 1) if c == "1"):
            s.key_to(edge, ACTIVATE_KEYS[i % 3])
        s.expect("the cuts of an accepted pattern, by keyboard")
        to_ok = (FOCUS_ORDER.index("ok") - FOCUS_ORDER.index(s.focus.at)) % len(FOCUS_ORDER)
        s.keys(*["Tab"] * to_ok)
        if s.focus.at != "ok":
            raise Failure("Tab did not reach OK in the model")
        s.keys("Return")
        s.expect_pause("the rings, after OK by keyboard")
        m = s.identify()
        s.expect("the next problem, No.%d, the outline still on OK" % m)


def keyboard_wrong_answer(t):
    """A wrong answer by keyboard; keys in the pause are dropped; a click
    takes the outline away and leaves the screen as a mouse-only learner's."""
    with t.session() as s:
        s.start()
        s.keys("Down")  # shows the focus, on edge 8
        s.keys("space")
        s.key_to(1, "space")
        s.key_to(5, "KP_Enter")
        before = s.expect("three edges cut by keyboard")
        s.keys("shift+Tab")  # 5 -> 8 back in the order, then round to OK
        s.keys("shift+Tab", "shift+Tab")
        if s.focus.at != "ok":
            raise Failure("Shift+Tab did not reach OK in the model")
        s.keys("Return")
        # A key right after OK comes in while the program draws the message
        # or pauses: it clicks nothing, and leaves no button held.
        s.keys("space", pausing=True)
        s.expect_pause("the wrong-answer message, the outline on OK")
        s.keys("Tab", "Down", "space", pausing=True)
        after = s.expect("after the message: the keys in the pause dropped")
        if before.pixels == after.pixels:
            raise Failure("the outline did not move from edge 5 to OK")
        s.keys("Left", "space")
        s.expect("edge 10 cut by keys after the message")
        s.click_marker(2)
        s.expect("a click: edge 2 cut and no outline")


def keyboard_end(t):
    """End by keyboard: Shift+Tab shows the focus, then goes round to End."""
    with t.session() as s:
        s.start()
        s.keys("shift+Tab", "shift+Tab")
        s.expect("the outline on End")
        s.keys("Return")
        s.wait_exit("Return on End")


def keypad_arrows(t):
    """The keypad's arrows move the focus while Num Lock is off, as the
    arrow keys do; with Num Lock on its 4, 6, 8 and 2 are digits and do
    nothing."""
    with t.session() as s:
        s.start()
        s.keys("Tab")
        for key, arrow in (("KP_Left", "Left"), ("KP_Down", "Down"), ("KP_Right", "Right"),
                           ("KP_Up", "Up")):
            s.keys(key)
            s.focus.key(arrow)
            s.expect("the outline on %s after %s" % (s.focus.at, key))
        s.keys("Num_Lock", "KP_4", "KP_2", "KP_6", "KP_8")
        s.expect("Num Lock on: the keypad's digits move nothing")
        s.keys("Num_Lock", "KP_Down")
        s.focus.key("Down")
        s.expect("Num Lock off again: the outline on %s" % s.focus.at)


def outline_every_target(t, screen):
    """At the window's scale, the outline on each target in turn by Tab:
    the old one repaired at each step; a click then takes it away."""
    with t.session(screen) as s:
        s.start()
        s.keys("Tab")
        for i, target in enumerate(FOCUS_ORDER):
            if i > 0:
                s.keys("Tab")
            s.expect("the outline on %s" % target)
        s.keys("Tab", "Left", "Left", "Up")
        s.expect("back on edge 8, left twice, up")
        s.click(t.ref.markers[12])
        s.expect("edge 12 cut by a click, no outline")
        s.keys("Right")
        s.expect("the outline shown again where it was")


# The picture in a 1400 x 900 full screen: as wide as the screen, 875 high
# (1400 x 5/8), or with --whole-scale at scale 2 from (60, 50).
FULL_PICTURE = {False: (0, 0, 12, 1400, 875), True: (2, 60, 50, 1280, 800)}


def full_placement(shot):
    p = shot.place
    return p.scale, p.ox, p.oy, p.pw, p.ph


def full_screen(t, whole_scale=False):
    """F11 under a window manager: the desktop's resolution, the picture
    centred on black as large as it fits (with --whole-scale, the largest
    whole scale), clicks and the outline in place; F11 again puts the
    window back as it was."""
    with t.session("1400x900", wm=True, whole_scale=whole_scale) as s:
        s.start()
        s.resize(700, 450)
        s.last = None
        s.expect("a window of 700x450")

        def where():
            out = s.xdotool("getwindowgeometry", "--shell", s.window)
            v = dict(line.split("=", 1) for line in out.split())
            return int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"])

        before = where()

        def wait_for(size, what):
            deadline = time.monotonic() + WAIT
            while s.geometry() != size:
                if time.monotonic() > deadline:
                    said = "%s: the window is %dx%d" % ((what,) + s.geometry())
                    raise Failure(said + s.stalled(said))
                time.sleep(0.05)
            s.last = None

        s.keys("F11")
        wait_for((1400, 900), "after F11")
        shot = s.expect("full screen")
        if full_placement(shot) != FULL_PICTURE[whole_scale]:
            raise Failure("full screen: the picture is %s, not %s" % (
                full_placement(shot), FULL_PICTURE[whole_scale]))
        s.click_marker(3)
        s.click_marker(11, (1, 1))
        s.expect("two edges cut by clicks in full screen")
        s.keys("Tab", "Tab", "space")
        s.expect("the outline on edge 5 in full screen, edge 5 cut")
        s.keys("F11")
        wait_for(before[2:], "after F11 again")
        s.expect("back in the window, the outline following")
        deadline = time.monotonic() + WAIT
        while where() != before:
            if time.monotonic() > deadline:
                raise Failure("the window is at %s, not back at %s" % (where(), before))
            time.sleep(0.05)
        s.click_marker(9)
        s.expect("a click in the window again")


def ask_window_state(display, window, action, *states):
    """What the desktop's own full-screen or maximize command sends: a
    _NET_WM_STATE client message to the root window for `window`, action 0
    remove, 1 add, 2 toggle, of the states named (_NET_WM_STATE_ left off)."""
    names = ["_NET_WM_STATE_" + name for name in states]
    # The source, last: 2, from a pager or the desktop, not the program.
    data = [action] + names + [0] * (2 - len(names)) + [2]
    send_client_message(display, window, "_NET_WM_STATE", data, to_root=True)


def window_place(s):
    """The window's place and size: x, y, width, height."""
    out = s.xdotool("getwindowgeometry", "--shell", s.window)
    v = dict(line.split("=", 1) for line in out.split())
    return int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"])


def wait_place(s, place, what):
    """Waits until the window is at `place` (x, y, w, h; None for any x, y)
    and settled there."""
    deadline = time.monotonic() + WAIT
    while True:
        now = window_place(s)
        if now[2:] == place[2:] and (place[0] is None or now[:2] == place[:2]):
            time.sleep(0.2)
            if window_place(s) == now:
                s.last = None
                return now
        if time.monotonic() > deadline:
            said = "%s: the window is at %s, not %s" % (what, now, place)
            raise Failure(said + s.stalled(said))
        time.sleep(0.05)


FULL_1400x900 = (0, 0, 1400, 900)


def maximise(s, before):
    """Maximises the window as the desktop's command does, from its place
    `before`; returns its place once it has settled."""
    ask_window_state(s.display, s.window, 1, "MAXIMIZED_VERT", "MAXIMIZED_HORZ")
    deadline = time.monotonic() + WAIT
    while window_place(s) == before:
        if time.monotonic() > deadline:
            raise Failure("the window did not maximise")
        time.sleep(0.05)
    return wait_place(s, (None, None) + window_place(s)[2:], "maximised")


def full_screen_with_the_desktop(t):
    """F11 toggles the full screen that the window has, whoever set it: it
    leaves one that the desktop made and enters again after the desktop
    left it, puts a maximized window back maximized, and two quick presses
    come back to the window."""
    def made_by_desktop(s, before):
        ask_window_state(s.display, s.window, 1, "FULLSCREEN")
        wait_place(s, FULL_1400x900, "the desktop made it full screen")
        s.expect("full screen made by the desktop")
        s.keys("F11")
        wait_place(s, before, "F11 after the desktop's full screen")

    def left_by_desktop(s, before):
        s.keys("F11")
        wait_place(s, FULL_1400x900, "F11")
        ask_window_state(s.display, s.window, 0, "FULLSCREEN")
        wait_place(s, before, "the desktop left full screen")
        s.keys("F11")
        wait_place(s, FULL_1400x900, "F11 after the desktop left full screen")
        s.expect("full screen again by one F11")
        s.keys("F11")
        wait_place(s, before, "F11 again")

    def maximized(s, before):
        big = maximise(s, before)
        s.keys("F11")
        wait_place(s, FULL_1400x900, "F11 on the maximized window")
        s.keys("F11")
        wait_place(s, big, "F11 again: maximized as before")

    def twice_quickly(s, before):
        s.xdotool("key", "--delay", "10", "F11", "F11")
        time.sleep(1)
        wait_place(s, before, "F11 pressed twice quickly")

    for how in (made_by_desktop, left_by_desktop, maximized, twice_quickly):
        with t.session("1400x900", wm=True) as s:
            s.start()
            before = wait_place(s, (None, None) + window_place(s)[2:], "the first window")
            how(s, before)
            s.expect("back in the window after: %s" % how.__name__)
            s.click_marker(4)
            s.expect("a click in the window after: %s" % how.__name__)


def full_screen_without_window_manager(t):
    """With no window manager F11 makes the window cover the screen itself,
    the picture whole at the largest scale; F11 again puts it back."""
    with t.session("1400x900") as s:
        s.start()
        before = window_place(s)
        s.keys("Tab")
        s.keys("F11")
        wait_place(s, FULL_1400x900, "F11 without a window manager")
        shot = s.expect("full screen without a window manager, the outline on edge 8")
        if full_placement(shot) != FULL_PICTURE[False]:
            raise Failure("full screen: the picture is %s, not %s" % (
                full_placement(shot), FULL_PICTURE[False]))
        s.click_marker(7)
        s.expect("a click in full screen without a window manager")
        s.keys("F11")
        wait_place(s, before, "F11 again without a window manager")
        s.expect("back in the window without a window manager")
        s.click_marker(7)
        s.expect("a click in the window again")


def maximised(t, screen):
    """Maximised under openbox on a screen whose maximised window is no
    whole multiple of the surface: the picture as large as it fits, clicks
    at the borders of the hit areas landing as the placement says, the
    outline on its target; then full screen, and back."""
    with t.session(screen, wm=True) as s:
        s.start()
        maximise(s, wait_place(s, (None, None) + window_place(s)[2:], "the first window"))
        shot = s.expect("maximised")
        if shot.place.scale:
            raise Failure("maximised on a %s screen the window is %dx%d, a whole multiple" % (
                screen, shot.width, shot.height))
        print("maximised on %s: the window %dx%d, the picture %s" % (
            screen, shot.width, shot.height, shot.place))
        # Each hit area's left border: the last window pixel of the surface
        # pixel left of it misses, the first one of the border's hits; then
        # the far corner's last window pixel hits, the one past it misses.
        for edge in range(1, 13):
            x, y = t.ref.markers[edge]
            s.click((x - 5, y), (-1, -1))
            s.click((x - 4, y - 4), (0, 0))
        s.expect("every edge cut by clicks on the borders of the hit areas")
        for edge in (1, 2, 3):
            x, y = t.ref.markers[edge]
            s.click((x + 4, y + 4), (-1, -1))
            s.click((x + 5, y), (0, 0))
        s.expect("three edges joined by clicks on the far corners of their areas")
        s.keys("Tab", "Tab", "Tab")
        s.expect("the outline on edge 6")
        s.keys("F11")
        wait_place(s, (0, 0) + tuple(map(int, screen.split("x"))), "F11 on the maximised window")
        s.expect("full screen from the maximised window, the outline on edge 6")
        s.click_marker(10)
        s.expect("edge 10 cut in full screen")
        s.keys("F11")
        deadline = time.monotonic() + WAIT
        while window_place(s)[2:] == tuple(map(int, screen.split("x"))):
            if time.monotonic() > deadline:
                raise Failure("F11 again left the window in full screen")
            time.sleep(0.05)
        wait_place(s, (None, None) + window_place(s)[2:], "maximised again")
        s.click_marker(10)
        s.expect("edge 10 joined in the maximised window again")


def start_weston(env, screen):
    """Weston with its X11 backend, one output filling the X screen; its
    Wayland socket in a runtime folder of its own. Returns (process, X
    window of its output, environment for its clients)."""
    runtime = tempfile.mkdtemp(prefix="cubenet-wayland-")
    log = tempfile.TemporaryFile()
    w, h = screen.split("x")
    weston = subprocess.Popen(
        ["weston", "--backend=x11-backend.so", "--socket=wayland-cubenet", "--width=" + w,
         "--height=" + h, "--idle-time=0", "--no-config", "--use-pixman"],
        env=dict(env, XDG_RUNTIME_DIR=runtime), stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL, stderr=log)
    deadline = time.monotonic() + WAIT
    window = None
    while time.monotonic() < deadline and weston.poll() is None:
        found = run_tool(["xdotool", "search", "--class", "^Weston Compositor$"], env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.split()
        if found and os.path.exists(os.path.join(runtime, "wayland-cubenet")):
            window = int(found[0])
            break
        time.sleep(0.05)
    if window is None:
        stop(weston, "kill")
        log.seek(0)
        raise Failure("weston did not start: %s" % log.read().decode(errors="replace")[-500:])
    clients = {k: v for k, v in env.items() if k not in ("DISPLAY", "SDL_VIDEODRIVER")}
    clients.update(XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY="wayland-cubenet")
    # Under the sanitizers (no effect otherwise): the Wayland stack behind
    # SDL (its Wayland driver, libdecor and its plugin's fontconfig, Mesa's
    # drivers) leaves memory allocated at exit; the program's own memory is
    # checked for leaks by the X11 cases.
    clients["ASAN_OPTIONS"] = ":".join(filter(None, (os.environ.get("ASAN_OPTIONS"),
                                                     "detect_leaks=0")))
    return weston, window, clients, runtime


def find_surface(shot, ref):
    """Where the window's surface (at scale 1) lies in a dump of the whole
    output: the End button is the only run of exactly 56 pixels of its
    colour; its top row is surface row 27, its first pixel column 495."""
    rgb = ref.palette[13]
    pixel = [b"."] * 4
    for c in range(3):
        pixel[shot.pos[c]] = re.escape(bytes([rgb[c]]))
    run = re.compile(b"(?:" + b"".join(pixel) + b"){56}", re.DOTALL)
    for y in range(shot.height):
        row = shot.pixels[y * shot.bpl:y * shot.bpl + shot.width * 4]
        for m in run.finditer(row):
            if m.start() % 4 == 0:
                x = m.start() // 4
                return x - END_BOX[0], y - END_BOX[1]
    return None


def surface_at(shot, at, palette):
    lookup = {rgb: i for i, rgb in enumerate(palette)}
    out = bytearray()
    for y in range(HEIGHT):
        r, g, b = (shot.channel_row(at[1] + y, c, at[0], WIDTH) for c in range(3))
        out += bytes(lookup.get(rgb, 255) for rgb in zip(r, g, b))
    return bytes(out)


def wayland(t):
    """On SDL's Wayland driver, in a real compositor (weston, inside Xvfb):
    the window shows the first problem, a click through the compositor cuts
    an edge, End ends the program with status 0, and nothing is written on
    standard error. Once with a Wayland display alone, once with an X
    display too and SDL_VIDEODRIVER=wayland."""
    screen = "1200x850"
    width, height = map(int, screen.split("x"))
    log = tempfile.TemporaryFile()
    # The X screen is larger than weston's output, so that the pointer can
    # start outside it and enter it: weston follows the X pointer only after
    # it has entered its window.
    xvfb, display = start_xvfb("%dx%d" % (width + 100, height + 100), log)
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    with_lsan_suppressions(env)
    env["DISPLAY"] = display
    weston = None
    try:
        weston, output, clients, runtime = start_weston(env, screen)
        for what, extra in (("a Wayland display alone", {}),
                            ("SDL_VIDEODRIVER=wayland beside an X display",
                             {"SDL_VIDEODRIVER": "wayland", "DISPLAY": display})):
            err = tempfile.TemporaryFile()
            app = subprocess.Popen([t.binary], env=dict(clients, **extra),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=err)

            def grab():
                if app.poll() is not None:
                    err.seek(0)
                    raise Failure("with %s cubenet exited with %d: %s" % (
                        what, app.returncode, err.read().decode(errors="replace")))
                return Shot(run_tool(["xwd", "-silent", "-id", output], env=env,
                                     stdout=subprocess.PIPE, check=True).stdout)

            def expect(expected, at, step):
                deadline = time.monotonic() + WAIT
                while True:
                    shot = grab()
                    shown = surface_at(shot, at, t.ref.palette)
                    if shown == expected:
                        return shot
                    if time.monotonic() > deadline:
                        t.mismatch_at(shown, expected, "%s, %s" % (what, step))
                    time.sleep(0.05)

            def move(x, y, *then):
                """Moves the pointer into weston's output at (x, y) from outside
                it, and then does `then`."""
                run_tool(["xdotool", "mousemove", width + 50, height + 50, "sleep", "0.05",
                          "mousemove", "--window", output, x, y, "sleep", "0.1", *then],
                         env=env, check=True)

            def click(x, y):
                """Clicks there, then takes the pointer, which weston draws
                into its output, to the far corner, off the window."""
                move(x, y, "click", "1")
                move(width - 10, height - 10)

            try:
                move(width - 10, height - 10)
                deadline = time.monotonic() + WAIT
                at, n = None, None
                nets = {k: region(f, NET_REGION) for k, f in t.ref.nets().items()}
                while n is None:
                    shot = grab()
                    at = find_surface(shot, t.ref)
                    if at is not None:
                        shown = region(surface_at(shot, at, t.ref.palette), NET_REGION)
                        n = next((k for k, net in nets.items() if net == shown), None)
                    if n is None and time.monotonic() > deadline:
                        name = t.artifacts / (t._name("weston output, " + what) + ".png")
                        t.artifacts.mkdir(parents=True, exist_ok=True)
                        write_png(name, [[tuple(shot.channel_row(y, c, x, 1)[0]
                                                for c in range(3)) for x in range(shot.width)]
                                         for y in range(shot.height)])
                        raise Failure("with %s no problem appeared in weston's output (surface "
                                      "found at %s; see %s)" % (what, at, name))
                    if n is None:
                        time.sleep(0.05)
                first = expect(t.ref.nets()[n], at, "problem No.%d as first drawn" % n)
                t.keep_rgb(first, "weston output, %s" % what)
                with open("/proc/%d/status" % app.pid) as f:
                    rss = [line.split()[1] for line in f if line.startswith("VmRSS:")]
                print("wayland, %s: VmRSS %s kB at the first problem" % (what, rss[0]))
                marker = t.ref.markers[4]
                click(at[0] + marker[0], at[1] + marker[1])
                frames, _ = t.ref.play([n], ["click:%d,%d" % marker, "show"])
                expect(frames[-1][1], at, "edge 4 cut by a click through weston")
                click(at[0] + t.ref.end[0], at[1] + t.ref.end[1])
                try:
                    code = app.wait(WAIT)
                except subprocess.TimeoutExpired:
                    raise Failure("with %s cubenet still runs after a click on End" % what) \
                        from None
                err.seek(0)
                noise = err.read().decode(errors="replace")
                if code != 0 or noise:
                    raise Failure("with %s cubenet ended with %d after End, error output %r" % (
                        what, code, noise))
            finally:
                if app.poll() is None:
                    app.kill()
                    app.wait()
        # Where the window cannot be drawn (here: no GL driver to be found),
        # the program says so in one line and ends; it never runs unseen.
        try:
            run = subprocess.run([t.binary], env=dict(clients, __EGL_VENDOR_LIBRARY_DIRS="/none"),
                                 stdin=subprocess.DEVNULL, capture_output=True, timeout=WAIT)
        except subprocess.TimeoutExpired:
            raise Failure("with no GL driver cubenet still runs after %g s" % WAIT) from None
        lines = run.stderr.decode(errors="replace").splitlines()
        if run.returncode != 1 or len(lines) != 1 or not lines[0].startswith("cubenet: "):
            raise Failure("with no GL driver: status %d, error output %r" % (
                run.returncode, lines))
    finally:
        if weston is not None:
            stop(weston)
            shutil.rmtree(runtime, ignore_errors=True)
        stop(xvfb)


TITLE = "立方体の展開図"


def window_title(t):
    """The title and the icon name, in the EWMH properties and in the legacy
    ones that ICCCM window managers read, in UTF-8 whatever the locale."""
    for lang in ("C", "ja_JP.UTF-8"):
        with t.session(env={"LANG": lang, "LC_ALL": lang}) as s:
            reader = dict(s.env, LC_ALL="C.UTF-8")
            for name in ("WM_NAME", "_NET_WM_NAME", "WM_ICON_NAME", "_NET_WM_ICON_NAME"):
                out = run_tool(["xprop", "-id", s.window, name], env=reader,
                               stdout=subprocess.PIPE).stdout.decode(errors="replace")
                want = ['%s(%s) = "%s"' % (name, kind, TITLE)
                        for kind in ("UTF8_STRING", "COMPOUND_TEXT")]
                if out.strip() not in want:
                    raise Failure("with LANG=%s, xprop reads %r, not %r" % (
                        lang, out.strip(), want[0]))


def command_line(t):
    """--help and --version answer on standard output and open no window;
    --explore and --whole-scale are taken, alone or together (without a
    display, the program then fails to open its window, status 1); anything
    else is a usage error, status 2. Run
    without a display: a program that went on to open its window would end
    with status 1."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    with_lsan_suppressions(env)
    usage_error = "Try 'cubenet --help' for more information.\n"
    cases = [
        (["--help"], 0, lambda out: out.startswith(
            "Usage: cubenet [--explore] [--whole-scale]\n       cubenet --help | --version\n") and
         "\n  --explore " in out and "\n  --whole-scale " in out, ""),
        (["--version"], 0, lambda out: out == "cubenet %s\n" % t.version, ""),
        (["--versions"], 2, lambda out: out == "",
         "cubenet: unrecognized option '--versions'\n" + usage_error),
        (["-h"], 2, lambda out: out == "", "cubenet: unrecognized option '-h'\n" + usage_error),
        (["play"], 2, lambda out: out == "", "cubenet: unexpected argument 'play'\n" + usage_error),
        (["--help", "--version"], 2, lambda out: out == "",
         "cubenet: too many arguments\n" + usage_error),
        (["--explore", "--help"], 2, lambda out: out == "",
         "cubenet: too many arguments\n" + usage_error),
        (["--explore", "now"], 2, lambda out: out == "",
         "cubenet: unexpected argument 'now'\n" + usage_error),
        (["--explore"], 1, lambda out: out == "", None),
        (["--whole-scale", "--help"], 2, lambda out: out == "",
         "cubenet: too many arguments\n" + usage_error),
        (["--whole-scales"], 2, lambda out: out == "",
         "cubenet: unrecognized option '--whole-scales'\n" + usage_error),
        (["--whole-scale"], 1, lambda out: out == "", None),
        (["--whole-scale", "--explore"], 1, lambda out: out == "", None),
    ]
    for args, status, out_ok, err in cases:
        try:
            run = subprocess.run([t.binary, *args], env=env, stdin=subprocess.DEVNULL,
                                 capture_output=True, timeout=WAIT)
        except subprocess.TimeoutExpired:
            raise Failure("cubenet %s still runs after %g s" % (" ".join(args), WAIT)) from None
        out, got = run.stdout.decode(errors="replace"), run.stderr.decode(errors="replace")
        # None: one line of the program's own about the display.
        err_ok = (got == err if err is not None else
                  got.startswith("cubenet: ") and got.count("\n") == 1 and "display" in got)
        if run.returncode != status or not out_ok(out) or not err_ok:
            raise Failure("cubenet %s: status %d, output %r, error output %r" % (
                " ".join(args), run.returncode, out, got))


def display_lost(t):
    """The X server goes away while the program waits for a click: one line
    of the program's own, status 1."""
    with t.session() as s:
        s.start()
        s.xvfb.kill()
        try:
            code = s.app.wait(WAIT)
        except subprocess.TimeoutExpired:
            raise Failure("cubenet still runs %g s after the X server went away" % WAIT) from None
        lines = s.error_output().splitlines()
        if code != 1 or len(lines) != 1 or not lines[0].startswith("cubenet: "):
            raise Failure("after the X server went away: status %d, error output %r" % (
                code, lines))


# The explorer.

EXPLORER = ("--explore",)
# Cut sets and what they make: a ring of faces left, two pieces, the same
# shape as No.5 turned about, all worked out in tests/unfold/.
SAME_SHAPE_AS_5 = "111111100000"
TWO_PIECES = "111111110000"


def toggle_to(s, pattern, now):
    """Clicks the markers whose cut state differs between `now` and
    `pattern`."""
    for n, (a, b) in enumerate(zip(now, pattern), 1):
        if a != b:
            s.click_marker(n)


def explore_answer(t):
    """The explorer from its command line: an answer of No.7 cut, OK, the
    fold in the window as in the reference's frames, No.7 as the puzzle
    draws it, then End."""
    with t.session(args=EXPLORER) as s:
        s.expect("the explorer as it starts")
        s.click_cuts(t.ref.answers[7][0])
        s.expect("the cuts of an answer of No.7")
        s.click(t.ref.ok)
        seen = s.expect_fold("the fold of an answer of No.7")
        print("explore_answer: frames seen %s" % seen)
        s.click(t.ref.end)
        s.wait_exit("End in the explorer")


def explore_results(t):
    """What else OK shows, with the keys and the mouse: a ring of faces left
    (three cuts by keys, OK by Enter), two pieces apart, the same shape as
    No.5 turned about, its fold ended at once by a click on a marker, which
    cuts nothing; then End by keys."""
    with t.session(args=EXPLORER) as s:
        s.expect("the explorer as it starts")
        s.keys("Down", "space")  # shows the focus, on edge 8, and cuts it
        s.key_to(1, "space")
        s.key_to(5, "Return")
        s.key_to("ok", "Return")
        s.expect("three cuts by keys and OK: still closed")
        toggle_to(s, TWO_PIECES, "100010010000")
        s.click(t.ref.ok)
        s.expect("eight cuts: two pieces")
        toggle_to(s, SAME_SHAPE_AS_5, TWO_PIECES)
        s.click(t.ref.ok)
        time.sleep(0.5)
        s.click_marker(12)
        s.expect("the fold of the same shape as No.5, ended by a click, edge 12 not cut")
        s.keys("Up")  # shows the focus again, on OK
        s.key_to("end", "Return")
        s.wait_exit("End by keys in the explorer")


def explore_close_mid_fold(t):
    """The window closed while the cube unfolds: the program ends at once,
    with status 0."""
    with t.session(args=EXPLORER) as s:
        s.click_cuts(t.ref.answers[3][1])
        s.click(t.ref.ok)
        time.sleep(0.5)
        s.close_window()
        s.wait_exit("closing the window in the middle of the fold")


CASES = {
    "first_problem": first_problem,
    "toggle_and_back": toggle_and_back,
    "wrong_answer": wrong_answer,
    "right_answer": right_answer,
    "whole_game": whole_game,
    "end_mid_problem": end_mid_problem,
    "close_while_waiting": close_while_waiting,
    "close_in_message_pause": close_in_message_pause,
    "close_in_rings_pause": close_in_rings_pause,
    "slow_answers": slow_answers,
    "scale_1": lambda t: clicks_at_scale(t, "1024x768", 1),
    "scale_2": lambda t: clicks_at_scale(t, "1400x900", 2),
    "scale_3": lambda t: clicks_at_scale(t, "2000x1300", 3),
    "resized_window": resized_window,
    "resized_window_whole_scale": lambda t: resized_window(t, whole_scale=True),
    "no_display": no_display,
    "soak": soak,
    "keyboard_right_answer": keyboard_right_answer,
    "keyboard_wrong_answer": keyboard_wrong_answer,
    "keyboard_end": keyboard_end,
    "keypad_arrows": keypad_arrows,
    "outline_scale_1": lambda t: outline_every_target(t, "1024x768"),
    "outline_scale_2": lambda t: outline_every_target(t, "1400x900"),
    "full_screen": full_screen,
    "full_screen_whole_scale": lambda t: full_screen(t, whole_scale=True),
    "maximised_1366x768": lambda t: maximised(t, "1366x768"),
    "maximised_1920x1200": lambda t: maximised(t, "1920x1200"),
    "full_screen_with_the_desktop": full_screen_with_the_desktop,
    "full_screen_without_window_manager": full_screen_without_window_manager,
    "close_right_after_start": close_right_after_start,
    "dropped_map_request": dropped_map_request,
    "withheld_map": withheld_map,
    "wayland": wayland,
    "window_title": window_title,
    "command_line": command_line,
    "display_lost": display_lost,
    "explore_answer": explore_answer,
    "explore_results": explore_results,
    "explore_close_mid_fold": explore_close_mid_fold,
    "frame_fits_1280x800": lambda t: frame_fits(t, "1280x800", 1),
    "frame_fits_1920x1200": lambda t: frame_fits(t, "1920x1200", 2),
    "frame_fits_2560x1600": lambda t: frame_fits(t, "2560x1600", 3),
    "frame_fits_1920x1080": lambda t: frame_fits(t, "1920x1080", 2),
    "frame_fits_3840x2160": lambda t: frame_fits(t, "3840x2160", 5),
}


def run_cases(t, names):
    """Runs the named cases in turn, a line PASS or FAIL each; the exit
    status: 1 when any failed."""
    failed = []
    for name in names:
        t.case, t.kept = name, 0
        began = time.monotonic()
        try:
            CASES[name](t)
            print("PASS %s (%.1f s)" % (name, time.monotonic() - began))
        except Failure as e:
            print("FAIL %s: %s" % (name, e))
            failed.append(name)
        sys.stdout.flush()
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--project-version", default="",
                        help="the version that cubenet --version must print")
    parser.add_argument("--artifacts", default="build/e2e-artifacts")
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("--clicks", type=int,
                        default=int(os.environ.get("CUBENET_SOAK_CLICKS", "3000")))
    parser.add_argument("cases", nargs="+", choices=sorted(CASES) + ["all"])
    args = parser.parse_args()
    return run_cases(Tests(args), sorted(CASES) if "all" in args.cases else args.cases)


if __name__ == "__main__":
    sys.exit(main())
