"""The window's size and scale, and the window managers: clicks at whole
scales, a resized window, the first window's frame under openbox, full
screen and maximised."""

import subprocess
import time

from e2e_pictures import HEIGHT, WIDTH
from e2e_x11 import WAIT, Failure, send_client_message


def clicks_at_scale(t, screen, scale):
    with t.session(screen) as s:
        size = s.geometry()
        if size != (WIDTH * scale, HEIGHT * scale):
            raise Failure("on a %s screen the window is %dx%d, not scale %d" % (
                screen, size[0], size[1], scale))
        s.start()
        last = scale - 1
        # Every marker, each at another pixel of its scaled block.
        for edge in range(1, 13):
            s.click_marker(edge, (edge % scale, (edge * 7) % scale))
        s.expect("every edge cut at scale %d" % scale)
        # The hit areas are open: the last window pixel of the surface pixel
        # on their left border misses, the first one past it hits.
        for edge in range(1, 13):
            x, y = t.ref.markers[edge]
            s.click((x - 5, y), (last, last))
            s.click((x - 4, y - 4), (0, 0))
        s.expect("every edge joined again by clicks on the borders of the hit areas")
        for edge in (1, 2, 3):
            x, y = t.ref.markers[edge]
            s.click((x + 4, y + 4), (last, last))
            s.click((x, y + 5), (0, 0))
        s.expect("three edges cut by clicks on the far corners of their areas")


def resized_window(t, whole_scale=False):
    with t.session("2000x1300", whole_scale=whole_scale) as s:
        s.start()
        for edge, (w, h) in ((5, (1500, 900)), (9, (700, 450)), (11, (1300, 1250))):
            s.resize(w, h)
            s.last = None
            s.expect("the window resized to %dx%d" % (w, h))
            s.click_marker(edge)
            s.expect("edge %d cut in the %dx%d window" % (edge, w, h))


def frame_fits(t, screen, scale):
    """Under a real window manager the first window, frame included, lies
    on the screen, at the largest whole scale that lets it, and shows the
    first problem at that scale."""
    with t.session(screen, wm=True) as s:
        info = s.run("xwininfo", "-id", s.window, stdout=subprocess.PIPE,
                     check=True).stdout.decode()
        values = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
        w, h = int(values["Width"]), int(values["Height"])
        extents = None
        deadline = time.monotonic() + WAIT
        while extents is None and time.monotonic() < deadline:
            out = s.run("xprop", "-id", s.window, "_NET_FRAME_EXTENTS",
                        stdout=subprocess.PIPE).stdout.decode()
            if "=" in out:
                extents = [int(v) for v in out.split("=")[1].split(",")]
            else:
                time.sleep(0.05)
        if extents is None:
            raise Failure("openbox set no _NET_FRAME_EXTENTS on the window")
        left, right, top, bottom = extents
        sw, sh = map(int, screen.split("x"))
        frame = (x - left, y - top, x + w + right, y + h + bottom)
        if frame[0] < 0 or frame[1] < 0 or frame[2] > sw or frame[3] > sh:
            raise Failure("on a %s screen the frame spans (%d,%d)-(%d,%d): not all on the "
                          "screen" % ((screen,) + frame))
        # Centred, as it is only when the program knew the frame's own size.
        if abs(frame[0] - (sw - frame[2])) > 1 or abs(frame[1] - (sh - frame[3])) > 1:
            raise Failure("on a %s screen the frame spans (%d,%d)-(%d,%d): not centred" % (
                (screen,) + frame))
        if (w, h) != (WIDTH * scale, HEIGHT * scale):
            raise Failure("on a %s screen the window is %dx%d, not scale %d" % (
                screen, w, h, scale))
        s.start()
        s.close_window()
        s.wait_exit("closing the window")
        if s.error_output():
            raise Failure("cubenet wrote on standard error: %r" % s.error_output())


# The picture in a 1400 x 900 full screen: as wide as the screen, 875 high
# (1400 x 5/8), or with --whole-scale at scale 2 from (60, 50).
FULL_PICTURE = {False: (0, 0, 12, 1400, 875), True: (2, 60, 50, 1280, 800)}


def full_placement(shot):
    p = shot.place
    return p.scale, p.ox, p.oy, p.pw, p.ph


