#!/usr/bin/env python3
"""The explorer's fold in the real windows: frames presented and CPU after it.

    python3 bench/fold.py [--runs N] [--idle SECONDS] [--screen WxH] [--only linux|wine]
                          [--before TREE]

Builds the Linux program and the Windows program with CUBENET_TIMESTAMPS
(which stamp every present on stderr), then in every run, each in a fresh
Xvfb with openbox: starts the explorer (--explore), cuts an answer of No.7,
clicks OK and records every present until the flat net stands:

  frames       presents from the click on OK to the last frame of the fold:
               the result line cleared, then the fold's 91 frames, 20 ms
               apart over 1.8 s (the flat net then stands for 0.3 s before
               the result, which is not counted)
  rate         frames a second from the first present of the fold to its
               last one
  longest gap  the longest time between two presents of the fold
  CPU after    utime + stime of /proc/PID/stat over the idle spell, which
               starts 0.5 s after the result is shown: the program's, and
               under wine the wineserver's too

The Linux program stamps CLOCK_MONOTONIC, the Windows one the system's time
since 1970; the benchmark reads its own clock of the same kind when it
clicks OK. Prints a Markdown table of medians and min-max spreads. With
--before TREE, the programs of another checkout (an earlier commit's
worktree, built there in the same way) are measured too, each just before
this checkout's of its kind in every run, in columns of their own.
"""

import argparse
import os
import pathlib
import subprocess
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "bench"))
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
sys.path.insert(0, str(ROOT / "tests" / "win32"))
import windows  # noqa: E402
import wine_e2e  # noqa: E402

TITLE = "立方体の展開図"
# An answer of No.7 (edges 1, 2, 4, 5, 7, 8 and 9 cut), the markers and OK,
# in surface pixels (cubenet_e2e_render layout).
CUTS = [(30, 190), (130, 190), (180, 140), (55, 105), (90, 130), (140, 80), (55, 205)]
OK = (175, 220)


class Stamps:
    """The program's stamps on stderr, read as they come."""

    def __init__(self, app):
        self.lines, self.app = [], app
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        for line in self.app.stderr:
            words = line.split()
            if len(words) == 3 and words[0] == b"stamp":
                self.lines.append((words[1].decode(), int(words[2])))

    def wait_for(self, kind, timeout=60):
        deadline = time.monotonic() + timeout
        while not any(k == kind for k, _ in self.lines):
            if self.app.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("no %s stamp" % kind)
            time.sleep(0.01)


def window_of(env):
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        # The title alone, or with the mode's name after it.
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s" % TITLE],
                               env=env, capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.05)
    raise RuntimeError("no window")


def click(env, window, point):
    subprocess.run(["xdotool", "mousemove", "--window", window, str(point[0]), str(point[1]),
                    "click", "1"], env=env, check=True)


def fold_once(command, env, wall_clock, idle, prefix=None):
    """(frames, rate, longest gap in ms, CPU % of a core after the fold, the
    wineserver's or None)."""
    app = subprocess.Popen(command + ["--explore"], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        stamps = Stamps(app)
        stamps.wait_for("frame")
        window = window_of(env)
        for point in CUTS:
            click(env, window, point)
        time.sleep(0.5)
        began = time.time_ns() if wall_clock else time.monotonic_ns()
        click(env, window, OK)
        time.sleep(2.1 + 0.5)
        presents = [v for k, v in stamps.lines if k == "present" and v > began]
        # The last one is the result, after the flat net has stood.
        fold = presents[:-1]
        gaps = [(b - a) / 1e6 for a, b in zip(fold, fold[1:])]
        rate = (len(fold) - 1) / ((fold[-1] - fold[0]) / 1e9)
        used, server_used = windows.cpu_over(app.pid, prefix, idle)
        # In % of a core.
        return (len(fold), rate, max(gaps), used / idle / 10,
                server_used / idle / 10 if server_used is not None else None)
    finally:
        app.kill()
        app.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle", type=float, default=5.0)
    parser.add_argument("--screen", default="1024x768")
    parser.add_argument("--only", choices=("linux", "wine"))
    parser.add_argument("--before", metavar="TREE",
                        help="another checkout whose programs are measured in turn with these")
    args = parser.parse_args()

    kinds = [args.only] if args.only else ["linux", "wine"]
    trees = [("before", pathlib.Path(args.before).resolve())] if args.before else []
    trees.append(("", ROOT))
    programs = {}
    for name, tree in trees:
        if "linux" in kinds:
            programs[("linux", name)] = windows.build("build/bench-linux-stamps",
                                                      "-DCUBENET_TIMESTAMPS=ON", tree=tree) / "cubenet"
        if "wine" in kinds:
            programs[("wine", name)] = windows.build("build/bench-windows-stamps", windows.TOOLCHAIN,
                                                     "-DCUBENET_TIMESTAMPS=ON", tree=tree) / "cubenet.exe"
    exe = "wine" in kinds
    columns = [(kind, name) for kind in kinds for name, _ in trees]
    figures = {column: [] for column in columns}
    wine = wine_e2e.wine_binary() if exe else None
    with tempfile.TemporaryDirectory(dir=ROOT / "build", prefix="bench-fold-") as tmp:
        template = pathlib.Path(tmp) / "template"
        if exe:
            wine_e2e.make_template(template)
        for run in range(args.runs):
            for column in columns:
                kind, name = column
                program = programs[column]
                desktop = windows.Desktop(args.screen)
                try:
                    if kind == "linux":
                        figures[column].append(fold_once([str(program)], desktop.env, False,
                                                         args.idle))
                        continue
                    prefix = pathlib.Path(tmp) / ("run%d%s" % (run, name))
                    wine_e2e.clone_prefix(template, prefix)
                    env = dict(desktop.env, WINEPREFIX=str(prefix))
                    figures[column].append(fold_once([wine, str(program)], env, True, args.idle,
                                                     prefix))
                    windows.drop_prefix(env, prefix)
                finally:
                    desktop.close()
            print("run %d: %s" % (run + 1, {k: v[-1] for k, v in figures.items()}),
                  file=sys.stderr)

    names = {"linux": "Linux cubenet (SDL2, X11)", "wine": "cubenet.exe under wine"}
    print("%d runs, screen %s under openbox, idle spell %g s, %d cores" % (
        args.runs, args.screen, args.idle, os.cpu_count()))
    print()
    titles = [names[k] + (" (%s)" % n if n else "") for k, n in columns]
    print("| figure | " + " | ".join(titles) + " |")
    print("| --- |" + " --- |" * len(columns))
    rows = [("presents of the fold (of 92: the line cleared, 91 frames)", 0, "%d"),
            ("frames a second", 1, "%.1f"),
            ("longest gap between two frames (ms)", 2, "%.1f"),
            ("CPU after the fold, the program (% of a core)", 3, "%.2f"),
            ("CPU after the fold, wineserver (% of a core)", 4, "%.2f")]
    for title, i, fmt in rows:
        print("| %s | %s |" % (title, " | ".join(windows.spread([f[i] for f in figures[c]], "", fmt)
                                                   for c in columns)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
