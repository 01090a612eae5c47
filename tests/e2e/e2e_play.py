"""Playing the puzzle with the mouse: a cut and a join, wrong and right
answers, a whole game, End, slow answers and the soak of random input."""

import os
import pathlib
import random
import shlex
import tempfile
import time

from e2e_pictures import END_BOX, NET_REGION, region
from e2e_session import PAUSE
from e2e_x11 import WAIT, Failure


def first_problem(t):
    with t.session() as s:
        s.start()


def toggle_and_back(t):
    # A hidden edge, the edge whose centre segment is redrawn at OK, and a
    # front edge whose strokes cross others at both ends.
    with t.session() as s:
        s.start()
        for edge in (12, 8, 7):
            s.click_marker(edge)
            cut = s.expect("edge %d cut" % edge)
            s.click_marker(edge)
            s.expect("edge %d joined again" % edge)
            if cut.pixels == s.last.pixels:
                raise Failure("edge %d: cutting it changed nothing on the screen" % edge)


def wrong_answer(t):
    with t.session() as s:
        s.start()
        for edge in (8, 1, 5):  # three cuts never unfold a cube
            s.click_marker(edge)
        before = s.expect("three edges cut")
        s.submit()
        message = s.expect_pause("the wrong-answer message")
        after = s.expect("the screen after the message")
        if after.pixels != before.pixels:
            raise Failure("the screen after the message is not the screen before it")
        if message.pixels == before.pixels:
            raise Failure("the message did not show")
        s.click_marker(2)
        s.expect("one more cut after the message")


def right_answer(t):
    with t.session() as s:
        n = s.start()
        s.click_cuts(t.ref.answers[n][0])
        s.expect("the cuts of an accepted pattern")
        s.submit()
        s.expect_pause("the rings")
        m = s.identify()
        s.expect("the next problem, No.%d, as first drawn" % m)


def whole_game(t):
    with t.session() as s:
        for position in range(1, 12):
            n = s.start() if position == 1 else s.identify()
            if position > 1:
                s.expect("problem No.%d at position %d" % (n, position))
            s.click_cuts(t.ref.answers[n][position % 4])
            s.submit()
            s.expect_pause("the rings for problem No.%d" % n)
        s.wait_exit("the eleventh right answer")
        if sorted(s.order) != list(range(1, 12)):
            raise Failure("the problems shown were %s" % s.order)


def end_mid_problem(t):
    with t.session() as s:
        s.start()
        s.click_marker(3)
        s.click_marker(10)
        s.expect("two edges cut")
        s.click(t.ref.end)
        s.wait_exit("a click on End")


def identify_nearest(t, s):
    """Like Session.identify, but a net that matches none of the new
    problems is named as the nearest of them and shown against it."""
    try:
        return s.identify()
    except Failure:
        shown = region(s.grab().indices(t.ref.palette), NET_REGION)
        nets = {n: region(f, NET_REGION) for n, f in t.ref.nets().items() if n not in s.order}
        nearest = min(nets, key=lambda n: sum(a != b for a, b in zip(nets[n], shown)))
        s.expect_surface(t.ref.nets()[nearest], "the next net, nearest No.%d as on a fresh "
                         "screen" % nearest, timeout=0)
        raise


def slow_answers(t):
    """Every problem solved 130 s after it began: one ring, whose fill covers
    the whole disc within radius 140, over the place of the next net; each
    next net must be drawn pixel-exact, shaded square included. The time
    passes at once: a preloaded clock (fake_clock.cpp) moves the program's
    monotonic clock on by what the test writes into a file."""
    fake_clock = pathlib.Path(t.ref.path).resolve().parent / "libcubenet_fake_clock.so"
    if not fake_clock.is_file():
        raise Failure("no fake clock at %s" % fake_clock)
    with tempfile.TemporaryDirectory() as tmp:
        offset_file = pathlib.Path(tmp) / "offset"
        offset_file.write_text("0")
        wrapper = pathlib.Path(tmp) / "cubenet"
        wrapper.write_text("#!/bin/sh\nLD_PRELOAD=%s CUBENET_FAKE_CLOCK=%s exec %s\n" % tuple(
            shlex.quote(str(path)) for path in (fake_clock, offset_file,
                                                pathlib.Path(t.binary).resolve())))
        wrapper.chmod(0o755)

        def move_clock(seconds_so_far):
            new = pathlib.Path(tmp) / "offset.new"
            new.write_text(str(seconds_so_far))
            os.replace(new, offset_file)

        binary, t.binary = t.binary, str(wrapper)
        try:
            # Under AddressSanitizer its runtime is not the first library
            # when another one is preloaded; that is as intended here.
            with t.session(asan_options="verify_asan_link_order=0") as s:
                moved = 0
                for position in range(1, 12):
                    n = s.start() if position == 1 else identify_nearest(t, s)
                    if position > 1:
                        # As played, and as the same problem drawn first
                        # on a fresh screen: the reference's own fills
                        # follow the same path as the program's.
                        s.expect("problem No.%d at position %d, after a slow answer" % (
                            n, position))
                        s.expect_surface(t.ref.nets()[n], "problem No.%d at position %d as "
                                         "on a fresh screen" % (n, position))
                    s.click_cuts(t.ref.answers[n][position % 4])
                    moved += 130
                    move_clock(moved)
                    s.steps.append("clock:130")
                    s.click(t.ref.ok)
                    s.expect_pause("one ring for problem No.%d after 130 s" % n)
                s.wait_exit("the eleventh right answer")
        finally:
            t.binary = binary
        if sorted(s.order) != list(range(1, 12)):
            raise Failure("the problems shown were %s" % s.order)


