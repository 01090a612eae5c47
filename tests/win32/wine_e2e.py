#!/usr/bin/env python3
"""End-to-end tests of the real cubenet.exe window under wine.

The cases of the X11 suite (tests/e2e/e2e.py), played on the Windows
program: each case starts its own Xvfb with openbox managing it (as on a
desktop: wine closes unmanaged windows slowly), runs cubenet.exe under wine
in a wine prefix of its own (a wineserver keeps the screen of the X server
it first met), clicks with xdotool and reads the window back with xwd; every
screenshot is compared pixel for pixel with the surface that the reference
renderer plays for the same input. Closing goes through the window manager
(wmctrl -c, which sends WM_DELETE_WINDOW), as the title bar's close button
does.

Usage: wine_e2e.py --exe CUBENET.EXE --reference CUBENET_E2E_RENDER
                   --template PREFIX [--artifacts DIR] [--keep] CASE...
       wine_e2e.py --template PREFIX --make-template
"""

import argparse
import ctypes
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "e2e"))
import e2e  # noqa: E402
from e2e import Failure  # noqa: E402
import files_check  # noqa: E402

TITLE = "立方体の展開図"
# Wine takes a while to start in a new prefix, more so with other cases
# starting beside it.
START_WAIT = 60.0
# Without wine's diagnostics, its offers to install its .NET and HTML
# engines, and its menu builder, which would write menu entries and file
# types for what the prefix holds into the user's home.
WINE_ENV = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml,winemenubuilder.exe="}


def wine_binary():
    for name in ("/usr/lib/wine/wine64", shutil.which("wine64"), shutil.which("wine")):
        if name and os.access(name, os.X_OK):
            return name
    raise Failure("no wine found")


def wineserver_binary():
    for name in ("/usr/lib/wine/wineserver64", "/usr/lib/wine/wineserver",
                 shutil.which("wineserver")):
        if name and os.access(name, os.X_OK):
            return name
    raise Failure("no wineserver found")


