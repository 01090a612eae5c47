"""A case's session: Xvfb with the real program in it and the reference's
view of the same input; and the state of a run of cases (Tests), which
keeps and reports the screenshots."""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools"))
from xwd2png import write_png  # noqa: E402

from e2e_focus import Focus  # noqa: E402
from e2e_pictures import (  # noqa: E402
    FRAME, NET_REGION, WIDTH, Reference, Shot, colours_of, read_ppm, region, rgb_rows)
from e2e_x11 import (  # noqa: E402
    WAIT, DisplayLost, Failure, first_viewable, run_tool, send_close, start_window_manager,
    start_xvfb, stop, with_lsan_suppressions, x_server_answers)

# A problem must be solved this fast for the rings to be the five of the
# reference, which takes no time between clicks.
RING_SECONDS = 18
# Longer than the program's pauses (1.5 s): the program waits again after it.
PAUSE = 2.0
# Longer than the explorer's fold (2.1 s) and the fold mode's (2 s, or up to
# 3 s where two squares meet and stand), in the reference's script.
FOLD_MS = 3500


class Session:
    """Xvfb with the real program in it, and the reference's view of the
    same input: the problems seen so far and the script of clicks."""

    def __init__(self, t, screen="1024x768", asan_options="", wm=False, env=None, args=(),
                 whole_scale=False):
        self.t, self.ref = t, t.ref
        self.whole_scale = whole_scale
        self.order, self.steps = [], []
        self.explorer = "--explore" in args
        self.folding = "--fold" in args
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
        # Asked to stop, Xvfb removes its socket; stop() removes the one that
        # a killed Xvfb leaves (display_lost kills it).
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

    def drag(self, points):
        """Presses the button at the first surface pixel of `points`, moves
        through the others with it held and releases it at the last."""
        place = self.placement()
        sub = (place.scale // 2, place.scale // 2) if place.scale else None
        first, *rest = points
        self.xdotool("mousemove", "--window", self.window, *place.window_at(first, sub),
                     "mousedown", "1")
        self.steps.append("press:%d,%d" % first)
        for point in rest[:-1]:
            self.xdotool("mousemove", "--window", self.window, *place.window_at(point, sub))
            self.steps.append("move:%d,%d" % point)
            time.sleep(0.05)
        self.xdotool("mousemove", "--window", self.window, *place.window_at(rest[-1], sub),
                     "mouseup", "1")
        self.steps.append("release:%d,%d" % rest[-1])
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
        so far, the explorer or the fold mode."""
        if self.folding:
            return self.ref.fold(steps)
        if self.explorer:
            return self.ref.explore(steps)
        return self.ref.play(self.order, steps)

    def expect(self, what):
        """The screen as the program shows it at its next wait for the pointer."""
        frames, _ = self.played(self.steps + ["show"])
        return self.expect_surface(frames[-1][1], what)

    def expect_pause(self, what):
        """The screen during the pause that the last OK began."""
        frames, _ = self.played(self.steps)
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
        fold = [f for kind, f in self.played(self.steps[:-1] + ["frames", ok])[0]
                if kind == "frame"]
        before = self.played(self.steps[:-1] + ["show"])[0][-1][1]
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