def soak(t):
    """Random pointer input all over a window with margins, End excepted:
    clicks near the markers and anywhere, drags, other buttons, now and then
    OK. Then the program must still answer a click, and its resident memory
    must not have grown."""
    rng = random.Random(20240517)
    # Under AddressSanitizer freed memory is held back in a quarantine and
    # would look like growth: the soak runs without it.
    with t.session("1400x1000", asan_options="quarantine_size_mb=0") as s:
        s.start()
        w, h = 1000, 700
        s.resize(w, h)
        place = s.grab().place

        def anywhere():
            while True:
                x, y = rng.randrange(w), rng.randrange(h)
                at = place.surface_at(x, y)
                if at is None or not (END_BOX[0] - 3 <= at[0] <= END_BOX[2] + 3 and
                                      END_BOX[1] - 3 <= at[1] <= END_BOX[3] + 3):
                    return x, y

        def near_marker():
            mx, my = t.ref.markers[rng.randint(1, 12)]
            return place.window_at((mx + rng.randint(-7, 7), my + rng.randint(-7, 7)))

        def move(point):
            return ["mousemove", "--window", s.window, point[0], point[1]]

        def burst(n):
            """Up to n random actions, ending early after a click on OK, which
            the program answers with a pause; returns (actions, ok)."""
            args = []
            for i in range(n):
                kind = rng.random()
                if kind < 0.003:
                    args += move(place.window_at(t.ref.ok))
                    args += ["click", "--delay", "0", "1"]
                    s.xdotool(*args)
                    return i + 1, True
                if kind < 0.55:
                    args += move(near_marker()) + ["click", "--delay", "0", "1"]
                elif kind < 0.8:
                    args += move(anywhere()) + ["click", "--delay", "0", "1"]
                elif kind < 0.9:
                    args += move(anywhere()) + ["mousedown", "1"]
                    args += move(rng.choice((anywhere, near_marker))()) + ["mouseup", "1"]
                else:
                    args += move(anywhere()) + ["click", "--delay", "0", rng.randint(2, 5)]
                args += ["sleep", "0.003"]
            s.xdotool(*args)
            return n, False

        def rss_kb():
            with open("/proc/%d/status" % s.app.pid) as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1])
            raise Failure("no VmRSS for cubenet")

        def run(actions):
            done = 0
            while done < actions:
                n, ok = burst(min(100, actions - done))
                if ok:
                    time.sleep(PAUSE)
                done += n
                if s.app.poll() is not None:
                    raise Failure("cubenet exited with %d after %d actions" % (
                        s.app.returncode, done))

        warm_up = min(300, t.clicks // 5)
        run(warm_up)
        time.sleep(PAUSE)
        start_kb = rss_kb()
        began = time.monotonic()
        run(t.clicks)
        took = time.monotonic() - began
        # Past any pause that the last actions began, the program waits again.
        time.sleep(PAUSE)
        end_kb = rss_kb()
        # Answering: the centre line of edge 1 flips between the uncut and
        # the cut colour with each click on its marker.
        s.last = None
        probe = (t.ref.markers[1][0], t.ref.markers[1][1] - 30)
        shot = s.grab()
        t.keep(shot, "after the soak")
        colour = shot.nearest(probe, t.ref.palette)
        for _ in range(2):
            s.click_marker(1)
            flipped = {7: 11, 11: 7}.get(colour)
            deadline = time.monotonic() + WAIT
            while True:
                now = s.grab().nearest(probe, t.ref.palette)
                if now == flipped:
                    break
                if time.monotonic() > deadline:
                    raise Failure("after the soak a click on edge 1 left its colour %d" % now)
                time.sleep(0.05)
            colour = now
        print("soak: %d clicks and drags in %.1f s after %d to warm up; VmRSS %d kB at start, %d kB "
              "at end" % (t.clicks, took, warm_up, start_kb, end_kb))
        if end_kb - start_kb > max(2048, start_kb // 10):
            raise Failure("resident memory grew from %d kB to %d kB" % (start_kb, end_kb))


CASES = {
    "first_problem": first_problem,
    "toggle_and_back": toggle_and_back,
    "wrong_answer": wrong_answer,
    "right_answer": right_answer,
    "whole_game": whole_game,
    "end_mid_problem": end_mid_problem,
    "slow_answers": slow_answers,
    "soak": soak,
}
