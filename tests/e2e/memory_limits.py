#!/usr/bin/env python3
"""The real program under limits of its address space (ulimit -v), in Xvfb:
at every limit of a sweep from the least at which the program starts at all
(its dynamic loader finds room for its libraries) to above the least at
which it opens its window, it either opens the window and ends with status
0 when the window is closed, or ends by itself with status 1 and says why on
standard error ("cubenet: out of memory" when memory ran out); never with an
abort (status 134) or another signal.

What fails before the program's own code runs (the dynamic loader, which
ends with 127, or now and then crashes, when it finds no room) is told
apart by `cubenet --version` at the same limit, which needs no more than the
loader. libX11 asserts that it got memory in places (XGetKeyboardMapping
among them), and its handler of a lost connection ends the program with 1
after its own message: both the library's, counted and shown, not failed.

Usage: memory_limits.py --binary CUBENET [--step KB] [--above KB]
"""

import argparse
import os
import pathlib
import re
import resource
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e  # noqa: E402
from e2e import Failure  # noqa: E402

# How long a start may take before it counts as hung: a start that finds
# no memory ends at once, one that finds enough shows the window quickly.
START_WAIT = 10.0
REASON = re.compile(r"^cubenet: \S.*$")
# A C library's assertion (of a .c file; the program is C++), and libX11's
# message when it loses the connection to the X server.
LIBRARY_ASSERTION = re.compile(r"\.c:\d+: .*Assertion .* failed")
LIBRARY_IO_ERROR = re.compile(r"^XIO: +fatal IO error")


def run_once(binary, env, limit_kb):
    """Starts the program with its address space limited to `limit_kb`;
    returns (outcome, status, stderr), the outcome "window" when its window
    showed (and was then closed), "ended" when it ended by itself."""
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (limit_kb * 1024, limit_kb * 1024))

    with tempfile.TemporaryFile() as err:
        app = subprocess.Popen([binary], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=err, preexec_fn=limit)
        outcome = None
        deadline = time.monotonic() + START_WAIT
        while outcome is None:
            if app.poll() is not None:
                outcome = "ended"
                break
            found = e2e.run_tool(["xdotool", "search", "--pid", str(app.pid)], env=env,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.split()
            window = e2e.first_viewable(lambda *a, **k: e2e.run_tool(a, env=env, **k), found)
            if window is not None:
                outcome = "window"
                e2e.send_close(env["DISPLAY"], window)
                break
            if time.monotonic() > deadline:
                app.kill()
                app.wait()
                raise Failure("at %d KB the program neither ended nor showed its window in %g s"
                              % (limit_kb, START_WAIT))
            time.sleep(0.02)
        try:
            status = app.wait(e2e.WAIT)
        except subprocess.TimeoutExpired:
            app.kill()
            app.wait()
            raise Failure("at %d KB the program did not end when its window was closed"
                          % limit_kb) from None
        err.seek(0)
        return outcome, status, err.read().decode(errors="replace")


def loads(binary, limit_kb):
    """Whether the program reaches its own code at the limit: --version
    prints its line."""
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (limit_kb * 1024, limit_kb * 1024))

    run = subprocess.run([binary, "--version"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, preexec_fn=limit, timeout=e2e.WAIT)
    return run.returncode == 0 and run.stdout.startswith(b"cubenet ")


def least(works, low, high):
    """The least limit in KB, within 8 KB, at which works(limit) holds,
    between low (where it does not) and high (where it does)."""
    if not works(high):
        raise Failure("the program does not start even at %d KB" % high)
    while high - low > 8:
        middle = (low + high) // 2
        if works(middle):
            high = middle
        else:
            low = middle
    return high


def judge(outcome, status, said):
    """What the run is: "window", "reason" (status 1, a line of the
    program's), "library" (what libX11 does), or what is wrong."""
    lines = [line for line in said.splitlines() if line.strip()]
    if outcome == "window":
        return "window" if status == 0 else "closed, it ended with %d: %s" % (status, said)
    if status == 1 and lines and all(REASON.match(line) for line in lines):
        return "reason"
    if status == 1 and lines and LIBRARY_IO_ERROR.match(lines[0]):
        return "library"
    if status == -6 and LIBRARY_ASSERTION.search(said):
        return "library"
    return "ended with %s: %s" % ("signal %d" % -status if status < 0 else "status %d" % status,
                                  said.strip() or "(nothing on standard error)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--step", type=int, default=32, help="KB between two limits")
    parser.add_argument("--above", type=int, default=256,
                        help="KB of the sweep above the least limit with a window")
    args = parser.parse_args()
    binary = str(pathlib.Path(args.binary).resolve())
    log = tempfile.TemporaryFile()
    xvfb, display = e2e.start_xvfb("1024x768", log)
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env["DISPLAY"] = display
    began = time.monotonic()
    try:
        deadline = time.monotonic() + e2e.WAIT
        while not e2e.x_server_answers(env):
            if time.monotonic() > deadline:
                raise Failure("Xvfb on %s does not answer" % display)
            time.sleep(0.05)
        loaded = least(lambda kb: loads(binary, kb), 1024, 256 * 1024)
        shown = least(lambda kb: run_once(binary, env, kb)[0] == "window", loaded, 256 * 1024)
        counts, faults, library = {}, [], []
        for limit_kb in range(loaded - 2 * args.step, shown + args.above + 1, args.step):
            outcome, status, said = run_once(binary, env, limit_kb)
            what = judge(outcome, status, said)
            if what not in ("window", "reason", "library") and not loads(binary, limit_kb):
                what = "loader"
            if what == "library":
                library.append("%d KB: %s" % (limit_kb, said.strip().splitlines()[0]))
            elif what not in ("window", "reason", "loader"):
                faults.append("%d KB: %s" % (limit_kb, what))
                what = "fault"
            counts[what] = counts.get(what, 0) + 1
        print("the program starts from %d KB, shows its window from %d KB; %d limits from %d "
              "to %d KB in %.1f s: %s" % (
                  loaded, shown, sum(counts.values()), loaded - 2 * args.step,
                  shown + args.above, time.monotonic() - began,
                  ", ".join("%s %d" % kv for kv in sorted(counts.items()))))
        for line in library:
            print("the library's, not the program's: " + line)
        if faults:
            raise Failure("under address-space limits:\n  " + "\n  ".join(faults))
    except Failure as e:
        print("FAIL memory_limits: %s" % e)
        return 1
    finally:
        e2e.stop(xvfb)
    print("PASS memory_limits")
    return 0


if __name__ == "__main__":
    sys.exit(main())
