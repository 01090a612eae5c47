"""The X server of an end-to-end case and the tools that talk to it: Xvfb
on a display of its own, xdotool and the others with a deadline, client
messages as a window manager sends them, and openbox."""

import ctypes
import os
import pathlib
import select
import shlex
import subprocess
import tempfile
import time

LSAN_SUPPRESSIONS = pathlib.Path(__file__).resolve().parent / "lsan.supp"
WAIT = 10.0  # seconds to wait for a screen, a window or an exit


class Failure(Exception):
    pass


class DisplayLost(Exception):
    """The program could not start on this X server."""


# How long a tool (xdotool, xwd, xwininfo, xprop) may take: it answers at
# once from a live X server, so one that takes this long is stuck, on a
# server that stopped answering or waiting for a window manager that does
# not.
TOOL_WAIT = 2 * WAIT


def run_tool(args, env=None, timeout=TOOL_WAIT, stalled=None, **kwargs):
    """subprocess.run with a deadline: a call that does not return in time
    is a Failure that names it, never a case that hangs. `stalled`, if
    given, says what else was found then (see Session.stalled)."""
    args = [str(a) for a in args]
    try:
        return subprocess.run(args, env=env, timeout=timeout, **kwargs)
    except subprocess.TimeoutExpired:
        said = "%s did not return within %g s" % (shlex.join(args), timeout)
        raise Failure(said + (stalled(said) if stalled else "")) from None


