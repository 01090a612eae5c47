#!/usr/bin/env python3
"""Window benchmarks of cubenet beside a reference SDL2 program, under Xvfb.

    python3 bench/run.py [--runs N] [--idle SECONDS] [--clicks N] [--screen WxHxD]
                         [--full-screen] [--reference framebuffer|renderer]
                         [--before TREE]

Installs what is missing (Debian), builds cubenet twice (as released, and
with CUBENET_TIMESTAMPS for the timing figures) and the reference program,
then measures each program in every run, one after the other, each in a
fresh Xvfb:

  peak resident memory  VmHWM of /proc/PID/status, on the first problem after
                        the idle spell and the clicks (released build)
  first frame           from the exec of the process to the first complete
                        frame with the X server (stamped build)
  CPU while waiting     utime + stime of /proc/PID/stat over the idle spell,
                        which starts 0.5 s after the first frame (released
                        build)
  click to screen       from the X server's time of a button release to the
                        end of the present that shows the redrawn edge
                        (stamped build)
  whole picture         with --full-screen: the present of the whole window,
                        from its start to its end with the X server, that the
                        window unmapped and mapped again asks for: what a new
                        problem costs on screen at most; and the one that F11
                        asks for, which SDL makes in a new framebuffer, its
                        pages touched for the first time (stamped build)

With --full-screen cubenet goes to full screen by F11 (no window manager:
its window covers the screen), the picture as large as the screen lets it,
before the idle spell and the clicks; the reference's framebuffer is then
the screen's size.

The reference stamps the same moments itself. By default it opens a window
of the size of cubenet's and draws into SDL's window framebuffer with
cubenet's hints: what SDL itself costs for such a window. With --reference
renderer it opens a 640 x 400 window with SDL's default renderer instead.
Prints a Markdown table of medians, min-max spreads and cubenet / reference
ratios of the medians. With --before TREE, the cubenet of another checkout
(an earlier commit's worktree, built there in the same way) is measured
too, just before this one in every run, in a column of its own.
"""

import argparse
import json
import os
import platform
import select
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PACKAGES = ["g++", "cmake", "make", "pkg-config", "libsdl2-dev", "libbenchmark-dev",
            "libx11-dev", "xvfb", "xauth", "xdotool", "libgl1-mesa-dri"]
SCREEN = "1024x768x24"  # an old school computer's screen: cubenet's window at scale 1
CLK_TCK = os.sysconf("SC_CLK_TCK")
# Marker centres of cubenet's edges in surface pixels. Each edge is clicked
# twice, so it ends uncut.
MARKERS = [(30, 190), (130, 190), (180, 140), (55, 105), (155, 105), (90, 130),
           (140, 80), (155, 205), (90, 230)]


def sh(*args, cwd=ROOT, **kw):
    return subprocess.run(args, check=True, cwd=cwd, **kw)


def build(build_dir, timestamps, tree=ROOT, targets=("cubenet", "cubenet_reference")):
    """Builds in `tree` (this checkout, or another one's with --before)."""
    sh("cmake", "-S", ".", "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
       "-DCUBENET_TESTS=OFF", "-DCUBENET_BENCH=ON",
       "-DCUBENET_TIMESTAMPS=" + ("ON" if timestamps else "OFF"), stdout=subprocess.DEVNULL,
       cwd=tree)
    sh("cmake", "--build", build_dir, "-j", str(min(8, os.cpu_count() or 2)), "--target",
       *targets, stdout=subprocess.DEVNULL, cwd=tree)
    return os.path.join(tree, build_dir)


