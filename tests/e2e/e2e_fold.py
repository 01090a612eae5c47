"""The fold mode (--fold): a net laid, folded and named, two squares that
meet, too few squares; all eleven nets found in one run, with the rings;
End in the middle of a fold; the fold watched again with its slider."""

import time

FOLDING = ("--fold",)
# The grid: cells of 50 pixels from (220, 60).
AGAIN = (60, 255)  # 「もう一度見る」
BACK, STEP_BACK = (44, 380), (110, 380)  # the replay's 「もどる」 and its step back
NOTHING = (600, 390)  # the found row, where a click does nothing


def cell(c, r):
    return (245 + 50 * c, 85 + 50 * r)


# The figures' cells as the puzzle draws them (sketches row by row from
# column 0, # the shaded square), shaded first: kNetFigures.
FIGURES = {
    1: ["o...", "#ooo", "o..."], 2: [".o..", "#ooo", "o..."], 3: ["..o.", "#ooo", "o..."],
    4: ["...o", "#ooo", "o..."], 5: [".o..", "#ooo", ".o.."], 6: ["..o.", "#ooo", ".o.."],
    7: ["oo..", ".#oo", ".o.."], 8: ["oo..", ".#oo", "...o"], 9: ["oo..", ".#oo", "..o."],
    10: ["oo..", ".#o.", "..oo"], 11: ["..#oo", "ooo.."],
}


def figure_cells(n, dc, dr):
    """Figure No.n's squares moved `dc` columns right and `dr` rows down,
    the shaded one first."""
    cells = [(c + dc, r + dr) for r, row in enumerate(FIGURES[n]) for c, ch in enumerate(row)
             if ch != "."]
    shaded = next((c + dc, r + dr) for r, row in enumerate(FIGURES[n])
                  for c, ch in enumerate(row) if ch == "#")
    return [shaded] + [c for c in cells if c != shaded]


def lay(s, cells):
    for c in cells:
        s.click(cell(*c))


def fold_net_and_meeting(t):
    """No.7 laid as drawn and folded: the fold in the window as in the
    reference's frames, then the cube with the cuts of No.7 and its line;
    then a block of four squares, whose fold stops where two meet, those in
    red; then five squares, which fold nothing; End."""
    with t.session(args=FOLDING) as s:
        s.expect("the fold mode as it starts")
        net = figure_cells(7, 1, 1)
        lay(s, net)
        s.expect("No.7's squares laid, the first shaded")
        s.click(t.ref.ok)
        seen = s.expect_fold("the fold of No.7")
        print("fold_net_and_meeting: frames seen %s" % seen)
        s.expect("the cube with No.7's cuts, its line and the found row")
        # (4, 2) away and (3, 3) laid: four squares round a corner.
        lay(s, [(4, 2), (3, 3)])
        s.expect("a block of four squares laid, the result taken away")
        s.click(t.ref.ok)
        seen = s.expect_fold("the fold of a block of four, to where two squares meet")
        print("fold_net_and_meeting: frames seen %s" % seen)
        s.expect("the two squares that meet in red, and the line")
        lay(s, [(3, 3)])
        s.click(t.ref.ok)
        s.expect("five squares: nothing folds, and the line says so")
        s.click(t.ref.end)
        s.wait_exit("End in the fold mode")


def fold_all_eleven(t):
    """The eleven figures laid one after the other, each fold ended at once
    by a click on nothing, which shows its result and does nothing else;
    the eleventh draws the puzzle's rings for a pause, and the found row
    holds all eleven."""
    with t.session(args=FOLDING) as s:
        s.expect("the fold mode as it starts")
        laid = []
        for n in range(1, 12):
            lay(s, laid)  # the last figure taken away
            laid = figure_cells(n, 2, 1)
            lay(s, laid)
            s.click(t.ref.ok)
            s.click(NOTHING)
            if n == 11:
                s.expect_pause("the eleventh found: the rings")
            s.expect("No.%d found, its cuts on the cube" % n)
        s.click(t.ref.end)
        s.wait_exit("End after all eleven")


def fold_end_mid_fold(t):
    """A click on End while the squares fold ends the program at once, with
    status 0."""
    with t.session(args=FOLDING) as s:
        lay(s, figure_cells(3, 1, 1))
        s.click(t.ref.ok)
        time.sleep(0.5)
        s.click(t.ref.end)
        s.wait_exit("End in the middle of the fold")


def fold_watch_again(t):
    """After the fold of No.9, 「もう一度見る」 plays it again; the slider then
    steps it back by its arrow, and its knob dragged by the mouse shows the
    step under it; 「もどる」 goes back to the result as it stood."""
    with t.session(args=FOLDING) as s:
        lay(s, figure_cells(9, 1, 1))
        s.click(t.ref.ok)
        s.expect_fold("the fold of No.9")
        s.expect("the result of No.9, with 「もう一度見る」")
        s.click(AGAIN)
        time.sleep(2.0)
        s.steps.append("ms:3000")  # the replay has played to its end
        s.expect("the replay at its last step, the knob at the right")
        s.click(STEP_BACK)
        s.click(STEP_BACK)
        s.expect("two steps back")
        knob = 144 + (73 * 436 + 37) // 75
        s.drag([(knob, 380), (knob - 100, 382), (260, 380)])
        s.expect("the knob dragged to the left, the step under it")
        s.click(BACK)
        s.expect("back at the result")
        s.click(t.ref.end)
        s.wait_exit("End after the replay")


CASES = {
    "fold_net_and_meeting": fold_net_and_meeting,
    "fold_all_eleven": fold_all_eleven,
    "fold_end_mid_fold": fold_end_mid_fold,
    "fold_watch_again": fold_watch_again,
}
