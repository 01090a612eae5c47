"""Starting, closing and ending: closes while the program waits or pauses
and right after it starts, the signals that end it, window managers that
hold the window back, no display, a display lost, the command line and the
window's title."""

import os
import select
import signal
import subprocess
import sys
import tempfile
import time

from e2e_pictures import Shot, surface_at
from e2e_x11 import (WAIT, Failure, first_viewable, run_tool, send_close, start_xvfb, stop,
                     with_lsan_suppressions, x_server_answers)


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


def wait_in_fold(t, s):
    """Cuts an answer of No.3 in the explorer and clicks OK: the cube is in
    the middle of its fold."""
    s.click_cuts(t.ref.answers[3][1])
    s.click(t.ref.ok)
    time.sleep(0.5)


def wait_in_message(t, s):
    s.start()
    s.click_marker(6)
    s.submit()
    s.expect_pause("the wrong-answer message")


def wait_for_click(t, s):
    s.start()
    s.click_marker(4)
    s.expect("an edge cut")


def end_by_signal(t):
    """A closed terminal (SIGHUP) ends the program as the window's close
    does, status 0, at any moment: while it waits for a click, in the pause
    of the wrong-answer message, in the middle of the explorer's fold; so do
    SIGTERM (a kill) and SIGINT (Ctrl+C)."""
    runs = [
        (signal.SIGHUP, "while the program waits", (), wait_for_click),
        (signal.SIGHUP, "while the wrong-answer message stands", (), wait_in_message),
        (signal.SIGHUP, "in the middle of the fold", ("--explore",), wait_in_fold),
        (signal.SIGTERM, "while the program waits", (), wait_for_click),
        (signal.SIGINT, "while the program waits", (), wait_for_click),
    ]
    for sig, moment, args, reach in runs:
        with t.session(args=args) as s:
            reach(t, s)
            s.app.send_signal(sig)
            s.wait_exit("%s %s" % (sig.name, moment))


def hang_up_ignored(t):
    """Started with SIGHUP ignored (under nohup), the program leaves it so: a
    SIGHUP changes nothing, the next click cuts its edge, and the window's
    close ends it, status 0."""
    was = signal.signal(signal.SIGHUP, signal.SIG_IGN)
    try:
        s = t.session()
    finally:
        signal.signal(signal.SIGHUP, was)
    with s:
        s.start()
        s.app.send_signal(signal.SIGHUP)
        time.sleep(0.5)
        if s.app.poll() is not None:
            raise Failure("an ignored SIGHUP ended the program, status %d" % s.app.returncode)
        s.click_marker(4)
        s.expect("an edge cut after the SIGHUP")
        s.close_window()
        s.wait_exit("closing the window after an ignored SIGHUP")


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


TITLE = "立方体の展開図"


def window_title(t):
    """The title and the icon name, in the EWMH properties and in the legacy
    ones that ICCCM window managers read, in UTF-8 whatever the locale; the
    explorer's window and the fold mode's each with a title of its own."""
    for lang, args, title in (("C", (), TITLE), ("ja_JP.UTF-8", (), TITLE),
                              ("C", ("--explore",), TITLE + " \u2014 自由に切って開く"),
                              ("C", ("--fold",), TITLE + " \u2014 組み立てて調べる")):
        with t.session(env={"LANG": lang, "LC_ALL": lang}, args=args) as s:
            reader = dict(s.env, LC_ALL="C.UTF-8")
            for name in ("WM_NAME", "_NET_WM_NAME", "WM_ICON_NAME", "_NET_WM_ICON_NAME"):
                out = run_tool(["xprop", "-id", s.window, name], env=reader,
                               stdout=subprocess.PIPE).stdout.decode(errors="replace")
                want = ['%s(%s) = "%s"' % (name, kind, title)
                        for kind in ("UTF8_STRING", "COMPOUND_TEXT")]
                if out.strip() not in want:
                    raise Failure("%s with LANG=%s: xprop reads %r, not %r" % (
                        " ".join(args) or "the puzzle", lang, out.strip(), want[0]))


def window_too_large(t):
    """A window too large to draw in (its framebuffer cannot be had) says so
    once on standard error, keeps the program running, and is drawn again
    as soon as it takes a size that can be: the screen then is exactly what
    it must be."""
    with t.session() as s:
        s.start()
        s.xdotool("windowsize", s.window, 32767, 32767)
        deadline = time.monotonic() + WAIT
        said = "cubenet: cannot draw in the window of 32767 x 32767 pixels"
        while said not in s.error_output():
            if time.monotonic() > deadline:
                raise Failure("nothing said of the window too large to draw in; error output %r"
                              % s.error_output())
            time.sleep(0.05)
        # Clicks while it is too large: still taken in; retried frames.
        time.sleep(1.0)
        s.resize(800, 500)
        s.last = None
        s.expect("the window drawn again at 800x500")
        s.click_marker(4)
        s.expect("edge 4 cut once the window can be drawn in")
        if s.error_output().count("cannot draw in the window") != 1:
            raise Failure("said %d times, not once: %r" % (
                s.error_output().count("cannot draw in the window"), s.error_output()))
        if s.app.poll() is not None:
            raise Failure("the program ended with %d" % s.app.returncode)


def command_line(t):
    """--help and --version answer on standard output and open no window;
    --explore, --fold and --whole-scale are taken, alone or together but
    for the two modes (without a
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
            "Usage: cubenet [--explore | --fold] [--whole-scale]\n"
            "       cubenet --help | --version\n") and
         "\n  --explore " in out and "\n  --fold " in out and "\n  --whole-scale " in out, ""),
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
        (["--fold"], 1, lambda out: out == "", None),
        (["--fold", "--explore"], 2, lambda out: out == "",
         "cubenet: --explore and --fold cannot be given together\n" + usage_error),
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
    # An answer that cannot be written (a full disk): said, status 1.
    for args in (["--help"], ["--version"]):
        with open("/dev/full", "wb") as full:
            try:
                run = subprocess.run([t.binary, *args], env=env, stdin=subprocess.DEVNULL,
                                     stdout=full, stderr=subprocess.PIPE, timeout=WAIT)
            except subprocess.TimeoutExpired:
                raise Failure("cubenet %s > /dev/full still runs after %g s" % (
                    " ".join(args), WAIT)) from None
        got = run.stderr.decode(errors="replace")
        if run.returncode != 1 or got != "cubenet: write error: No space left on device\n":
            raise Failure("cubenet %s > /dev/full: status %d, error output %r" % (
                " ".join(args), run.returncode, got))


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


CASES = {
    "end_by_signal": end_by_signal,
    "hang_up_ignored": hang_up_ignored,
    "close_while_waiting": close_while_waiting,
    "close_in_message_pause": close_in_message_pause,
    "close_in_rings_pause": close_in_rings_pause,
    "no_display": no_display,
    "close_right_after_start": close_right_after_start,
    "dropped_map_request": dropped_map_request,
    "withheld_map": withheld_map,
    "window_title": window_title,
    "window_too_large": window_too_large,
    "command_line": command_line,
    "display_lost": display_lost,
}
