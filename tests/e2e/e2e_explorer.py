"""The explorer (--explore): a whole fold, the other results, a close in
the middle of a fold, End in the middle of one, an answer whose cube turns
before it opens, a ring of faces left, the fold watched again."""

import time

EXPLORER = ("--explore",)
# Cut sets and what they make: a ring of faces left, two pieces, the same
# shape as No.5 turned about, all worked out in tests/unfold/.
SAME_SHAPE_AS_5 = "111111100000"
TWO_PIECES = "111111110000"
# Seven cuts, 1, 5, 6, 7, 8, 9 and 11: the right, back and bottom faces
# still a ring round a corner, the top apart.
RING_ROUND_A_CORNER = "100011111010"


def toggle_to(s, pattern, now):
    """Clicks the markers whose cut state differs between `now` and
    `pattern`."""
    for n, (a, b) in enumerate(zip(now, pattern), 1):
        if a != b:
            s.click_marker(n)


def explore_answer(t):
    """The explorer from its command line: an answer of No.7 cut, OK, the
    fold in the window as in the reference's frames, No.7 as the puzzle
    draws it, then End."""
    with t.session(args=EXPLORER) as s:
        s.expect("the explorer as it starts")
        s.click_cuts(t.ref.answers[7][0])
        s.expect("the cuts of an answer of No.7")
        s.click(t.ref.ok)
        seen = s.expect_fold("the fold of an answer of No.7")
        print("explore_answer: frames seen %s" % seen)
        s.click(t.ref.end)
        s.wait_exit("End in the explorer")


def explore_results(t):
    """What else OK shows, with the keys and the mouse: a ring of faces left
    (three cuts by keys, OK by Enter), two pieces apart, the same shape as
    No.5 turned about, its fold ended at once by a click on a marker, which
    cuts nothing; then End by keys."""
    with t.session(args=EXPLORER) as s:
        s.expect("the explorer as it starts")
        s.keys("Down", "space")  # shows the focus, on edge 8, and cuts it
        s.key_to(1, "space")
        s.key_to(5, "Return")
        s.key_to("ok", "Return")
        s.expect("three cuts by keys and OK: still closed")
        toggle_to(s, TWO_PIECES, "100010010000")
        s.click(t.ref.ok)
        s.expect("eight cuts: two pieces")
        toggle_to(s, SAME_SHAPE_AS_5, TWO_PIECES)
        s.click(t.ref.ok)
        time.sleep(0.5)
        s.click_marker(12)
        s.expect("the fold of the same shape as No.5, ended by a click, edge 12 not cut")
        s.keys("Up")  # shows the focus again, on OK
        s.key_to("end", "Return")
        s.wait_exit("End by keys in the explorer")


def explore_close_mid_fold(t):
    """The window closed while the cube unfolds: the program ends at once,
    with status 0."""
    with t.session(args=EXPLORER) as s:
        s.click_cuts(t.ref.answers[3][1])
        s.click(t.ref.ok)
        time.sleep(0.5)
        s.close_window()
        s.wait_exit("closing the window in the middle of the fold")


def explore_end_mid_fold(t):
    """A click on End while the cube unfolds ends the program at once, with
    status 0, as the window's close does."""
    with t.session(args=EXPLORER) as s:
        s.click_cuts(t.ref.answers[7][2])
        s.click(t.ref.ok)
        time.sleep(0.5)
        s.click(t.ref.end)
        s.wait_exit("End in the middle of the fold")


def explore_turned_and_ring(t):
    """An answer of No.7 whose figure lies a half turn from the way the cube
    opens: the fold, the closed cube's turn included, as in the reference's
    frames, then No.7; the first cut after it takes the result away; then a
    ring of faces left with seven cuts, its edges in red."""
    with t.session(args=EXPLORER) as s:
        s.expect("the explorer as it starts")
        answer = t.ref.answers[7][2]
        s.click_cuts(answer)
        s.click(t.ref.ok)
        seen = s.expect_fold("the fold of No.7 turned a half turn before it opens")
        print("explore_turned_and_ring: frames seen %s" % seen)
        s.expect("No.7 as the puzzle draws it")
        first = next(n for n, (a, b) in enumerate(zip(answer, RING_ROUND_A_CORNER), 1) if a != b)
        s.click_marker(first)
        s.expect("the first cut after the result: the cube alone with its cuts")
        now = answer[:first - 1] + RING_ROUND_A_CORNER[first - 1] + answer[first:]
        toggle_to(s, RING_ROUND_A_CORNER, now)
        s.click(t.ref.ok)
        s.expect("seven cuts round a ring: the ring's edges in red, the ring's line")
        s.click(t.ref.end)
        s.wait_exit("End in the explorer")


def explore_watch_again(t):
    """OK again after the fold of an answer of No.7, nothing cut since: the
    fold plays again with the replay's slider below it, a step back by its
    arrow, and 「もどる」 brings No.7 back as it stood."""
    with t.session(args=EXPLORER) as s:
        s.click_cuts(t.ref.answers[7][0])
        s.click(t.ref.ok)
        s.expect_fold("the fold of an answer of No.7")
        s.click(t.ref.ok)
        time.sleep(2.5)
        s.steps.append("ms:3500")  # the replay has played to its end
        s.expect("the fold watched again, at its last step")
        s.click((110, 380))
        s.expect("a step back")
        s.click((44, 380))
        s.expect("No.7 as it stood")
        s.click(t.ref.end)
        s.wait_exit("End after the replay")


CASES = {
    "explore_answer": explore_answer,
    "explore_results": explore_results,
    "explore_close_mid_fold": explore_close_mid_fold,
    "explore_end_mid_fold": explore_end_mid_fold,
    "explore_turned_and_ring": explore_turned_and_ring,
    "explore_watch_again": explore_watch_again,
}
