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


class Failure(Exception):
    pass


class DisplayLost(Exception):
    """The program could not start on this X server."""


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
        return subprocess.run([self.path, *args], check=True, stdout=subprocess.PIPE).stdout

    def play(self, order, steps):
        """(frames, stop): frames as (kind, indices), stop "waiting" or "ended"."""
        out = self._run("play", ",".join(map(str, order)), *steps)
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


class Shot:
    """One xwd dump of the window (TrueColor, 32 bits per pixel)."""

    def __init__(self, data):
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

    def layout(self):
        """Scale and origin of the surface: the largest whole factor, centred."""
        s = max(1, min(self.width // WIDTH, self.height // HEIGHT))
        return s, (self.width - WIDTH * s) // 2, (self.height - HEIGHT * s) // 2

    def channel_row(self, wy, c, x1=0, count=None, step=1):
        count = self.width - x1 if count is None else count
        at = wy * self.bpl + x1 * 4 + self.pos[c]
        return self.pixels[at:at + count * 4 * step:4 * step]

    def indices(self, palette):
        """The surface as palette indices, read at the top-left pixel of each
        scaled block; 255 where the colour is none of the palette's."""
        s, ox, oy = self.layout()
        lookup = {rgb: i for i, rgb in enumerate(palette)}
        out = bytearray()
        for y in range(HEIGHT):
            r, g, b = (self.channel_row(oy + y * s, c, ox, WIDTH, s) for c in range(3))
            out += bytes(lookup.get(rgb, 255) for rgb in zip(r, g, b))
        return bytes(out)

    def matches(self, expected, palette):
        """True when every window pixel is the colour of its surface pixel in
        `expected`, all s x s of each block, and the margins are background."""
        s, ox, oy = self.layout()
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


def rgb_rows(indices, palette):
    unknown = (255, 0, 255)
    return [[palette[i] if i < len(palette) else unknown
             for i in indices[y * WIDTH:(y + 1) * WIDTH]] for y in range(HEIGHT)]


def start_xvfb(screen, log):
    """Xvfb on a free display number, which it picks and reports itself."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-screen", "0", screen + "x24", "-nolisten", "tcp"],
        pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=log)
    os.close(write)
    number = b""
    with os.fdopen(read, "rb") as f:
        while not number.endswith(b"\n"):
            chunk = f.read(1)
            if not chunk:
                xvfb.kill()
                raise Failure("Xvfb did not start")
            number += chunk
    return xvfb, ":" + number.decode().strip()


def send_close(display, window):
    """What a window manager sends when the user closes the window: a
    WM_DELETE_WINDOW client message."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise Failure("cannot open display %s" % display)
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    if not x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(event)):
        raise Failure("XSendEvent failed")
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


class Session:
    """Xvfb with the real program in it, and the reference's view of the
    same input: the problems seen so far and the script of clicks."""

    def __init__(self, t, screen="1024x768", asan_options=""):
        self.t, self.ref = t, t.ref
        self.order, self.steps = [], []
        self.last = None
        self.app = None
        for attempt in range(1, 4):
            self.xvfb_log = tempfile.TemporaryFile()
            self.xvfb, self.display = start_xvfb(screen, self.xvfb_log)
            self.env = {k: v for k, v in os.environ.items()
                        if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
            self.env["DISPLAY"] = self.display
            # Under the sanitizers (no effect otherwise): leaks of the system
            # libraries behind SDL are not the program's.
            self.env["LSAN_OPTIONS"] = ":".join(filter(None, (
                os.environ.get("LSAN_OPTIONS"), "suppressions=" + str(LSAN_SUPPRESSIONS),
                "print_suppressions=0")))
            if asan_options:
                self.env["ASAN_OPTIONS"] = ":".join(filter(None, (
                    os.environ.get("ASAN_OPTIONS"), asan_options)))
            deadline = time.monotonic() + WAIT
            while not self.display_answers() and time.monotonic() < deadline:
                time.sleep(0.05)
            self.stderr = tempfile.TemporaryFile()
            self.app = subprocess.Popen([t.binary], env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=self.stderr)
            try:
                self.window = self._find_window()
                break
            except DisplayLost as e:
                self.close()
                if attempt == 3:
                    raise Failure(str(e)) from None
                print("cubenet did not start, trying another X server: %s" % e)
            except BaseException:
                self.close()
                raise
        self.problem_began = time.monotonic()

    def display_answers(self):
        return subprocess.run(["xdotool", "getdisplaygeometry"], env=self.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0

    def close(self):
        if self.app is not None and self.app.poll() is None:
            self.app.kill()
            self.app.wait()
        # Asked to stop, Xvfb removes its socket and lock, which a killed one
        # would leave for the next server on the same display number.
        self.xvfb.terminate()
        try:
            self.xvfb.wait(WAIT)
        except subprocess.TimeoutExpired:
            self.xvfb.kill()
            self.xvfb.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def xdotool(self, *args):
        run = subprocess.run(["xdotool", *map(str, args)], env=self.env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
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
            found = subprocess.run(["xdotool", "search", "--pid", str(self.app.pid)],
                                   env=self.env, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL).stdout.split()
            for wid in found:
                state = subprocess.run(["xwininfo", "-id", wid], env=self.env,
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
                if b"IsViewable" in state.stdout:
                    return int(wid)
            time.sleep(0.05)
        raise Failure("no window of cubenet appeared")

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
                raise Failure("the window did not take the size %dx%d" % (w, h))
            time.sleep(0.05)

    def grab(self):
        if self.app.poll() is not None:
            raise Failure("cubenet exited with %d: %s" % (self.app.returncode,
                                                           self.error_output()))
        dump = subprocess.run(["xwd", "-silent", "-id", str(self.window)], env=self.env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if dump.returncode != 0:
            raise Failure("xwd failed: " + dump.stderr.decode(errors="replace"))
        return Shot(dump.stdout)

    # Input, to the window and to the reference's script alike.

    def click(self, point, sub=None):
        """Clicks surface pixel `point`; `sub` picks the window pixel within
        its scaled block (default the middle)."""
        s, ox, oy = self.grab().layout() if self.last is None else self.last.layout()
        sx, sy = sub if sub is not None else (s // 2, s // 2)
        self.xdotool("mousemove", "--window", self.window, ox + point[0] * s + sx,
                     oy + point[1] * s + sy, "click", "1")
        self.steps.append("click:%d,%d" % point)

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
        """Waits until the window shows `expected` exactly; returns the shot."""
        deadline = time.monotonic() + timeout
        while True:
            shot = self.grab()
            if shot.matches(expected, self.ref.palette):
                self.last = shot
                self.t.keep(shot, what)
                return shot
            if time.monotonic() > deadline:
                self.t.mismatch(shot, expected, what)
            time.sleep(0.03)

    def expect(self, what):
        """The screen as the program shows it at its next wait for the pointer."""
        frames, _ = self.ref.play(self.order, self.steps + ["show"])
        return self.expect_surface(frames[-1][1], what)

    def expect_pause(self, what):
        """The screen during the pause that the last OK began."""
        frames, _ = self.ref.play(self.order, self.steps)
        pauses = [f for kind, f in frames if kind == "pause"]
        if not pauses:
            raise Failure("the reference makes no pause for: " + what)
        return self.expect_surface(pauses[-1], what)

    def identify(self):
        """Waits for the net of a problem not shown before; returns its number
        and adds it to the order."""
        nets = {n: region(f, NET_REGION) for n, f in self.ref.nets().items()
                if n not in self.order}
        deadline = time.monotonic() + WAIT
        while True:
            shot = self.grab()
            shown = region(shot.indices(self.ref.palette), NET_REGION)
            found = [n for n, net in nets.items() if net == shown]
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


class Tests:
    def __init__(self, args):
        self.binary = args.binary
        self.ref = Reference(args.reference)
        self.artifacts = pathlib.Path(args.artifacts)
        self.keep_all = args.keep
        self.clicks = args.clicks
        self.case = ""
        self.kept = 0

    def session(self, screen="1024x768", asan_options=""):
        return Session(self, screen, asan_options)

    def _name(self, what):
        self.kept += 1
        safe = "".join(c if c.isalnum() else "-" for c in what).strip("-")
        return "%s-%02d-%s" % (self.case, self.kept, safe[:60])

    def keep(self, shot, what):
        if self.keep_all:
            self.artifacts.mkdir(parents=True, exist_ok=True)
            write_png(self.artifacts / (self._name(what) + ".png"),
                      rgb_rows(shot.indices(self.ref.palette), self.ref.palette))

    def mismatch(self, shot, expected, what):
        self.artifacts.mkdir(parents=True, exist_ok=True)
        name = self._name(what)
        shown = shot.indices(self.ref.palette)
        write_png(self.artifacts / (name + "-shown.png"), rgb_rows(shown, self.ref.palette))
        write_png(self.artifacts / (name + "-expected.png"),
                  rgb_rows(expected, self.ref.palette))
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


def resized_window(t):
    with t.session("2000x1300") as s:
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
        scale, ox, oy = s.grab().layout()

        def anywhere():
            while True:
                x, y = rng.randrange(w), rng.randrange(h)
                sx, sy = (x - ox) // scale, (y - oy) // scale
                if not (END_BOX[0] - 3 <= sx <= END_BOX[2] + 3 and
                        END_BOX[1] - 3 <= sy <= END_BOX[3] + 3):
                    return x, y

        def near_marker():
            mx, my = t.ref.markers[rng.randint(1, 12)]
            return (ox + (mx + rng.randint(-7, 7)) * scale,
                    oy + (my + rng.randint(-7, 7)) * scale)

        def move(point):
            return ["mousemove", "--window", s.window, point[0], point[1]]

        def burst(n):
            """Up to n random actions, ending early after a click on OK, which
            the program answers with a pause; returns (actions, ok)."""
            args = []
            for i in range(n):
                kind = rng.random()
                if kind < 0.003:
                    args += move((ox + t.ref.ok[0] * scale, oy + t.ref.ok[1] * scale))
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
        colour = shot.indices(t.ref.palette)[probe[1] * WIDTH + probe[0]]
        for _ in range(2):
            s.click_marker(1)
            flipped = {7: 11, 11: 7}.get(colour)
            deadline = time.monotonic() + WAIT
            while True:
                now = s.grab().indices(t.ref.palette)[probe[1] * WIDTH + probe[0]]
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
    "scale_1": lambda t: clicks_at_scale(t, "1024x768", 1),
    "scale_2": lambda t: clicks_at_scale(t, "1400x900", 2),
    "scale_3": lambda t: clicks_at_scale(t, "2000x1300", 3),
    "resized_window": resized_window,
    "no_display": no_display,
    "soak": soak,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--artifacts", default="build/e2e-artifacts")
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("--clicks", type=int,
                        default=int(os.environ.get("CUBENET_SOAK_CLICKS", "3000")))
    parser.add_argument("cases", nargs="+", choices=sorted(CASES) + ["all"])
    args = parser.parse_args()
    t = Tests(args)
    names = sorted(CASES) if "all" in args.cases else args.cases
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


if __name__ == "__main__":
    sys.exit(main())
