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
Cases: see CASES below, gathered from the topics' modules. --keep writes
every matched screenshot as PNG into the artifacts folder; a failed
comparison always writes the screenshot and the expected surface there.

The support lives in e2e_x11 (the X server and its tools), e2e_pictures
(the surface, the reference renderer, the window's dumps), e2e_focus (the
keyboard focus) and e2e_session (a case's session, the run's state); the
cases in e2e_play, e2e_keys, e2e_window, e2e_wayland, e2e_lifecycle,
e2e_explorer and e2e_fold. The other suites that drive the real window (under wine, the
address space's limits, the benchmarks) take the support's names from here.
"""

import argparse
import os
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_explorer  # noqa: E402
import e2e_fold  # noqa: E402
import e2e_keys  # noqa: E402
import e2e_lifecycle  # noqa: E402
import e2e_play  # noqa: E402
import e2e_wayland  # noqa: E402
import e2e_window  # noqa: E402
from e2e_focus import Focus  # noqa: E402
from e2e_lifecycle import TITLE  # noqa: E402
from e2e_pictures import Placement  # noqa: E402
from e2e_play import identify_nearest  # noqa: E402
from e2e_session import PAUSE, Session, Tests  # noqa: E402
from e2e_x11 import (  # noqa: E402
    WAIT, DisplayLost, Failure, first_viewable, run_tool, send_close, start_xvfb, stop,
    x_server_answers)

# What the other suites of the real window take from here, besides CASES
# and run_cases.
__all__ = ["CASES", "run_cases", "Focus", "TITLE", "Placement", "identify_nearest", "PAUSE",
           "Session", "Tests", "WAIT", "DisplayLost", "Failure", "first_viewable", "run_tool",
           "send_close", "start_xvfb", "stop", "x_server_answers"]

CASES = {}
for topic in (e2e_play, e2e_lifecycle, e2e_window, e2e_keys, e2e_wayland, e2e_explorer,
              e2e_fold):
    for name, case in topic.CASES.items():
        if name in CASES:
            raise SystemExit("two cases named %s" % name)
        CASES[name] = case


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
