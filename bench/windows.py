#!/usr/bin/env python3
"""The Windows program beside the Linux one: sizes, start and idle under wine.

    python3 bench/windows.py [--runs N] [--idle SECONDS] [--screen WxH] [--full-screen]
                             [--before TREE]

Builds the Windows zip (tools/windows.sh), a Windows and a Linux build with
CUBENET_TIMESTAMPS, and the Linux program as released; then in every run,
one after the other and each in a fresh Xvfb with openbox:

  size           cubenet.exe stripped (as in the zip) and the zip; the Linux
                 binary stripped (it links SDL2 and the system's libraries
                 dynamically, the .exe has everything in it but Windows' DLLs)
  first frame    from just before the program is started to its first
                 complete frame (its stamp on stderr): the .exe under wine
                 with its wineserver still to start in a new prefix (cold)
                 and with the prefix's wineserver already running (warm), and
                 the Linux program
  CPU while      utime + stime over the idle spell, which starts 0.5 s after
  waiting        the first frame: the program's process, and for wine also
                 the wineserver's, which every message passes through

With --full-screen, also cubenet.exe in full screen (F11) on that screen,
the picture as large as it fits, warm:

  whole picture  the present of the whole window that F11 asks for, from
                 its start to its end (GdiFlush)
  click to       from just before xdotool clicks a marker to the end of the
  screen         present that follows (xdotool's own start included)

Prints a Markdown table of medians and min-max spreads. With --before TREE,
the programs of another checkout (an earlier commit's worktree, built there
in the same way) are measured too, each just before this checkout's of its
kind in every run, in columns of their own.
"""

import argparse
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
sys.path.insert(0, str(ROOT / "tests" / "win32"))
import e2e  # noqa: E402
import wine_e2e  # noqa: E402

CLK_TCK = os.sysconf("SC_CLK_TCK")
TOOLCHAIN = "-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake"


def sh(*args, cwd=ROOT, **kw):
    return subprocess.run(args, check=True, cwd=cwd, **kw)


def build(build_dir, *options, tree=ROOT):
    """Builds cubenet in `tree`: this checkout, or another one's."""
    sh("cmake", "-S", ".", "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release", "-DCUBENET_TESTS=OFF",
       "-DCUBENET_BENCH=OFF", *options, stdout=subprocess.DEVNULL, cwd=tree)
    sh("cmake", "--build", build_dir, "-j", str(min(8, os.cpu_count() or 2)), "--target",
       "cubenet", stdout=subprocess.DEVNULL, cwd=tree)
    return pathlib.Path(tree) / build_dir


def stripped_size(binary, strip):
    with tempfile.TemporaryDirectory() as tmp:
        out = pathlib.Path(tmp) / "stripped"
        sh(strip, "-o", str(out), str(binary))
        return out.stat().st_size


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def wineserver_pid(prefix):
    """The wineserver of this prefix: the one whose WINEPREFIX it is."""
    for entry in pathlib.Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            exe = os.readlink(entry / "exe")
            env = (entry / "environ").read_bytes().split(b"\0")
        except OSError:
            continue
        if "wineserver" in exe and ("WINEPREFIX=%s" % prefix).encode() in env:
            return int(entry.name)
    return None


def cpu_over(pid, prefix, seconds):
    """CPU ms of process `pid` over the next `seconds`, and of the
    wineserver of `prefix` over them (None without a prefix)."""
    server = wineserver_pid(prefix) if prefix else None
    start = cpu_ticks(pid)
    server_start = cpu_ticks(server) if server else 0
    time.sleep(seconds)
    used = (cpu_ticks(pid) - start) * 1000 / CLK_TCK
    server_used = (cpu_ticks(server) - server_start) * 1000 / CLK_TCK if server else None
    return used, server_used


def drop_prefix(env, prefix):
    """Ends every program of the wine prefix and its server, and removes
    it."""
    subprocess.run([wine_e2e.wineserver_binary(), "--kill"], env=env)
    subprocess.run([wine_e2e.wineserver_binary(), "--wait"], env=env)
    wine_e2e.remove_server_directory(prefix)
    shutil.rmtree(prefix, ignore_errors=True)


class Desktop:
    """Xvfb with openbox, as in the wine tests."""

    def __init__(self, screen):
        self.log = tempfile.TemporaryFile()
        self.xvfb, self.display = e2e.start_xvfb(screen, self.log)
        self.env = dict(os.environ, DISPLAY=self.display, **wine_e2e.WINE_ENV)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while subprocess.run(["wmctrl", "-m"], env=self.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL).returncode != 0:
            if time.monotonic() > deadline:
                raise RuntimeError("openbox did not start")
            time.sleep(0.05)

    def close(self):
        self.wm.terminate()
        self.wm.wait()
        self.xvfb.terminate()
        self.xvfb.wait()