def make_template(prefix):
    """A fresh wine prefix, its server stopped, for the cases to copy."""
    prefix = pathlib.Path(prefix).resolve()  # wine wants an absolute path
    if prefix.exists():
        shutil.rmtree(prefix)
    env = dict(os.environ, WINEPREFIX=str(prefix), **WINE_ENV)
    env.pop("DISPLAY", None)
    subprocess.run([wine_binary(), "wineboot", "--init"], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run([wineserver_binary(), "--wait"], env=env, check=True)
    if not (prefix / "system.reg").is_file():
        raise Failure("wineboot made no prefix at %s" % prefix)
    remove_server_directory(prefix)


def remove_server_directory(prefix):
    """Wine keeps its server's socket in a directory of its own under /tmp,
    named in the prefix's file `wineserver`, one server directory in it for
    each prefix by device and inode: a copy of the prefix must not share it
    (a new copy may take the inode of one whose server is still going
    away), and once the server has ended it is litter."""
    record = pathlib.Path(prefix) / "wineserver"
    if not record.is_file():
        return
    name = record.read_text().strip()
    record.unlink()
    if name.startswith("wine-") and "/" not in name:
        for tmp in {pathlib.Path("/tmp"), pathlib.Path(tempfile.gettempdir())}:
            shutil.rmtree(tmp / name, ignore_errors=True)


def clone_prefix(template, into):
    """A copy of the template that costs almost nothing: every file a hard
    link, but the registry files, which wine rewrites, real copies."""
    subprocess.run(["cp", "-al", str(template), str(into)], check=True)
    (pathlib.Path(into) / "wineserver").unlink(missing_ok=True)
    for reg in pathlib.Path(template).glob("*.reg"):
        copy = pathlib.Path(into) / reg.name
        copy.unlink()
        shutil.copy2(reg, copy)


class WineSession(e2e.Session):
    """Xvfb and openbox with cubenet.exe in it under wine."""

    def __init__(self, t, screen="1024x768", asan_options="", wm=True, env=None, command=None,
                 launch=True, args=(), whole_scale=False):
        """Starts `command` under wine (cubenet.exe with `args` by default,
        and --whole-scale when `whole_scale`) and finds its window; with
        `launch` false, only the desktop and the prefix, for the case to
        launch() a program later."""
        self.t, self.ref = t, t.ref
        self.whole_scale = whole_scale
        self.focus = e2e.Focus(t.ref)
        self.order, self.steps = [], []
        self.explorer = "--explore" in args
        self.folding = "--fold" in args
        self.last = None
        self.app = self.wm = self.xvfb = None
        self.env = None
        def start_once():
            # Beside the template: hard links stay within one file system.
            self.tmp = tempfile.TemporaryDirectory(prefix="case-", dir=t.template.parent)
            self.prefix = pathlib.Path(self.tmp.name) / "prefix"
            clone_prefix(t.template, self.prefix)
            self._start_desktop(screen)
            self.env.update(env or {})
            if launch:
                self.launch(command or [t.exe, *args] + (["--whole-scale"] if whole_scale else []))

        self.start_with_retries(start_once, "cubenet.exe")

    def launch(self, command):
        """Runs `command` under wine and finds the window it shows."""
        self.stderr = tempfile.TemporaryFile()
        self.app = subprocess.Popen([wine_binary(), *command], env=self.env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=self.stderr)
        self.window = self._find_window()
        self.problem_began = time.monotonic()

    def _start_desktop(self, screen):
        """Xvfb with openbox managing its windows. With many X servers
        starting and stopping at once, a new one now and then refuses a
        client's first connection; openbox is then started again."""
        self.xvfb_log = tempfile.TemporaryFile()
        self.xvfb, self.display = e2e.start_xvfb(screen, self.xvfb_log)
        self.env = {k: v for k, v in os.environ.items() if k != "WAYLAND_DISPLAY"}
        self.env.update(WINE_ENV, DISPLAY=self.display, WINEPREFIX=str(self.prefix))
        deadline = time.monotonic() + e2e.WAIT
        while not self.display_answers():
            if time.monotonic() > deadline:
                raise e2e.DisplayLost("Xvfb on %s does not answer" % self.display)
            time.sleep(0.05)
        self.wm_log = tempfile.TemporaryFile()
        while True:
            if self.wm is None or self.wm.poll() is not None:
                self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                           stdout=subprocess.DEVNULL, stderr=self.wm_log)
            if self.run("wmctrl", "-m", stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL).returncode == 0:
                return
            if time.monotonic() > deadline:
                self.wm_log.seek(0)
                raise e2e.DisplayLost("openbox did not start on %s: %s" % (
                    self.display, self.wm_log.read().decode(errors="replace").strip()[-300:]))
            time.sleep(0.05)

    def _stop_desktop(self):
        if self.wm is not None:
            e2e.stop(self.wm)
            self.wm = None
        if self.xvfb is not None:
            e2e.stop(self.xvfb)
            self.xvfb = None

    def _find_window(self):
        # Wine runs the program in the process it was started as, but the
        # window is found by its title: it is the only one on this server.
        # The explorer's and the fold mode's add their own name to it.
        deadline = time.monotonic() + START_WAIT
        while time.monotonic() < deadline:
            if self.app.poll() is not None:
                raise e2e.DisplayLost("cubenet.exe exited with %d at start on %s: %s" % (
                    self.app.returncode, self.display, self.error_output().strip()))
            found = self.run("xdotool", "search", "--name", "^%s( — .+)?$" % TITLE,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.split()
            window = e2e.first_viewable(self.run, found)
            if window is not None:
                return window
            time.sleep(0.1)
        raise Failure("no window of cubenet.exe appeared in %g s" % START_WAIT)

    def close(self):
        if self.app is not None and self.app.poll() is None:
            self.app.kill()
            self.app.wait()
        if self.env is not None and self.prefix.exists():
            for how in ("--kill", "--wait"):
                try:
                    subprocess.run([wineserver_binary(), how], env=self.env, timeout=e2e.WAIT,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                except subprocess.TimeoutExpired:
                    pass
            remove_server_directory(self.prefix)
        self.app = self.env = None
        self._stop_desktop()
        self.tmp.cleanup()

    def grab(self):
        """As the X11 suite grabs, but a dump taken while wine makes its X
        window over (it does when the frame comes or goes, as with F11) is
        taken again, for up to a second."""
        deadline = time.monotonic() + 1.0
        while True:
            try:
                return super().grab()
            except Failure:
                if self.app.poll() is not None or time.monotonic() > deadline:
                    raise
                time.sleep(0.05)

    def close_window(self):
        """As the close button does: the window manager asks the window to
        close (WM_DELETE_WINDOW), and the program decides."""
        run = self.run("wmctrl", "-i", "-c", "0x%x" % self.window, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE)
        if run.returncode != 0:
            raise Failure("wmctrl -c failed: " + run.stderr.decode(errors="replace"))


class WineTests(e2e.Tests):
    def __init__(self, args):
        args.binary = args.exe
        args.clicks = 0
        args.project_version = args.project_version or ""
        super().__init__(args)
        self.exe = args.exe
        self.error_box = args.error_box
        self.send_touch = args.send_touch
        self.msi, self.msi_later = args.msi, args.msi_later
        self.msi_rebuilt, self.msi_rebuilt_files = args.msi_rebuilt, args.msi_rebuilt_files
        self.template = pathlib.Path(args.template).resolve()

    def session(self, screen="1024x768", asan_options="", wm=True, env=None, command=None,
                launch=True, args=(), whole_scale=False):
        # Always under a window manager.
        return WineSession(self, screen, asan_options, env=env, command=command, launch=launch,
                           args=args, whole_scale=whole_scale)


def buttons_and_drags(t):
    """Only the left button counts, and a click counts where the button is
    let go: a drag from one marker to another cuts the second, and a drag
    out of the window, let go outside it, cuts nothing."""
    with t.session() as s:
        s.start()
        place = s.last.place

        def at(edge):
            return ["mousemove", "--window", s.window, *place.window_at(t.ref.markers[edge])]

        s.xdotool(*at(1), "click", "3", *at(2), "click", "2")
        s.expect("no cut by the right and the middle button")
        s.xdotool(*at(1), "mousedown", "1", *at(3), "sleep", "0.1", "mouseup", "1")
        s.steps.append("click:%d,%d" % t.ref.markers[3])
        s.expect("edge 3 cut by a drag from edge 1 let go on it")
        # Out of the window to the screen's corner (the window is centred on
        # a larger screen) and let go there: the window holds the pointer
        # while the button is down and sees the release off the picture.
        s.xdotool(*at(4), "mousedown", "1", "mousemove", "0", "0", "sleep", "0.1", "mouseup", "1")
        s.expect("nothing cut by a drag let go outside the window")
        s.click_marker(5)
        s.expect("edge 5 cut by a click after it")


e2e.CASES["buttons_and_drags"] = buttons_and_drags


def keep_moving(display, window, spots, stop, moves):
    """Moves `window` from spot to spot of `spots` in turn, about once a
    millisecond, until `stop` is set; ends at the first spot. Appends the
    count of moves to `moves`."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XMoveWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise Failure("cannot open display %s" % display)
    n = 0
    while not stop.is_set():
        n += 1
        x11.XMoveWindow(dpy, window, *spots[n % len(spots)])
        x11.XSync(dpy, 0)
        time.sleep(0.001)
    x11.XMoveWindow(dpy, window, *spots[0])
    x11.XSync(dpy, 0)
    x11.XCloseDisplay(dpy)
    moves.append(n)


def drawn_while_uncovered(t):
    """Windows asks for a repaint of the part of the window that comes back
    into view (here from off the screen's edge); when it asks while the
    program draws the next problem, the drawing outside that part must show
    all the same. The request lands in the drawing only now and then, so
    the window keeps moving through ten problems."""
    with t.session() as s:
        n = s.start()

        def where():
            out = s.xdotool("getwindowgeometry", "--shell", s.window)
            v = dict(line.split("=", 1) for line in out.split())
            return int(v["X"]), int(v["Y"])

        home = where()
        # Three quarters of the window past the right edge of the screen.
        screen_w = int(s.xdotool("getdisplaygeometry").split()[0])
        spots = [home, (screen_w - 160, home[1])]
        for position in range(2, 12):
            s.click_cuts(t.ref.answers[n][position % 4])
            stop, moves = threading.Event(), []
            mover = threading.Thread(target=keep_moving,
                                     args=(s.display, s.window, spots, stop, moves))
            s.submit()
            mover.start()
            time.sleep(e2e.PAUSE + 1.0)
            stop.set()
            mover.join()
            if not moves:
                raise Failure("the window could not be moved")
            # Back where it was (the window manager places the frame there).
            deadline = time.monotonic() + e2e.WAIT
            while where()[0] + s.geometry()[0] > screen_w:
                if time.monotonic() > deadline:
                    raise Failure("the window did not come back into view")
                time.sleep(0.05)
            n = e2e.identify_nearest(t, s)
            s.expect("problem No.%d drawn while the window came back into view again and again"
                     % n)


e2e.CASES["drawn_while_uncovered"] = drawn_while_uncovered

def touch_signature(t):
    """A finger as Windows 7 reports it: mouse messages whose extra
    information carries the touch signature (sent by SendInput, which wine
    hands on to GetMessageExtraInfo). A finger's tap beside a marker, off its
    hit area, cuts that edge; a pen's tap there (the same signature without
    the finger's bit) is a click of the mouse's, off every hit area, and
    cuts nothing; a finger's tap far from every target, and one that moves
    off every target before it lifts, do nothing. After each the window is
    the reference's screen exactly: the loupe left nothing behind."""
    if not t.send_touch:
        raise Failure("touch_signature needs --send-touch")
    finger, pen = 0xFF515780, 0xFF515700
    with t.session() as s:
        s.start()
        place = s.last.place
        values = dict(line.split("=", 1) for line in s.xdotool(
            "getwindowgeometry", "--shell", s.window).split())
        left, top = int(values["X"]), int(values["Y"])

        def on_screen(point):
            x, y = place.window_at(point)
            return [str(left + x), str(top + y)]

        def tap(extra, hold_ms, *points):
            wine_run(s, t.send_touch, "0x%X" % extra, str(hold_ms),
                     *[c for p in points for c in on_screen(p)])

        m3 = t.ref.markers[3]
        beside = (m3[0], m3[1] + 8)  # 3 pixels below its hit area
        far = (600, 380)
        tap(finger, 0, beside)
        s.steps.append("click:%d,%d" % m3)
        s.expect("edge 3 cut by a finger's tap beside its marker")
        tap(pen, 0, beside)
        s.steps.append("click:%d,%d" % beside)
        s.expect("nothing cut by a pen's tap there")
        tap(finger, 0, far)
        s.expect("nothing by a finger's tap far from every target")
        m5 = t.ref.markers[5]
        tap(finger, 300, m5, (m5[0] + 40, m5[1] + 60), far)
        s.expect("nothing by a finger moved off every target before it lifts")
        tap(finger, 0, m5)
        s.steps.append("click:%d,%d" % m5)
        s.expect("edge 5 cut by a finger's tap on its marker")


e2e.CASES["touch_signature"] = touch_signature


def windows_path(path):
    """A path of this machine as a Windows program under wine names it."""
    return "Z:" + str(pathlib.Path(path).resolve()).replace("/", "\\")


class BoxReader:
    """The helper (error_box.cpp), which starts cubenet.exe with its window
    refused by a hook and reads the box that it shows, and what it said."""

    def __init__(self, t, tmp):
        if not t.error_box:
            raise Failure("the boxes need --error-box")
        self.t, self.out = t, pathlib.Path(tmp) / "box.txt"

    def command(self, *args):
        self.out.unlink(missing_ok=True)
        return [self.t.error_box, windows_path(self.t.exe), windows_path(self.out), *args]

    def said(self):
        lines = self.out.read_text(encoding="utf-8").splitlines() if self.out.exists() else []
        return [tuple(line.split("=", 1)) for line in lines if "=" in line]

    def wait_for(self, key):
        deadline = time.monotonic() + START_WAIT
        while not any(k == key for k, _ in self.said()):
            if time.monotonic() > deadline:
                raise Failure("the helper never said %s: %s" % (key, self.said()))
            time.sleep(0.1)

    def box(self, s, lines, status):
        """Waits for the box; its text must begin with `lines`, its title be
        the program's, its button OK; closed as by its close button, the
        program must end with `status`. Returns what the helper said."""
        self.wait_for("shown")
        box = self.said()
        texts = [v for k, v in box if k == "text"]
        if len(texts) != 1 or texts[0].split("\\n")[:len(lines)] != lines:
            raise Failure("the box says %s, not %s" % (texts, " / ".join(lines)))
        if dict(box).get("title") != TITLE or dict(box).get("button") != "OK":
            raise Failure("the box is %s" % box)
        s.close_window()
        self.wait_for("exit")
        if dict(self.said())["exit"] != str(status):
            raise Failure("the program ended with %s after the box %s, not %d" % (
                dict(self.said())["exit"], lines[0], status))
        return box


def error_box(t):
    """When Windows refuses the program its window, the program says so in a
    box, in Japanese and then in English, with the controls of Common
    Controls 6 that its manifest asks for; closed, the program ends with
    status 1. The helper refuses the window by a hook and reads the box; the
    box is closed as by its close button."""
    with tempfile.TemporaryDirectory() as tmp:
        reader = BoxReader(t, tmp)
        with t.session(command=reader.command()) as s:
            box = reader.box(s, ["ウィンドウを開けません。", "Cannot open the window."], 1)
            controls = [v for k, v in box if k == "comctl32"]
            if len(controls) != 1 or "common-controls_6595b64144ccf1df_6." not in controls[0]:
                raise Failure("the box's controls are not those of Common Controls 6: "
                              "comctl32.dll loaded from %s" % controls)


def command_line_box(t):
    """The command line answered where a Windows program started from
    Explorer or a shortcut has no console, in a box: a usage error in
    Japanese and English with the help after it, status 2; --help, the help,
    status 0. Each box fits the screen, one whose mistaken argument is
    30,000 characters long too (the box repeats it cut short)."""
    help_start = ["cubenet.exe [--explore | --fold] [--whole-scale]", "cubenet.exe --help | --version", ""]
    wrong = "コマンドラインの指定が正しくありません。"
    long_option = "--" + "x" * 30000
    with tempfile.TemporaryDirectory() as tmp:
        reader = BoxReader(t, tmp)
        with t.session(launch=False) as s:
            for args, lines, status in (
                    (["--explore", "--explorer"],
                     [wrong + "「--explorer」というオプションはありません。",
                      "The command line is wrong: unrecognized option '--explorer'.", "",
                      *help_start], 2),
                    ([long_option],
                     [wrong + "「%s…」というオプションはありません。" % long_option[:32],
                      "The command line is wrong: unrecognized option '%s…'." % long_option[:32],
                      "", *help_start], 2),
                    (["--help"], help_start, 0)):
                s.launch(reader.command(*args))
                box = dict(reader.box(s, lines, status))
                size = [int(n) for n in box["size"].split("x")]
                screen = [int(n) for n in box["screen"].split("x")]
                if size[0] > screen[0] or size[1] > screen[1]:
                    raise Failure("the box of %s is %s, larger than the screen, %s" % (
                        args[0][:40], box["size"], box["screen"]))
                print("the box of %s: %s on a screen of %s" % (
                    args[-1][:40], box["size"], box["screen"]))


e2e.CASES["error_box"] = error_box
e2e.CASES["command_line_box"] = command_line_box

def wine_run(s, *command):
    """Runs a command under wine in the session's prefix, to its end."""
    try:
        run = subprocess.run([wine_binary(), *command], env=s.env, timeout=START_WAIT,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT)
    except subprocess.TimeoutExpired:
        raise Failure("%s did not end in %g s" % (" ".join(command), START_WAIT)) from None
    if run.returncode != 0:
        raise Failure("%s ended with %d: %s" % (" ".join(command), run.returncode,
                                                run.stdout.decode(errors="replace").strip()))


def stop_wine(s):
    """Ends every program of the prefix and its server, which then saves the
    registry to the prefix's files."""
    for how in ("--kill", "--wait"):
        subprocess.run([wineserver_binary(), how], env=s.env, timeout=e2e.WAIT,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def registry_text(text):
    """A string value of wine's registry files, escapes decoded."""
    def one(m):
        e = m.group(1)
        if e.startswith("x"):
            return chr(int(e[1:], 16))
        return {"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(e, e)
    return re.sub(r"\\(x[0-9a-fA-F]{1,4}|.)", one, text)


def registry(prefix):
    """The prefix's registry as wine saves it: {(file, key): {name: value}},
    values as written (a string in its quotes)."""
    keys = {}
    for hive in ("system.reg", "user.reg"):
        text = (pathlib.Path(prefix) / hive).read_text(encoding="utf-8", errors="replace")
        key = None
        for line in text.replace("\\\n  ", "").split("\n"):
            if line.startswith("["):
                key = (hive, line[1:line.index("]")])
                keys[key] = {}
            elif key and line and not line.startswith("#"):
                m = re.match(r'(@|"(?:[^"\\]|\\.)*")=(.*)', line)
                if m:
                    keys[key][m.group(1)] = m.group(2)
    return keys


def tree(prefix):
    """Every file and folder of the prefix's drive, relative to it, folders
    ending in /."""
    drive = pathlib.Path(prefix) / "drive_c"
    return {str(p.relative_to(drive)) + ("/" if p.is_dir() and not p.is_symlink() else "")
            for p in drive.rglob("*")}


# What the installer service keeps for itself once used, and Windows always
# has: its folder and the keys under which it files what is installed.
INSTALLER_FOLDERS = {"windows/Installer/"}
INSTALLER_KEYS = ("Software\\\\Classes\\\\Installer\\\\",
                  "Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Installer\\\\")
# What wine writes anew whenever it starts in a prefix: the keys of the
# classes of display adapters and monitors, of its display driver, and of
# the network cards it finds.
WINE_OWN_KEYS = (
    "System\\\\CurrentControlSet\\\\Control\\\\Class\\\\{4D36E968-E325-11CE-BFC1-08002BE10318}",
    "System\\\\CurrentControlSet\\\\Control\\\\Class\\\\{4D36E96E-E325-11CE-BFC1-08002BE10318}",
    "Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\NetworkCards")


def left_behind(before, after):
    """What the prefix holds after that it did not before, and what is gone:
    files, folders, registry keys and values."""
    (files0, reg0), (files1, reg1) = before, after
    found = ["file or folder added: " + p for p in sorted(files1 - files0)
             if p not in INSTALLER_FOLDERS]
    found += ["file or folder removed: " + p for p in sorted(files0 - files1)]
    for key in sorted(set(reg0) | set(reg1)):
        if key[1].startswith(WINE_OWN_KEYS):
            continue
        old, new = reg0.get(key), reg1.get(key)
        if old is None:
            if new or not key[1].startswith(INSTALLER_KEYS):
                found.append("key added: %s %s %s" % (key[0], key[1], new))
        elif new is None:
            found.append("key removed: %s %s" % key)
        elif old != new:
            found.append("values changed in %s %s: %s" % (
                key[0], key[1], sorted(set(old.items()) ^ set(new.items()))))
    return found


UNINSTALL = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"


def uninstall_entries(s):
    """The entries of Apps & Features (Programs and Features) for cubenet,
    each as {value: text or number}, as regedit exports them while the
    prefix runs (UTF-16, strings in quotes, numbers as dword:, strings with
    variables in them as hex(2): of their UTF-16)."""
    export = pathlib.Path(s.tmp.name) / "uninstall.reg"
    export.unlink(missing_ok=True)
    wine_run(s, "regedit", "/E", windows_path(export), UNINSTALL)
    text = export.read_text(encoding="utf-16").replace("\\\n  ", "")
    entries, values = [], None
    for line in text.split("\n") + ["["]:
        if line.startswith("["):
            if values is not None and values.get("DisplayName") == TITLE:
                entries.append(values)
            values = {}
            continue
        m = re.fullmatch(r'"((?:[^"\\]|\\.)*)"=(?:"((?:[^"\\]|\\.)*)"|dword:([0-9a-f]{8})|'
                         r'hex\(2\):([0-9a-f,]*))', line)
        if m and values is not None:
            name, text_value, number, expand = m.groups()
            if number is not None:
                value = int(number, 16)
            elif expand is not None:
                value = bytes.fromhex(expand.replace(",", "")).decode("utf-16-le").rstrip("\0")
            else:
                value = re.sub(r"\\(.)", r"\1", text_value)
            values[re.sub(r"\\(.)", r"\1", name)] = value
    return entries


# The Start menu's shortcuts, by name, with the arguments each gives the
# program.
SHORTCUTS = {TITLE: "", "自由に切って開く": "--explore", "組み立てて調べる": "--fold"}


def start_menu_shortcuts(prefix, name=TITLE):
    """The shortcuts `name` in the Start menu's Programs, for all users or
    for one."""
    drive = pathlib.Path(prefix) / "drive_c"
    name = "Microsoft/Windows/Start Menu/Programs/%s.lnk" % name
    return sorted([p for p in [drive / "ProgramData" / name] if p.exists()] +
                  list(drive.glob("users/*/AppData/Roaming/" + name)))


def shortcut_target(path):
    """The local path that a shell link (.lnk) starts, its LinkInfo's base
    path, and the arguments it gives, from its string data."""
    data = pathlib.Path(path).read_bytes()
    if data[:4] != b"\x4c\0\0\0":
        raise Failure("%s is no shell link" % path)
    flags = int.from_bytes(data[0x14:0x18], "little")
    at = 0x4C
    if flags & 0x1:  # a list of item IDs first
        at += 2 + int.from_bytes(data[at:at + 2], "little")
    if not flags & 0x2:
        raise Failure("%s has no link information" % path)
    base = at + int.from_bytes(data[at + 16:at + 20], "little")
    target = data[base:data.index(b"\0", base)].decode("mbcs" if os.name == "nt" else "latin-1")
    # After the link information, the strings that the flags say are
    # there, in this order: name, relative path, working folder, arguments,
    # each a count of characters and the characters (UTF-16 when the link
    # is Unicode; wine counts the string's closing NUL too).
    at += int.from_bytes(data[at:at + 4], "little")
    unicode = flags & 0x80
    arguments = ""
    for bit in (0x4, 0x8, 0x10, 0x20):
        if not flags & bit:
            continue
        count = int.from_bytes(data[at:at + 2], "little") * (2 if unicode else 1)
        text = data[at + 2:at + 2 + count].decode("utf-16-le" if unicode else "latin-1")
        at += 2 + count
        if bit == 0x20:
            arguments = text.rstrip("\0")
    return target, arguments


INSTALLED = "C:\\Program Files\\cubenet\\"


def installed(s, package, version, what="installed"):
    """Checks what the package `package` of `version` has installed: the
    zip's files in Program Files, each shortcut of SHORTCUTS once in the
    Start menu, and one entry in Apps & Features, named 立方体の展開図, with
    the publisher, the version, the command that removes it, the folder it
    went into, the program's icon and the files' size in kilobytes, and no
    help or about link (there is no home page to point to). Returns the
    shortcuts by name."""
    folder = s.prefix / "drive_c" / "Program Files" / "cubenet"
    files = sorted(p.name for p in folder.iterdir()) if folder.is_dir() else []
    if files != sorted(files_check.FILES):
        raise Failure("%s put %s into %s, not %s" % (package, files, folder,
                                                    sorted(files_check.FILES)))
    shortcuts = {}
    for name in SHORTCUTS:
        found = start_menu_shortcuts(s.prefix, name)
        if len(found) != 1:
            raise Failure("%d shortcuts %s.lnk in the Start menu after %s: %s" % (
                len(found), name, package, found))
        shortcuts[name] = found[0]
    entries = uninstall_entries(s)
    size_kb = -(-sum((folder / f).stat().st_size for f in files) // 1024)
    want = {"Publisher": "The cubenet developers", "DisplayVersion": version,
            "WindowsInstaller": 1, "NoModify": 1, "InstallLocation": INSTALLED,
            "DisplayIcon": INSTALLED + "cubenet.exe,0", "EstimatedSize": size_kb}
    if len(entries) != 1 or any(entries[0].get(k) != v for k, v in want.items()) or \
            not entries[0].get("UninstallString", "").lower().startswith("msiexec.exe /x") or \
            any(entries[0].get(k) for k in ("HelpLink", "URLInfoAbout", "URLUpdateInfo")):
        raise Failure("after %s, the entries %s in Apps & Features are %s, not one with %s" % (
            package, TITLE, entries, want))
    print("%s %s: %s, the shortcuts %s, in Apps & Features %s" % (
        what, pathlib.Path(package).name, ", ".join(files),
        ", ".join(str(p.relative_to(s.prefix / "drive_c")) for p in shortcuts.values()),
        ", ".join("%s %s" % (k, entries[0][k]) for k in want)))
    return shortcuts


def removed_leaving_nothing(s, package, before):
    """Removes `package` silently and checks that the prefix is as it was
    `before`, once its server has saved the registry."""
    wine_run(s, "msiexec", "/x", windows_path(package), "/qn")
    stop_wine(s)
    found = left_behind(before, (tree(s.prefix), registry(s.prefix)))
    if found:
        raise Failure("the removal left the prefix otherwise than it was:\n  " +
                      "\n  ".join(found))


def msi_install(t):
    """The Windows Installer package as a school deploys it: a silent
    install for the machine puts the zip's files into Program Files, a
    shortcut into the Start menu and an entry into Apps & Features (with the
    details that installed() checks), all named 立方体の展開図, a second
    shortcut, 自由に切って開く, and a third, 組み立てて調べる; the program
    started by the first shortcut shows the first problem, by the second the
    explorer, by the third the fold mode; the package of a
    later version takes the place of this one, and this one does not go
    over the later; and a silent removal leaves nothing behind: no file,
    shortcut, registry key or value that was not in the prefix before (but
    the folder and the empty keys that the installer service keeps for
    itself, as Windows always has). The prefix's server runs from the first
    step to the last, as a machine does."""
    if not t.msi or not t.msi_later:
        raise Failure("msi_install needs --msi and --msi-later")
    later_version = re.search(r"cubenet-([0-9.]+)-", pathlib.Path(t.msi_later).name).group(1)
    # Wine reads its command line in the locale's character set.
    with t.session(launch=False, env={"LC_ALL": "C.UTF-8"}) as s:
        before = tree(s.prefix), registry(s.prefix)
        wine_run(s, "msiexec", "/i", windows_path(t.msi), "/qn")
        shortcuts = installed(s, t.msi, t.version)
        # What each shortcut starts. (Wine's `start` of a shortcut returns
        # before the program ends, so the program is started as the shortcut
        # names it.)
        for name, arguments in SHORTCUTS.items():
            target, given = shortcut_target(shortcuts[name])
            if (target, given) != ("C:\\Program Files\\cubenet\\cubenet.exe", arguments):
                raise Failure("the shortcut %s starts %s with the arguments %r" % (
                    name, target, given))
            # Now and then, with many X servers starting and stopping at
            # once, a server refuses a client's first connection (as
            # start_with_retries knows): the program is started again.
            for attempt in range(1, 4):
                try:
                    s.launch([target, *given.split()])
                    break
                except e2e.DisplayLost as e:
                    if attempt == 3:
                        raise Failure(str(e)) from None
                    print("the installed program did not start, trying again: %s" % e)
            s.order, s.steps = [], []
            s.explorer, s.folding = given == "--explore", given == "--fold"
            if s.explorer or s.folding:
                s.expect("the %s, from the shortcut %s" % (
                    "explorer" if s.explorer else "fold mode", name))
            else:
                s.start()
            s.close_window()
            s.wait_exit("closing the installed program")

        wine_run(s, "msiexec", "/i", windows_path(t.msi_later), "/qn")
        installed(s, t.msi_later, later_version)
        # The earlier package does not go over the later one.
        try:
            wine_run(s, "msiexec", "/i", windows_path(t.msi), "/qn")
        except Failure:
            pass
        else:
            raise Failure("the package of %s went over the one of %s" % (t.version, later_version))
        installed(s, t.msi, later_version, "refused")

        removed_leaving_nothing(s, t.msi_later, before)


e2e.CASES["msi_install"] = msi_install


def msi_same_version(t):
    """A package of the same version built again from other files (as
    signing the .exe and building the package again makes one) takes the
    place of the first: installed over it, Apps & Features holds one entry,
    the Start menu one of each shortcut, and the folder the second package's
    files, byte for byte; its silent removal then leaves nothing behind."""
    if not t.msi or not t.msi_rebuilt or not t.msi_rebuilt_files:
        raise Failure("msi_same_version needs --msi, --msi-rebuilt and --msi-rebuilt-files")
    with t.session(launch=False, env={"LC_ALL": "C.UTF-8"}) as s:
        before = tree(s.prefix), registry(s.prefix)
        wine_run(s, "msiexec", "/i", windows_path(t.msi), "/qn")
        installed(s, t.msi, t.version)
        wine_run(s, "msiexec", "/i", windows_path(t.msi_rebuilt), "/qn")
        installed(s, t.msi_rebuilt, t.version, "then")
        folder = s.prefix / "drive_c" / "Program Files" / "cubenet"
        rebuilt = pathlib.Path(t.msi_rebuilt_files)
        differ = [f for f in files_check.FILES
                  if (folder / f).read_bytes() != (rebuilt / f).read_bytes()]
        if differ:
            raise Failure("after %s, these files are not its own: %s" % (t.msi_rebuilt, differ))
        removed_leaving_nothing(s, t.msi_rebuilt, before)


e2e.CASES["msi_same_version"] = msi_same_version

CASES = ["first_problem", "toggle_and_back", "wrong_answer", "right_answer", "whole_game",
         "end_mid_problem", "close_while_waiting", "close_in_message_pause",
         "close_in_rings_pause", "scale_1", "scale_2", "scale_3", "resized_window",
         "keyboard_right_answer",
         "keyboard_wrong_answer", "keyboard_end", "outline_scale_1", "outline_scale_2",
         "full_screen", "full_screen_whole_scale", "resized_window_whole_scale",
         "maximised_1366x768", "buttons_and_drags", "drawn_while_uncovered", "error_box",
         "command_line_box", "explore_answer", "explore_close_mid_fold", "msi_install",
         "msi_same_version",
         "touch_signature", "fold_net_and_meeting", "fold_all_eleven"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe")
    parser.add_argument("--reference")
    parser.add_argument("--template", required=True)
    parser.add_argument("--make-template", action="store_true")
    parser.add_argument("--artifacts", default="build/wine-e2e-artifacts")
    parser.add_argument("--error-box", help="the helper of the error_box case")
    parser.add_argument("--send-touch", help="the helper of the touch_signature case")
    parser.add_argument("--msi", help="the Windows Installer package, for msi_install")
    parser.add_argument("--msi-later", help="a package of a later version, for msi_install")
    parser.add_argument("--msi-rebuilt", help="a package of the same version built again from "
                        "other files, for msi_same_version")
    parser.add_argument("--msi-rebuilt-files", help="the folder of the files it was built from")
    parser.add_argument("--project-version", help="the version of the package, for the msi cases")
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("cases", nargs="*", metavar="CASE", help="all, or of: " + " ".join(CASES))
    args = parser.parse_args()
    if args.make_template:
        make_template(args.template)
        return 0
    if not args.exe or not args.reference or not args.cases:
        parser.error("--exe, --reference and a case are needed")
    unknown = sorted(set(args.cases) - set(CASES + ["all"]))
    if unknown:
        parser.error("no such case: " + " ".join(unknown))
    return e2e.run_cases(WineTests(args), CASES if "all" in args.cases else args.cases)


if __name__ == "__main__":
    sys.exit(main())