class Xvfb:
    """A private X server on a free display number."""

    screen = SCREEN

    def __enter__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", self.screen, "-nolisten", "tcp"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            if not select.select([r], [], [], 10)[0]:
                raise RuntimeError("Xvfb did not start")
            chunk = os.read(r, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(r)
        self.display = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait()


class Program:
    """A program started in the X server; t0 is CLOCK_MONOTONIC at its exec."""

    def __init__(self, path, display, args=()):
        self.log = tempfile.TemporaryFile(mode="w+b")
        env = dict(os.environ, DISPLAY=display)
        r, w = os.pipe()
        pid = os.fork()
        if pid == 0:  # the child stamps the moment it execs
            try:
                os.close(r)
                devnull = os.open(os.devnull, os.O_RDWR)
                os.dup2(devnull, 0)
                os.dup2(devnull, 1)
                os.dup2(self.log.fileno(), 2)
                os.write(w, str(time.clock_gettime_ns(time.CLOCK_MONOTONIC)).encode())
                os.close(w)
                os.execve(path, [path, *args], env)
            finally:
                os._exit(127)
        os.close(w)
        with os.fdopen(r, "rb") as f:
            self.t0 = int(f.read())
        self.pid = pid
        self.display = display

    def lines(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace").splitlines()

    def stamps(self):
        out = []
        for line in self.lines():
            parts = line.split()
            if len(parts) == 3 and parts[0] == "stamp":
                out.append((parts[1], int(parts[2])))
        return out

    def wait_for(self, predicate, what, timeout=10.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if predicate():
                return
            if os.waitpid(self.pid, os.WNOHANG)[0] != 0:
                raise RuntimeError(f"the program ended before {what}: {self.lines()}")
            time.sleep(0.002)
        raise RuntimeError(f"no {what} within {timeout} s: {self.lines()}")

    def first_frame(self):
        self.wait_for(lambda: any(k == "frame" for k, _ in self.stamps()), "first frame")
        return next(v for k, v in self.stamps() if k == "frame")

    def window(self):
        wid = []

        def found():
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.pid)],
                               env=dict(os.environ, DISPLAY=self.display),
                               capture_output=True, text=True)
            wid[:] = r.stdout.split()
            return bool(wid)

        self.wait_for(found, "window")
        return wid[0]

    def cpu_ticks(self):
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime, stime

    def cpu_ns(self):
        """On-CPU time by the scheduler's clock: finer than the ticks of stat."""
        with open(f"/proc/{self.pid}/schedstat") as f:
            return int(f.read().split()[0])

    def peak_rss_kib(self):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        raise RuntimeError("no VmHWM")

    def full_screen(self, wid, width, height):
        """F11, and waits until the window covers the screen."""
        env = dict(os.environ, DISPLAY=self.display)
        subprocess.run(["xdotool", "key", "--window", wid, "F11"], env=env, check=True)

        def covers():
            r = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], env=env,
                               capture_output=True, text=True)
            v = dict(line.split("=", 1) for line in r.stdout.split())
            return (int(v["WIDTH"]), int(v["HEIGHT"])) == (width, height)

        self.wait_for(covers, "full screen")
        time.sleep(0.3)

    def exposed(self, wid):
        """Unmaps the window and maps it again: the X server asks for all of
        it to be drawn again."""
        env = dict(os.environ, DISPLAY=self.display)
        for what in ("windowunmap", "windowmap"):
            subprocess.run(["xdotool", what, "--sync", wid], env=env, check=True)
        time.sleep(0.3)

    def whole_present_ms(self, since):
        """The last whole present among the stamps after the first `since`:
        its start to its end, in ms."""
        stamps = self.stamps()[since:]
        begins = [i for i, (k, _) in enumerate(stamps) if k == "begin-whole"]
        if not begins:
            raise RuntimeError("no whole present")
        begin = stamps[begins[-1]][1]
        return (next(v for k, v in stamps[begins[-1]:] if k == "present") - begin) / 1e6

    def click(self, wid, x, y):
        subprocess.run(["xdotool", "mousemove", "--window", wid, str(x), str(y), "click", "1"],
                       env=dict(os.environ, DISPLAY=self.display), check=True)

    def stop(self):
        os.kill(self.pid, 15)
        os.waitpid(self.pid, 0)
        self.log.close()