def run_once(command, env, wall_clock, idle, prefix=None):
    """(ms to the first frame, CPU ms of the program over the idle spell,
    CPU ms of the wineserver over it or None)."""
    began = time.time_ns() if wall_clock else time.monotonic_ns()
    app = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        while True:
            line = app.stderr.readline()
            if not line:
                raise RuntimeError("%s ended without a frame" % command[-1])
            words = line.split()
            if words[:2] == [b"stamp", b"frame"]:
                frame_ms = (int(words[2]) - began) / 1e6
                break
        time.sleep(0.5)
        return (frame_ms, *cpu_over(app.pid, prefix, idle))
    finally:
        app.kill()
        app.wait()


# Marker centres of cubenet's edges in surface pixels; each edge is clicked
# twice, so it ends uncut.
MARKERS = [(30, 190), (130, 190), (180, 140), (55, 105), (155, 105), (90, 130)]


def full_screen_once(command, env, screen, clicks):
    """(ms of the whole present after F11, [ms from each click to its
    present]) for the program in full screen on a screen of `screen`."""
    width, height = (int(v) for v in screen.split("x"))
    app = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    stamps = []

    def read():
        for line in app.stderr:
            words = line.split()
            if len(words) == 3 and words[0] == b"stamp":
                stamps.append((words[1].decode(), int(words[2])))

    reader = threading.Thread(target=read, daemon=True)
    reader.start()

    def wait(predicate, what):
        deadline = time.monotonic() + 20
        while not predicate():
            if time.monotonic() > deadline or app.poll() is not None:
                raise RuntimeError("cubenet.exe: no %s" % what)
            time.sleep(0.005)

    def tool(*args):
        return subprocess.run(["xdotool", *args], env=env, check=True, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL).stdout.decode()

    try:
        wait(lambda: any(k == "frame" for k, _ in stamps), "first frame")
        found = []
        wait(lambda: found.extend(tool("search", "--name", "^%s$" % wine_e2e.TITLE).split())
             or found, "window")
        window = found[0]
        time.sleep(0.5)
        seen = len(stamps)
        tool("key", "--window", window, "F11")

        def covers():
            v = dict(line.split("=", 1) for line in tool("getwindowgeometry", "--shell",
                                                        window).split())
            return (int(v["WIDTH"]), int(v["HEIGHT"])) == (width, height)

        wait(covers, "full screen")
        time.sleep(1.0)
        after = stamps[seen:]
        begins = [i for i, (k, _) in enumerate(after) if k == "begin-whole"]
        if not begins:
            raise RuntimeError("cubenet.exe: no whole present after F11")
        begin = after[begins[-1]][1]
        whole = (next(v for k, v in after[begins[-1]:] if k == "present") - begin) / 1e6
        place = e2e.Placement(width, height)
        latencies = []
        for i in range(clicks):
            x, y = place.window_at(MARKERS[i // 2 % len(MARKERS)])
            seen = len(stamps)
            began = time.time_ns()
            tool("mousemove", "--window", window, str(x), str(y), "click", "1")
            wait(lambda: any(k == "present" and v > began for k, v in stamps[seen:]), "present")
            present = next(v for k, v in stamps[seen:] if k == "present" and v > began)
            latencies.append((present - began) / 1e6)
            time.sleep(0.1)
        return whole, latencies
    finally:
        app.kill()
        app.wait()


def spread(values, unit, fmt="%.1f"):
    """The median of the values given (None left out), with the unit, and
    their min-max."""
    values = [v for v in values if v is not None]
    if not values:
        return "-"
    median = fmt % statistics.median(values) + (" " + unit if unit else "")
    return "%s (%s-%s)" % (median, fmt % min(values), fmt % max(values))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle", type=float, default=10.0)
    parser.add_argument("--screen", default="1024x768")
    parser.add_argument("--full-screen", action="store_true",
                        help="also measure cubenet.exe in full screen on that screen")
    parser.add_argument("--clicks", type=int, default=10)
    parser.add_argument("--before", metavar="TREE",
                        help="another checkout whose programs are measured in turn with these")
    args = parser.parse_args()

    def programs(tree):
        zip_line = sh("bash", "tools/windows.sh", stdout=subprocess.PIPE, cwd=tree).stdout.decode()
        return {
            "zip": pathlib.Path(tree) / zip_line.split("zip: ", 1)[1].split(" (", 1)[0],
            "release_exe": pathlib.Path(tree) / "build/windows-release/cubenet.exe",
            "stamps_exe": build("build/bench-windows-stamps", TOOLCHAIN, "-DCUBENET_TIMESTAMPS=ON",
                                tree=tree) / "cubenet.exe",
            "linux": build("build/bench-linux", tree=tree) / "cubenet",
            "linux_stamps": build("build/bench-linux-stamps", "-DCUBENET_TIMESTAMPS=ON",
                                  tree=tree) / "cubenet",
        }

    trees = [("before", pathlib.Path(args.before).resolve())] if args.before else []
    trees.append(("", ROOT))
    built = {name: programs(tree) for name, tree in trees}
    wine = wine_e2e.wine_binary()

    with tempfile.TemporaryDirectory(dir=ROOT / "build", prefix="bench-wine-") as tmp:
        template = pathlib.Path(tmp) / "template"
        wine_e2e.make_template(template)
        every = {name: {"cold": [], "warm": [], "linux": [], "full": []} for name, _ in trees}
        kinds = ("cold", "warm", "linux") + (("full",) if args.full_screen else ())
        for run in range(args.runs):
            for kind, (name, _) in ((k, t) for k in kinds for t in trees):
                figures = every[name]
                stamps_exe, linux_stamps = built[name]["stamps_exe"], built[name]["linux_stamps"]
                desktop = Desktop(args.screen)
                try:
                    if kind == "linux":
                        figures[kind].append(run_once([str(linux_stamps)], desktop.env, False,
                                                      args.idle))
                        continue
                    prefix = pathlib.Path(tmp) / ("run%d-%s%s" % (run, kind, name))
                    wine_e2e.clone_prefix(template, prefix)
                    env = dict(desktop.env, WINEPREFIX=str(prefix))
                    if kind in ("warm", "full"):
                        # The prefix's server running (kept for 30 s), and a
                        # program run in it once before.
                        subprocess.run([wine_e2e.wineserver_binary(), "--persistent=30"],
                                       env=env, check=True)
                        subprocess.run([wine, "cmd", "/c", "exit"], env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    if kind == "full":
                        figures[kind].append(full_screen_once([wine, str(stamps_exe)], env,
                                                              args.screen, args.clicks))
                    else:
                        figures[kind].append(run_once([wine, str(stamps_exe)], env, True,
                                                      args.idle, prefix))
                    drop_prefix(env, prefix)
                finally:
                    desktop.close()
                print("run %d: %s %s done" % (run + 1, name or "this checkout", kind),
                      file=sys.stderr)

    print("%d runs, idle spell %g s, screen %s, %s" % (args.runs, args.idle, args.screen,
                                                      subprocess.run(
                                                          [wine, "--version"],
                                                          stdout=subprocess.PIPE,
                                                          stderr=subprocess.DEVNULL)
                                                      .stdout.decode().strip()))
    print()
    titles = []
    for name, _ in trees:
        titles += ["cubenet.exe under wine" + (" (%s)" % name if name else ""),
                   "Linux cubenet (SDL2, X11)" + (" (%s)" % name if name else "")]
    print("| figure | " + " | ".join(titles) + " |")
    print("| --- |" + " --- |" * len(titles))
    idle = args.idle

    def row(title, cells):
        print("| %s | %s |" % (title, " | ".join(c for name, _ in trees for c in cells(name))))

    row("binary, stripped", lambda n: (
        "%d bytes" % stripped_size(built[n]["release_exe"], "x86_64-w64-mingw32-strip"),
        "%d bytes" % stripped_size(built[n]["linux"], "strip")))
    row("download", lambda n: ("zip %d bytes" % built[n]["zip"].stat().st_size, "-"))
    row("first frame, wineserver to start", lambda n: (
        spread([f[0] for f in every[n]["cold"]], "ms"), "-"))
    row("first frame, wineserver running", lambda n: (
        spread([f[0] for f in every[n]["warm"]], "ms"),
        spread([f[0] for f in every[n]["linux"]], "ms")))
    row("CPU while waiting, the program", lambda n: (
        spread([f[1] / idle / 10 for f in every[n]["warm"] + every[n]["cold"]], "% of a core"),
        spread([f[1] / idle / 10 for f in every[n]["linux"]], "% of a core")))
    row("CPU while waiting, wineserver", lambda n: (
        spread([f[2] / idle / 10 if f[2] is not None else None
                for f in every[n]["warm"] + every[n]["cold"]], "% of a core"), "-"))
    if args.full_screen:
        row("full screen %s: the whole window presented" % args.screen, lambda n: (
            spread([f[0] for f in every[n]["full"]], "ms"), "-"))
        row("full screen %s: click to screen" % args.screen, lambda n: (
            spread([v for f in every[n]["full"] for v in f[1]], "ms"), "-"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