def full_screen(t, whole_scale=False):
    """F11 under a window manager: the desktop's resolution, the picture
    centred on black as large as it fits (with --whole-scale, the largest
    whole scale), clicks and the outline in place; F11 again puts the
    window back as it was."""
    with t.session("1400x900", wm=True, whole_scale=whole_scale) as s:
        s.start()
        s.resize(700, 450)
        s.last = None
        s.expect("a window of 700x450")

        def where():
            out = s.xdotool("getwindowgeometry", "--shell", s.window)
            v = dict(line.split("=", 1) for line in out.split())
            return int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"])

        before = where()

        def wait_for(size, what):
            deadline = time.monotonic() + WAIT
            while s.geometry() != size:
                if time.monotonic() > deadline:
                    said = "%s: the window is %dx%d" % ((what,) + s.geometry())
                    raise Failure(said + s.stalled(said))
                time.sleep(0.05)
            s.last = None

        s.keys("F11")
        wait_for((1400, 900), "after F11")
        shot = s.expect("full screen")
        if full_placement(shot) != FULL_PICTURE[whole_scale]:
            raise Failure("full screen: the picture is %s, not %s" % (
                full_placement(shot), FULL_PICTURE[whole_scale]))
        s.click_marker(3)
        s.click_marker(11, (1, 1))
        s.expect("two edges cut by clicks in full screen")
        s.keys("Tab", "Tab", "space")
        s.expect("the outline on edge 5 in full screen, edge 5 cut")
        s.keys("F11")
        wait_for(before[2:], "after F11 again")
        s.expect("back in the window, the outline following")
        deadline = time.monotonic() + WAIT
        while where() != before:
            if time.monotonic() > deadline:
                raise Failure("the window is at %s, not back at %s" % (where(), before))
            time.sleep(0.05)
        s.click_marker(9)
        s.expect("a click in the window again")


def ask_window_state(display, window, action, *states):
    """What the desktop's own full-screen or maximize command sends: a
    _NET_WM_STATE client message to the root window for `window`, action 0
    remove, 1 add, 2 toggle, of the states named (_NET_WM_STATE_ left off)."""
    names = ["_NET_WM_STATE_" + name for name in states]
    # The source, last: 2, from a pager or the desktop, not the program.
    data = [action] + names + [0] * (2 - len(names)) + [2]
    send_client_message(display, window, "_NET_WM_STATE", data, to_root=True)


def window_place(s):
    """The window's place and size: x, y, width, height."""
    out = s.xdotool("getwindowgeometry", "--shell", s.window)
    v = dict(line.split("=", 1) for line in out.split())
    return int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"])


def wait_place(s, place, what):
    """Waits until the window is at `place` (x, y, w, h; None for any x, y)
    and settled there."""
    deadline = time.monotonic() + WAIT
    while True:
        now = window_place(s)
        if now[2:] == place[2:] and (place[0] is None or now[:2] == place[:2]):
            time.sleep(0.2)
            if window_place(s) == now:
                s.last = None
                return now
        if time.monotonic() > deadline:
            said = "%s: the window is at %s, not %s" % (what, now, place)
            raise Failure(said + s.stalled(said))
        time.sleep(0.05)


FULL_1400x900 = (0, 0, 1400, 900)


def maximise(s, before):
    """Maximises the window as the desktop's command does, from its place
    `before`; returns its place once it has settled."""
    ask_window_state(s.display, s.window, 1, "MAXIMIZED_VERT", "MAXIMIZED_HORZ")
    deadline = time.monotonic() + WAIT
    while window_place(s) == before:
        if time.monotonic() > deadline:
            raise Failure("the window did not maximise")
        time.sleep(0.05)
    return wait_place(s, (None, None) + window_place(s)[2:], "maximised")


def full_screen_with_the_desktop(t):
    """F11 toggles the full screen that the window has, whoever set it: it
    leaves one that the desktop made and enters again after the desktop
    left it, puts a maximized window back maximized, and two quick presses
    come back to the window."""
    def made_by_desktop(s, before):
        ask_window_state(s.display, s.window, 1, "FULLSCREEN")
        wait_place(s, FULL_1400x900, "the desktop made it full screen")
        s.expect("full screen made by the desktop")
        s.keys("F11")
        wait_place(s, before, "F11 after the desktop's full screen")

    def left_by_desktop(s, before):
        s.keys("F11")
        wait_place(s, FULL_1400x900, "F11")
        ask_window_state(s.display, s.window, 0, "FULLSCREEN")
        wait_place(s, before, "the desktop left full screen")
        s.keys("F11")
        wait_place(s, FULL_1400x900, "F11 after the desktop left full screen")
        s.expect("full screen again by one F11")
        s.keys("F11")
        wait_place(s, before, "F11 again")

    def maximized(s, before):
        big = maximise(s, before)
        s.keys("F11")
        wait_place(s, FULL_1400x900, "F11 on the maximized window")
        s.keys("F11")
        wait_place(s, big, "F11 again: maximized as before")

    def twice_quickly(s, before):
        s.xdotool("key", "--delay", "10", "F11", "F11")
        time.sleep(1)
        wait_place(s, before, "F11 pressed twice quickly")

    for how in (made_by_desktop, left_by_desktop, maximized, twice_quickly):
        with t.session("1400x900", wm=True) as s:
            s.start()
            before = wait_place(s, (None, None) + window_place(s)[2:], "the first window")
            how(s, before)
            s.expect("back in the window after: %s" % how.__name__)
            s.click_marker(4)
            s.expect("a click in the window after: %s" % how.__name__)