def click_latencies(prog, wid, points):
    """Clicks each point and pairs every release with the next present."""
    for x, y in points:
        prog.click(wid, x, y)
        time.sleep(0.1)
    stamps = prog.stamps()
    out = []
    for i, (kind, release_ms) in enumerate(stamps):
        if kind != "release":
            continue
        present = next((v for k, v in stamps[i + 1:] if k == "present"), None)
        if present is None:
            raise RuntimeError("a release without a present")
        # The X server's time is CLOCK_MONOTONIC in whole milliseconds, modulo 2^32.
        present_ms = present / 1e6
        delta = (present_ms - release_ms) % 2**32
        out.append(delta)
    if len(out) != len(points):
        raise RuntimeError(f"{len(points)} clicks but {len(out)} releases seen")
    return out


def measure_cost(path, idle, points, full):
    """Peak RSS (KiB) and CPU share of one core while waiting."""
    with Xvfb() as x:
        prog = Program(path, x.display)
        try:
            wid = prog.window()
            if full:
                prog.full_screen(wid, *full)
            time.sleep(0.5)
            t_a, c_a, n_a = time.monotonic(), prog.cpu_ticks(), prog.cpu_ns()
            time.sleep(idle)
            t_b, c_b, n_b = time.monotonic(), prog.cpu_ticks(), prog.cpu_ns()
            for px, py in points:
                prog.click(wid, px, py)
                time.sleep(0.1)
            rss = prog.peak_rss_kib()
        finally:
            prog.stop()
    return rss, (c_b - c_a) / CLK_TCK / (t_b - t_a), (n_b - n_a) / 1e9 / (t_b - t_a)


def measure_timing(path, points, full):
    """Milliseconds to the first frame, to screen for each click, and of the
    whole presents in full screen, after F11 and after an exposure (None
    without)."""
    f11 = whole = None
    with Xvfb() as x:
        prog = Program(path, x.display)
        try:
            frame = prog.first_frame()
            wid = prog.window()
            time.sleep(0.3)
            if full:
                seen = len(prog.stamps())
                prog.full_screen(wid, *full)
                f11 = prog.whole_present_ms(seen)
                seen = len(prog.stamps())
                prog.exposed(wid)
                whole = prog.whole_present_ms(seen)
            lat = click_latencies(prog, wid, points)
        finally:
            prog.stop()
    return (frame - prog.t0) / 1e6, lat, f11, whole


def measure_reference(path, args, idle, points):
    with Xvfb() as x:
        prog = Program(path, x.display, args)
        try:
            frame = prog.first_frame()
            wid = prog.window()
            time.sleep(0.5)
            t_a, c_a, n_a = time.monotonic(), prog.cpu_ticks(), prog.cpu_ns()
            time.sleep(idle)
            t_b, c_b, n_b = time.monotonic(), prog.cpu_ticks(), prog.cpu_ns()
            lat = click_latencies(prog, wid, points)
            rss = prog.peak_rss_kib()
            renderer = next((ln.split()[1] for ln in prog.lines() if ln.startswith("renderer ")),
                            "?")
        finally:
            prog.stop()
    return {"rss": rss, "cpu": (c_b - c_a) / CLK_TCK / (t_b - t_a),
            "sched": (n_b - n_a) / 1e9 / (t_b - t_a),
            "frame": (frame - prog.t0) / 1e6, "lat": lat, "renderer": renderer}


