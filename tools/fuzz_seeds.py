#!/usr/bin/env python3
"""Writes the seeds of the pointer fuzzer that play whole games, into
tests/fuzz/corpus/ (game_*), in the input format of
tests/fuzz/pointer_fuzz.cpp: two bytes of start clock, then operations.
Each seed goes through all eleven problems (or ends with End) by the mouse:
cuts clicked edge by edge, joined again, dragged, pressed off the targets,
wrong answers submitted, the clock moved to every number of rings; so that
the fuzzer's changes start from deep in the game instead of its first
problem.

    python3 tools/fuzz_seeds.py        # from the repository root
"""

import pathlib

CORPUS = pathlib.Path("tests/fuzz/corpus")
CENTRE = 0x88  # a jitter byte of no offset
EXACT = [2, 16]  # a coordinate byte pair that lands on its target exactly
OK_TARGET = 12  # kTargets[12], the OK button; 0 to 11 are the markers


def click(edge):
    """A click on the marker of edge 1 to 12."""
    return [7, edge - 1, CENTRE]


def ok():
    return [10, CENTRE]


def end():
    return [11, CENTRE]


def clock(seconds):
    return [12, seconds]


def solve(pattern):
    """Cuts to accepted pattern 1 to 4 of the problem shown, then OK."""
    return [13, pattern - 1]


def press(target, release_on):
    """A press on one target, a move, and the release on another: a drag."""
    return [0, target, *EXACT, *EXACT, 6, release_on, *EXACT, *EXACT,
            3, release_on, *EXACT, *EXACT]


def off_window():
    """A click far off the surface, at an extreme coordinate."""
    return [15, 0, 11, 0, 0]


def game_by_clicks():
    """Every problem: a few edges cut by clicks, a wrong OK, then solved."""
    ops = [0, 7]
    for n in range(11):
        for k in range(n % 5 + 2):
            ops += click((n * 5 + k) % 12 + 1)
        ops += ok() + clock(3) + solve(n % 4 + 1)
    return ops


def game_of_rings():
    """Every problem solved after a time that gives another number of
    rings: five, four, three, two, one."""
    ops = [1, 42]
    for n in range(11):
        ops += clock([5, 25, 45, 90, 200][n % 5]) + solve(n % 4 + 1)
    return ops


def game_of_drags():
    """Drags from marker to marker and off the targets, presses let go
    outside the window, cuts joined again; End after the seventh problem."""
    ops = [0, 200]
    for n in range(7):
        ops += press(n % 12, (n + 3) % 12) + press(OK_TARGET, n % 12) + off_window()
        ops += click(n + 1) + click(n + 1)
        ops += solve((n + 1) % 4 + 1)
    return ops + press(1, 2) + end()


def game_of_wrong_answers():
    """Every problem: two wrong answers in other cut states, each cut joined
    again before the next, then solved."""
    ops = [2, 17]
    for n in range(11):
        first = [(n + k) % 12 + 1 for k in range(3)]
        for edge in first:
            ops += click(edge)
        ops += ok()
        for edge in first:
            ops += click(edge)
        ops += click((n + 6) % 12 + 1) + ok() + click((n + 6) % 12 + 1)
        ops += solve(4 - n % 4)
    return ops


SEEDS = {
    "game_by_clicks": game_by_clicks,
    "game_of_rings": game_of_rings,
    "game_of_drags": game_of_drags,
    "game_of_wrong_answers": game_of_wrong_answers,
}


def main():
    for name, make in SEEDS.items():
        data = bytes(make())
        (CORPUS / name).write_bytes(data)
        print("%s: %d bytes" % (CORPUS / name, len(data)))


if __name__ == "__main__":
    main()