def x_server_answers(env):
    """Whether the X server of `env` answers a request within a few
    seconds."""
    try:
        return subprocess.run(["xdotool", "getdisplaygeometry"], env=env, timeout=5,
                              stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0
    except subprocess.TimeoutExpired:
        return False


def stop(process, how="terminate"):
    """Ends a helper process (Xvfb, openbox, weston): asked first, killed if
    it has not ended within WAIT. An Xvfb that did not end by itself (one
    killed) leaves its socket and lock: removed."""
    if process.poll() is None:
        getattr(process, how)()
    try:
        process.wait(WAIT)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    if getattr(process, "x_display", None) is not None:
        remove_server_files(process)


def server_files(number):
    """The socket and the lock of the X server of display `number`."""
    return (pathlib.Path("/tmp/.X11-unix/X%d" % number), pathlib.Path("/tmp/.X%d-lock" % number))


def file_identity(path):
    """What tells a file from another made later at the same path: its
    inode and change time, as "INODE SECONDS.NANOSECONDS"; None where there
    is no file."""
    try:
        st = os.lstat(path)
    except OSError:
        return None
    return "%d %d.%09d" % ((st.st_ino,) + divmod(st.st_ctime_ns, 10**9))


def left_files(number, pid, socket_identity):
    """The files of display `number` that the X server `pid`, which made
    its socket with `socket_identity`, has left there: its socket, as long
    as it is the same file, and its lock (where the server keeps one), as
    long as it names it. A newer server on the same display number keeps
    its own."""
    socket, lock = server_files(number)
    found = []
    if socket_identity is not None and file_identity(socket) == socket_identity:
        found.append(socket)
    try:
        if int(lock.read_text().strip()) == pid:
            found.append(lock)
    except (OSError, ValueError):
        pass
    return found


def remove_server_files(xvfb):
    """Removes what an Xvfb that has ended leaves of its own (one killed
    leaves its socket, and its lock where it keeps one); see left_files."""
    for path in left_files(xvfb.x_display, xvfb.pid, xvfb.x_socket):
        try:
            path.unlink()
        except FileNotFoundError:
            pass


def process_start_time(pid):
    """When process `pid` started, in clock ticks since boot; None where
    there is no such process."""
    try:
        stat = pathlib.Path("/proc/%d/stat" % pid).read_text()
    except OSError:
        return None
    return int(stat.rsplit(")", 1)[1].split()[19])


def record_x_server(xvfb):
    """Adds an Xvfb to the record that CUBENET_X_RECORD names, if it names
    one (tests/e2e/left_behind.py reads it): its display number, process id,
    start time and its socket's identity (file_identity)."""
    record = os.environ.get("CUBENET_X_RECORD")
    if record:
        with open(record, "a") as f:
            f.write("%d %d %d %s\n" % (xvfb.x_display, xvfb.pid, process_start_time(xvfb.pid),
                                        xvfb.x_socket or "-"))


def with_lsan_suppressions(env):
    """Under the sanitizers (no effect otherwise): leaks of the system
    libraries behind SDL are not the program's. Every environment that the
    program runs in takes this."""
    env["LSAN_OPTIONS"] = ":".join(filter(None, (
        os.environ.get("LSAN_OPTIONS"), "suppressions=" + str(LSAN_SUPPRESSIONS),
        "print_suppressions=0")))
    return env


def start_xvfb(screen, log):
    """Xvfb on a free display number, which it picks and reports itself."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-screen", "0", screen + "x24", "-nolisten", "tcp"],
        pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=log)
    os.close(write)
    number = b""
    deadline = time.monotonic() + 2 * WAIT
    with os.fdopen(read, "rb", buffering=0) as f:
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            chunk = f.read(1) if left > 0 and select.select([f], [], [], left)[0] else None
            if not chunk:
                xvfb.kill()
                xvfb.wait()
                raise Failure("Xvfb did not start" if chunk is not None else
                              "Xvfb did not report its display within %g s" % (2 * WAIT))
            number += chunk
    xvfb.x_display = int(number)
    # Its socket is there once it reports the display.
    xvfb.x_socket = file_identity(server_files(xvfb.x_display)[0])
    record_x_server(xvfb)
    return xvfb, ":%d" % xvfb.x_display


class ClientMessage(ctypes.Structure):
    """Xlib's XClientMessageEvent."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class ClientEvent(ctypes.Union):
    """Xlib's XEvent, as far as a client message goes."""
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


def send_client_message(display, window, message_type, data, to_root=False):
    """Sends a ClientMessage of `message_type` about `window`, with up to
    five longs of data (names are interned as atoms): to the window itself,
    as a window manager does, or to the root window, where the window
    manager takes it."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise Failure("cannot open display %s" % display)
    event = ClientEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(dpy, message_type.encode(), 0)
    event.xclient.format = 32
    for i, value in enumerate(data):
        event.xclient.data[i] = (x11.XInternAtom(dpy, value.encode(), 0)
                                 if isinstance(value, str) else value)
    if to_root:
        target = x11.XDefaultRootWindow(dpy)
        mask = (1 << 19) | (1 << 20)  # SubstructureNotifyMask | SubstructureRedirectMask
    else:
        target, mask = window, 0
    if not x11.XSendEvent(dpy, target, 0, mask, ctypes.byref(event)):
        raise Failure("XSendEvent failed")
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


def send_close(display, window):
    """What a window manager sends when the user closes the window: a
    WM_DELETE_WINDOW client message."""
    send_client_message(display, window, "WM_PROTOCOLS", ["WM_DELETE_WINDOW"])


def first_viewable(run, ids):
    """The first of the window ids (as xdotool prints them) that the server
    shows, or None; run(*args, **kwargs) runs a tool on the display."""
    for wid in ids:
        state = run("xwininfo", "-id", wid.decode(), stdout=subprocess.PIPE,
                    stderr=subprocess.DEVNULL)
        if b"IsViewable" in state.stdout:
            return int(wid)
    return None


def window_manager_answers(display):
    """Whether the window manager has got past its start and answers: asked
    for the frame of a window of the test's own (_NET_REQUEST_FRAME_EXTENTS),
    it sets _NET_FRAME_EXTENTS within half a second. While it starts, openbox
    drops requests that come in, a map request among them."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XCreateSimpleWindow.restype = ctypes.c_ulong
    x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
        [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
        ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    for name in ("XFlush", "XCloseDisplay"):
        getattr(x11, name).argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]

    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        return False
    try:
        root = x11.XDefaultRootWindow(dpy)
        window = x11.XCreateSimpleWindow(dpy, root, 0, 0, 10, 10, 0, 0, 0)
        event = ClientEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(dpy, b"_NET_REQUEST_FRAME_EXTENTS", 0)
        event.xclient.format = 32
        x11.XSendEvent(dpy, root, 0, 0x180000, ctypes.byref(event))  # Substructure*Mask
        x11.XFlush(dpy)
        extents = x11.XInternAtom(dpy, b"_NET_FRAME_EXTENTS", 0)
        deadline = time.monotonic() + 0.5
        while time.monotonic() < deadline:
            kind, fmt = ctypes.c_ulong(), ctypes.c_int()
            count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
            x11.XGetWindowProperty(dpy, window, extents, 0, 4, 0, 0, ctypes.byref(kind),
                                   ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after),
                                   ctypes.byref(data))
            if data.value:
                x11.XFree(data)
            if count.value == 4:
                return True
            time.sleep(0.01)
        return False
    finally:
        x11.XCloseDisplay(dpy)


def start_window_manager(env):
    """openbox on the display, once it has taken over the root window. One
    that exits at start, as openbox now and then does while many X servers
    start, is started again."""
    why = ""
    for _ in range(3):
        log = tempfile.TemporaryFile()
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=log)
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline and wm.poll() is None:
            props = run_tool(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
            if b"window id" in props and window_manager_answers(env["DISPLAY"]):
                return wm
            time.sleep(0.05)
        stop(wm, "kill")
        log.seek(0)
        why = log.read().decode(errors="replace").strip()[-500:]
        print("openbox did not start: %s" % why)
    raise Failure("openbox did not start: %s" % why)
