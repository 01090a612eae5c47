"""Keyboard play: keys alone through a problem, a wrong answer and End; the
keypad; the outline on every target; a key held through a click."""

import time

from e2e_focus import ACTIVATE_KEYS, FOCUS_ORDER
from e2e_x11 import Failure


def keyboard_right_answer(t):
    """A whole problem by keyboard alone: the first key shows the outline,
    arrows walk to each edge to cut, Tab to OK; the rings, the next
    problem."""
    with t.session() as s:
        n = s.start()
        s.keys("Tab")
        s.expect("the outline on edge 8 after the first key")
        pattern = t.ref.answers[n][0]
        for i, edge in enumerate(e for e, c in enumerate(pattern, 1) if c == "1"):
            s.key_to(edge, ACTIVATE_KEYS[i % 3])
        s.expect("the cuts of an accepted pattern, by keyboard")
        to_ok = (FOCUS_ORDER.index("ok") - FOCUS_ORDER.index(s.focus.at)) % len(FOCUS_ORDER)
        s.keys(*["Tab"] * to_ok)
        if s.focus.at != "ok":
            raise Failure("Tab did not reach OK in the model")
        s.keys("Return")
        s.expect_pause("the rings, after OK by keyboard")
        m = s.identify()
        s.expect("the next problem, No.%d, the outline still on OK" % m)


def keyboard_wrong_answer(t):
    """A wrong answer by keyboard; keys in the pause are dropped; a click
    takes the outline away and leaves the screen as a mouse-only learner's."""
    with t.session() as s:
        s.start()
        s.keys("Down")  # shows the focus, on edge 8
        s.keys("space")
        s.key_to(1, "space")
        s.key_to(5, "KP_Enter")
        before = s.expect("three edges cut by keyboard")
        s.keys("shift+Tab")  # 5 -> 8 back in the order, then round to OK
        s.keys("shift+Tab", "shift+Tab")
        if s.focus.at != "ok":
            raise Failure("Shift+Tab did not reach OK in the model")
        s.keys("Return")
        # A key right after OK comes in while the program draws the message
        # or pauses: it clicks nothing, and leaves no button held.
        s.keys("space", pausing=True)
        s.expect_pause("the wrong-answer message, the outline on OK")
        s.keys("Tab", "Down", "space", pausing=True)
        after = s.expect("after the message: the keys in the pause dropped")
        if before.pixels == after.pixels:
            raise Failure("the outline did not move from edge 5 to OK")
        s.keys("Left", "space")
        s.expect("edge 10 cut by keys after the message")
        s.click_marker(2)
        s.expect("a click: edge 2 cut and no outline")


def keyboard_end(t):
    """End by keyboard: Shift+Tab shows the focus, then goes round to End."""
    with t.session() as s:
        s.start()
        s.keys("shift+Tab", "shift+Tab")
        s.expect("the outline on End")
        s.keys("Return")
        s.wait_exit("Return on End")


def keypad_arrows(t):
    """The keypad's arrows move the focus while Num Lock is off, as the
    arrow keys do; with Num Lock on its 4, 6, 8 and 2 are digits and do
    nothing."""
    with t.session() as s:
        s.start()
        s.keys("Tab")
        for key, arrow in (("KP_Left", "Left"), ("KP_Down", "Down"), ("KP_Right", "Right"),
                           ("KP_Up", "Up")):
            s.keys(key)
            s.focus.key(arrow)
            s.expect("the outline on %s after %s" % (s.focus.at, key))
        s.keys("Num_Lock", "KP_4", "KP_2", "KP_6", "KP_8")
        s.expect("Num Lock on: the keypad's digits move nothing")
        s.keys("Num_Lock", "KP_Down")
        s.focus.key("Down")
        s.expect("Num Lock off again: the outline on %s" % s.focus.at)


def outline_every_target(t, screen):
    """At the window's scale, the outline on each target in turn by Tab:
    the old one repaired at each step; a click then takes it away."""
    with t.session(screen) as s:
        s.start()
        s.keys("Tab")
        for i, target in enumerate(FOCUS_ORDER):
            if i > 0:
                s.keys("Tab")
            s.expect("the outline on %s" % target)
        s.keys("Tab", "Left", "Left", "Up")
        s.expect("back on edge 8, left twice, up")
        s.click(t.ref.markers[12])
        s.expect("edge 12 cut by a click, no outline")
        s.keys("Right")
        s.expect("the outline shown again where it was")


def held_key(t, args=()):
    """A key held down from the moment the window opens: its first press
    shows the outline, a click hides it, and the key's auto-repeat, still
    going, does not bring it back."""
    with t.session(args=args) as s:
        if "--explore" in args:
            s.expect("the explorer as it starts")
        else:
            s.start()
        s.xdotool("windowfocus", "--sync", s.window)
        s.xdotool("keydown", "Tab")
        try:
            time.sleep(0.8)  # long enough for the keyboard to repeat
            s.click((600, 390))  # on nothing
            time.sleep(0.8)
            s.expect("Tab held through a click: no outline")
        finally:
            s.xdotool("keyup", "Tab")


CASES = {
    "keyboard_right_answer": keyboard_right_answer,
    "keyboard_wrong_answer": keyboard_wrong_answer,
    "keyboard_end": keyboard_end,
    "keypad_arrows": keypad_arrows,
    "outline_scale_1": lambda t: outline_every_target(t, "1024x768"),
    "outline_scale_2": lambda t: outline_every_target(t, "1400x900"),
    "held_key": held_key,
    "held_key_explorer": lambda t: held_key(t, ("--explore",)),
}
