"""The program on SDL's Wayland driver, in weston inside Xvfb."""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools"))
from xwd2png import write_png  # noqa: E402

from e2e_pictures import END_BOX, NET_REGION, Shot, region, surface_at  # noqa: E402
from e2e_x11 import (  # noqa: E402
    WAIT, Failure, run_tool, start_xvfb, stop, with_lsan_suppressions)


def start_weston(env, screen):
    """Weston with its X11 backend, one output filling the X screen; its
    Wayland socket in a runtime folder of its own. Returns (process, X
    window of its output, environment for its clients)."""
    runtime = tempfile.mkdtemp(prefix="cubenet-wayland-")
    w, h = screen.split("x")
    # With many clients starting at once, an X server now and then refuses a
    # connection that it takes a moment later, and weston's X11 backend then
    # fails to start ("failed to create compositor backend"): tried thrice.
    for attempt in range(1, 4):
        log = tempfile.TemporaryFile()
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
        if window is not None:
            break
        stop(weston, "kill")
        log.seek(0)
        said = log.read().decode(errors="replace")
        if attempt == 3 or "failed to create compositor backend" not in said:
            raise Failure("weston did not start: %s" % said[-500:])
        time.sleep(0.25)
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


CASES = {
    "wayland": wayland,
}
