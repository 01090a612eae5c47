#!/usr/bin/env python3
"""Writes the seeds of the host core's fuzzer into tests/fuzz/host_corpus/,
in the input format of tests/fuzz/host_fuzz.cpp: a byte of mode, a byte of
window, then operations. They play whole games and folds by the mouse, by
keys and by fingers, in windows at whole scales and between them, with the
window resized, exposed and closed at awkward moments, so that the
fuzzer's changes start from deep in a run.

    python3 tools/host_fuzz_seeds.py        # from the repository root
"""

import pathlib

CORPUS = pathlib.Path("tests/fuzz/host_corpus")
PUZZLE, EXPLORER, FOLDING = 0, 1, 2
# Sizes by their place in kSizes.
W640, W0, W1, W1280, W1366, W1000, PHONE_UP, PHONE_SIDE, TABLET = range(9)
JUST_OVER = 12  # 641 x 401: between whole scales, and small
WHOLE_ONLY, ON_WAIT = 128, 64
CENTRE = 0x88  # a jitter of none
OK, END = 12, 13
NET = [20, 21, 22, 23, 24, 25]  # cells of the grid that make a net
BESIDE = [26, 27]


def click(target, jitter=CENTRE):
    return [0, target, jitter]


def key(k, repeat=False):
    return [4, k | (128 if repeat else 0)]


TAB, SHIFT_TAB, LEFT, RIGHT, UP, DOWN, ACTIVATE = range(7)


def tap(finger, target, jitter=CENTRE):
    return [5, finger, target, jitter, 7, finger, target, jitter]


def seconds(n):
    return [13, n]


def ms(n):
    """The clock on by n milliseconds, in steps of at most 1020."""
    out = []
    while n > 0:
        step = min(n, 1020)
        out += [12, step // 4]
        n -= step
    return out


def solve():
    return [15]


def size(s):
    return [10, s]


def seed(name, mode, window, ops):
    CORPUS.mkdir(parents=True, exist_ok=True)
    (CORPUS / name).write_bytes(bytes([mode, window] + ops))


def whole_game(window):
    ops = []
    for n in range(11):
        ops += click(n % 12) + click(OK) + seconds(2)  # a wrong answer, its pause
        ops += click(n % 12) + solve() + seconds(2)
    return ops


def main():
    seed("game_640", PUZZLE, W640, whole_game(W640))
    seed("game_just_over_on_wait", PUZZLE, JUST_OVER | ON_WAIT, whole_game(JUST_OVER))
    seed("game_1280_whole", PUZZLE, W1280 | WHOLE_ONLY, whole_game(W1280))
    # By keys alone: the first key shows the focus, then cuts and OK.
    keys = [*key(TAB), *key(ACTIVATE), *key(TAB), *key(ACTIVATE), *key(RIGHT), *key(DOWN)]
    keys += [*key(ACTIVATE, repeat=True), *key(SHIFT_TAB), *key(ACTIVATE), *seconds(2)]
    keys += [*click(3), *key(UP), *key(LEFT), *key(ACTIVATE), *solve(), *seconds(2)]
    seed("keys", PUZZLE, JUST_OVER, keys)
    # Fingers on a phone: taps beside the markers, a held finger moved about
    # (its loupe) and taken back, two fingers at once, taps in a pause.
    touch = [*tap(0, 4, 0x8B), *tap(1, 7, 0x58), *[5, 0, 2, 0x99], *[6, 0, 5, 0x77]]
    touch += [*[6, 0, 13, CENTRE], *[5, 1, 3, CENTRE], *[7, 1, 3, CENTRE], *[8, 0]]
    touch += [*[9, 7], *tap(2, OK), *tap(0, 1), *solve(), *tap(1, 6), *seconds(2)]
    touch += [*[9, 0], *tap(0, 9), *[9, 9], *tap(0, 10), *[9, 5], *[5, 0, 11, CENTRE]]
    touch += [*size(PHONE_SIDE), *[6, 0, 12, CENTRE], *[7, 0, 12, CENTRE], *seconds(2)]
    seed("touch_phone", PUZZLE, PHONE_UP, touch)
    # Sizes and exposures while drawing, waiting and pausing.
    sizes = [*size(W1366), *click(5), *size(W0), *click(6), *size(W1), *size(TABLET)]
    sizes += [*[11], *click(OK), *size(W640), *ms(200), *size(9), *ms(800), *size(10)]
    sizes += [*seconds(1), *size(11), *[11], *click(2), *size(12), *size(13), *size(14)]
    sizes += [*solve(), *size(15), *ms(500), *[11], *size(W1000), *seconds(2), *click(END)]
    seed("sizes", PUZZLE, W640, sizes)
    # The explorer: folds of the eleven figures' first answers, each let run
    # a while, one ended by a click, one by a key, one by a finger; resized
    # and exposed in the middle; then End during a fold.
    folds = []
    for n in range(11):
        folds += solve() + ms(4 * (n + 1) * 20)
        folds += [click(1), key(TAB) + key(ACTIVATE), tap(0, 7), size(W1366), [11]][n % 5]
        folds += ms(1200) + seconds(1)
    folds += solve() + ms(300) + click(END)
    seed("folds", EXPLORER, PHONE_UP, folds)
    seed("folds_on_wait", EXPLORER, JUST_OVER | ON_WAIT, folds)
    seed("folds_whole", EXPLORER, W1280 | WHOLE_ONLY, folds)
    # The fold mode: a net laid, folded and let run; a square taken away and
    # another laid beside (no net: the faces meet); seven tried; a fold
    # ended by a click and by a finger; resized in the middle.
    laid = []
    for target in NET:
        laid += click(target)
    laid += click(OK) + ms(2500)
    laid += click(NET[5]) + click(BESIDE[0]) + click(OK) + ms(2500)
    laid += click(BESIDE[1]) + click(OK) + ms(300) + click(3) + ms(500)
    laid += click(BESIDE[0]) + click(NET[5]) + click(OK) + ms(400) + tap(0, NET[0])
    laid += size(W1366) + click(OK) + ms(800) + size(PHONE_UP) + ms(2000)
    laid += key(TAB) + key(RIGHT) + key(ACTIVATE) + key(DOWN) + key(ACTIVATE) + click(END)
    seed("folding", FOLDING, W640, laid)
    seed("folding_on_wait", FOLDING, JUST_OVER | ON_WAIT, laid)
    # A close at awkward moments: in a pause, during a fold.
    seed("close_in_pause", PUZZLE, W640, [*solve(), *ms(700), 14])
    seed("close_in_fold", EXPLORER, W640, [*solve(), *ms(600), 14])


if __name__ == "__main__":
    main()