def picture_place(w, h):
    """Where cubenet puts the picture in a w x h window: (x, y, width,
    height), as large as it fits with its shape, centred (a whole multiple
    where that is what fits)."""
    if w * 400 <= h * 640:
        pw, ph = w, (2 * w * 400 + 640) // 1280
    else:
        pw, ph = (2 * h * 640 + 400) // 800, h
    if pw % 640 == 0 and ph == pw // 640 * 400:
        s = max(1, min(w // 640, h // 400))
        pw, ph = 640 * s, 400 * s
    return (w - pw) // 2, (h - ph) // 2, pw, ph


def window_pixel(place, point):
    """The window pixel under the centre of surface pixel `point`."""
    x, y, pw, ph = place
    return (x + (2 * point[0] + 1) * pw // 1280, y + (2 * point[1] + 1) * ph // 800)


def spread(values, fmt):
    return f"{fmt(statistics.median(values))} ({fmt(min(values))}–{fmt(max(values))})"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--idle", type=float, default=10.0, help="seconds of waiting measured")
    ap.add_argument("--clicks", type=int, default=10, help="clicks per run for the latency")
    ap.add_argument("--no-install", action="store_true", help="do not install packages")
    ap.add_argument("--screen", default=SCREEN, help="Xvfb screen, WIDTHxHEIGHTxDEPTH")
    ap.add_argument("--json", help="also write the raw figures here")
    ap.add_argument("--full-screen", action="store_true",
                    help="measure cubenet in full screen (F11), the picture as large as it fits")
    ap.add_argument("--reference", choices=("framebuffer", "renderer"), default="framebuffer",
                    help="the reference: a bare SDL framebuffer window of cubenet's size "
                    "(default), or a 640 x 400 window with SDL's default renderer")
    ap.add_argument("--before", metavar="TREE",
                    help="another checkout (an earlier commit's worktree): its cubenet is "
                    "built there and measured in turn with this one in every run")
    args = ap.parse_args()
    Xvfb.screen = args.screen
    # With no window manager the whole screen is usable: the window takes the
    # largest whole scale that fits, at the top left; in full screen it is
    # the screen, the picture as large as it fits.
    width, height = (int(v) for v in args.screen.split("x")[:2])
    scale = max(1, min(width // 640, height // 400))
    window = (width, height) if args.full_screen else (640 * scale, 400 * scale)
    place = picture_place(*window)

    if not args.no_install:
        # Without root or sudo it names what is missing and how to install it.
        status = subprocess.run(["bash", "-c", '. tools/packages.sh && ensure_packages "$@"',
                                 "-", *PACKAGES], cwd=ROOT).returncode
        if status != 0:
            sys.exit(status)
    release = os.path.join(build("build/bench", False), "cubenet")
    stamped_dir = build("build/bench-stamps", True)
    stamped = os.path.join(stamped_dir, "cubenet")
    reference = os.path.join(stamped_dir, "bench", "cubenet_reference")
    names = ["cubenet", "reference"]
    if args.before:
        tree = os.path.abspath(args.before)
        before_release = os.path.join(build("build/bench", False, tree, ("cubenet",)), "cubenet")
        before_stamped = os.path.join(build("build/bench-stamps", True, tree, ("cubenet",)),
                                      "cubenet")
        names.append("before")

    points = [window_pixel(place, p)
              for p in (MARKERS[i // 2 % len(MARKERS)] for i in range(args.clicks))]
    full = window if args.full_screen else None
    ref_args = (["--framebuffer", "%dx%d" % window] if args.reference == "framebuffer" else [])
    ref_points = [(320 + 20 * (i % 2), 200) for i in range(args.clicks)]
    raw = {name: {"rss": [], "cpu": [], "sched": [], "frame": [], "lat": [], "whole": [],
                  "f11": []} for name in names}
    renderer = "?"
    load_before = os.getloadavg()
    def measure_cubenet(c, release, stamped):
        rss, cpu, sched = measure_cost(release, args.idle, points, full)
        frame, lat, f11, whole = measure_timing(stamped, points, full)
        c["rss"].append(rss)
        c["cpu"].append(cpu)
        c["sched"].append(sched)
        c["frame"].append(frame)
        c["lat"].extend(lat)
        if whole is not None:
            c["whole"].append(whole)
            c["f11"].append(f11)
        return rss, cpu, frame, lat

    for run in range(args.runs):
        if args.before:
            b = measure_cubenet(raw["before"], before_release, before_stamped)
            print(f"run {run + 1}/{args.runs}: before {b[0] / 1024:.1f} MiB, {b[1] * 100:.2f}% "
                  f"CPU, frame {b[2]:.1f} ms, click {statistics.median(b[3]):.1f} ms",
                  file=sys.stderr)
        rss, cpu, frame, lat = measure_cubenet(raw["cubenet"], release, stamped)
        ref = measure_reference(reference, ref_args, args.idle, ref_points)
        renderer = ref["renderer"]
        r = raw["reference"]
        for k in ("rss", "cpu", "sched", "frame"):
            r[k].append(ref[k])
        r["lat"].extend(ref["lat"])
        print(f"run {run + 1}/{args.runs}: cubenet {rss / 1024:.1f} MiB, {cpu * 100:.2f}% CPU, "
              f"frame {frame:.1f} ms, click {statistics.median(lat):.1f} ms; reference "
              f"{ref['rss'] / 1024:.1f} MiB, {ref['cpu'] * 100:.2f}% CPU, "
              f"frame {ref['frame']:.1f} ms, click {statistics.median(ref['lat']):.1f} ms",
              file=sys.stderr)
    load_after = os.getloadavg()
    if args.reference == "framebuffer":
        reference_kind = f"a bare SDL framebuffer window of {window[0]}x{window[1]}"
    else:
        reference_kind = f"a 640x400 window with SDL's renderer {renderer}"

    rows = [
        # 12 MB is 11.4 MiB; the goal is for scale 1: every larger scale adds
        # 4 bytes a window pixel of framebuffer, as the reference shows.
        ("Peak resident memory, first problem (MiB)",
         "≤ 1.10 × reference" if args.full_screen else "≤ 12 MB" if scale == 1 else "–", "rss",
         lambda v: v / 1024, lambda v: f"{v:.1f}"),
        ("Start of process to first complete frame (ms)", "≤ 50", "frame", lambda v: v,
         lambda v: f"{v:.1f}"),
        (f"CPU while waiting {args.idle:g} s for a click (% of one core)", "≤ 1", "cpu",
         lambda v: v * 100, lambda v: f"{v:.2f}"),
        ("The same by the scheduler's clock (/proc/PID/schedstat)", "", "sched",
         lambda v: v * 100, lambda v: f"{v:.3f}"),
        ("Click release to redrawn edge presented (ms)", "≤ 16", "lat", lambda v: v,
         lambda v: f"{v:.1f}"),
    ]
    if args.full_screen:
        rows.append(("The whole window presented again, full screen (ms)", "≤ 50", "whole",
                     lambda v: v, lambda v: f"{v:.1f}"))
        rows.append(("The same at F11, in SDL's new framebuffer (ms)", "", "f11",
                     lambda v: v, lambda v: f"{v:.1f}"))
    where = (f"cubenet in full screen, the picture {place[2]}x{place[3]}" if args.full_screen
             else f"cubenet at scale {scale}")
    print(f"{args.runs} runs, {args.clicks} clicks each; {args.screen} Xvfb ({where}); "
          f"{os.cpu_count()} cores, {platform.machine()}; reference: {reference_kind}; "
          f"load average {load_before[0]:.2f} before, {load_after[0]:.2f} after\n")
    before = " before (min–max) |" if args.before else ""
    print("| figure | goal | cubenet: median (min–max) |" + before +
          " reference: median (min–max) | cubenet / reference |" +
          (" before / reference |" if args.before else ""))
    print("| --- | --- | --- | --- | --- |" + (" --- | --- |" if args.before else ""))
    for title, goal, key, conv, fmt in rows:
        cv = [conv(v) for v in raw["cubenet"][key]]
        rv = [conv(v) for v in raw["reference"][key]]
        rm = statistics.median(rv) if rv else 0
        ratio = lambda v: f"{statistics.median(v) / rm:.2f}" if rm and v else "–"
        bv = [conv(v) for v in raw["before"][key]] if args.before else []
        row = f"| {title} | {goal} | {spread(cv, fmt)} |"
        if args.before:
            row += f" {spread(bv, fmt) if bv else '–'} |"
        row += f" {spread(rv, fmt) if rv else '–'} | {ratio(cv)} |"
        if args.before:
            row += f" {ratio(bv)} |"
        print(row)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(raw, f, indent=1)


if __name__ == "__main__":
    main()