def full_screen_without_window_manager(t):
    """With no window manager F11 makes the window cover the screen itself,
    the picture whole at the largest scale; F11 again puts it back."""
    with t.session("1400x900") as s:
        s.start()
        before = window_place(s)
        s.keys("Tab")
        s.keys("F11")
        wait_place(s, FULL_1400x900, "F11 without a window manager")
        shot = s.expect("full screen without a window manager, the outline on edge 8")
        if full_placement(shot) != FULL_PICTURE[False]:
            raise Failure("full screen: the picture is %s, not %s" % (
                full_placement(shot), FULL_PICTURE[False]))
        s.click_marker(7)
        s.expect("a click in full screen without a window manager")
        s.keys("F11")
        wait_place(s, before, "F11 again without a window manager")
        s.expect("back in the window without a window manager")
        s.click_marker(7)
        s.expect("a click in the window again")


def maximised(t, screen):
    """Maximised under openbox on a screen whose maximised window is no
    whole multiple of the surface: the picture as large as it fits, clicks
    at the borders of the hit areas landing as the placement says, the
    outline on its target; then full screen, and back."""
    with t.session(screen, wm=True) as s:
        s.start()
        maximise(s, wait_place(s, (None, None) + window_place(s)[2:], "the first window"))
        shot = s.expect("maximised")
        if shot.place.scale:
            raise Failure("maximised on a %s screen the window is %dx%d, a whole multiple" % (
                screen, shot.width, shot.height))
        print("maximised on %s: the window %dx%d, the picture %s" % (
            screen, shot.width, shot.height, shot.place))
        # Each hit area's left border: the last window pixel of the surface
        # pixel left of it misses, the first one of the border's hits; then
        # the far corner's last window pixel hits, the one past it misses.
        for edge in range(1, 13):
            x, y = t.ref.markers[edge]
            s.click((x - 5, y), (-1, -1))
            s.click((x - 4, y - 4), (0, 0))
        s.expect("every edge cut by clicks on the borders of the hit areas")
        for edge in (1, 2, 3):
            x, y = t.ref.markers[edge]
            s.click((x + 4, y + 4), (-1, -1))
            s.click((x + 5, y), (0, 0))
        s.expect("three edges joined by clicks on the far corners of their areas")
        s.keys("Tab", "Tab", "Tab")
        s.expect("the outline on edge 6")
        s.keys("F11")
        wait_place(s, (0, 0) + tuple(map(int, screen.split("x"))), "F11 on the maximised window")
        s.expect("full screen from the maximised window, the outline on edge 6")
        s.click_marker(10)
        s.expect("edge 10 cut in full screen")
        s.keys("F11")
        deadline = time.monotonic() + WAIT
        while window_place(s)[2:] == tuple(map(int, screen.split("x"))):
            if time.monotonic() > deadline:
                raise Failure("F11 again left the window in full screen")
            time.sleep(0.05)
        wait_place(s, (None, None) + window_place(s)[2:], "maximised again")
        s.click_marker(10)
        s.expect("edge 10 joined in the maximised window again")


CASES = {
    "scale_1": lambda t: clicks_at_scale(t, "1024x768", 1),
    "scale_2": lambda t: clicks_at_scale(t, "1400x900", 2),
    "scale_3": lambda t: clicks_at_scale(t, "2000x1300", 3),
    "resized_window": resized_window,
    "resized_window_whole_scale": lambda t: resized_window(t, whole_scale=True),
    "full_screen": full_screen,
    "full_screen_whole_scale": lambda t: full_screen(t, whole_scale=True),
    "maximised_1366x768": lambda t: maximised(t, "1366x768"),
    "maximised_1920x1200": lambda t: maximised(t, "1920x1200"),
    "full_screen_with_the_desktop": full_screen_with_the_desktop,
    "full_screen_without_window_manager": full_screen_without_window_manager,
    "frame_fits_1280x800": lambda t: frame_fits(t, "1280x800", 1),
    "frame_fits_1920x1200": lambda t: frame_fits(t, "1920x1200", 2),
    "frame_fits_2560x1600": lambda t: frame_fits(t, "2560x1600", 3),
    "frame_fits_1920x1080": lambda t: frame_fits(t, "1920x1080", 2),
    "frame_fits_3840x2160": lambda t: frame_fits(t, "3840x2160", 5),
}
