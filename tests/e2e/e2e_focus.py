"""The keyboard focus as the learner follows it, worked out by hand from
the layout."""

from e2e_pictures import END_BOX, OUTLINE_RGB, OUTLINE_RINGS, WIDTH

# The focus order (the markers top to bottom and left to right, then OK,
# then End) and the target that each arrow key reaches from each target
# (the nearest strictly that way by along + 3 x across).
FOCUS_ORDER = [8, 5, 6, 7, 3, 4, 12, 1, 2, 9, 10, 11, "ok", "end"]
ARROWS = {  # target: (Left, Right, Up, Down)
    8: (5, 6, "end", 6), 5: (1, 6, 8, 9), 6: (8, 4, 8, 10), 7: (3, 4, 5, 3),
    3: (5, 7, 7, 11), 4: (3, "end", 6, "ok"), 12: (2, 10, 8, 2), 1: (1, 9, 5, 9),
    2: (1, 12, 12, 10), 9: (1, 10, 1, 11), 10: (2, "ok", 12, "ok"), 11: (9, "ok", 7, 11),
    "ok": (10, 4, 10, 11), "end": (8, "end", "end", 4),
}
ARROW_KEYS = ("Left", "Right", "Up", "Down")
ACTIVATE_KEYS = ("space", "Return", "KP_Enter")


class Focus:
    """The keyboard focus as the learner follows it: hidden until a key,
    hidden again by a click."""

    def __init__(self, ref):
        self.ref = ref
        self.shown = False
        self.at = FOCUS_ORDER[0]

    def box(self, target):
        """The closed box of a target's hit area, its bounds included."""
        if target == "ok":
            return (160, 210, 190, 230)
        if target == "end":
            return END_BOX
        x, y = self.ref.markers[target]
        return (x - 5, y - 5, x + 5, y + 5)

    def point(self, target):
        """Where activating it clicks: the middle of the hit area."""
        x1, y1, x2, y2 = self.box(target)
        return ((x1 + x2) // 2, (y1 + y2) // 2)

    def key(self, name):
        """Follows one key; returns the point clicked, if any."""
        if name not in ("Tab", "shift+Tab") + ARROW_KEYS + ACTIVATE_KEYS:
            return None
        if not self.shown:
            self.shown = True
            return None
        i = FOCUS_ORDER.index(self.at)
        if name == "Tab":
            self.at = FOCUS_ORDER[(i + 1) % len(FOCUS_ORDER)]
        elif name == "shift+Tab":
            self.at = FOCUS_ORDER[i - 1]
        elif name in ARROW_KEYS:
            self.at = ARROWS[self.at][ARROW_KEYS.index(name)]
        else:
            return self.point(self.at)
        return None

    def arrow_path(self, target):
        """The fewest arrow keys from the focused target to `target`."""
        paths, todo = {self.at: []}, [self.at]
        while todo:
            at = todo.pop(0)
            for k, to in zip(ARROW_KEYS, ARROWS[at]):
                if to not in paths:
                    paths[to] = paths[at] + [k]
                    todo.append(to)
        return paths[target]

    def over(self, expected):
        """The expected surface with the outline on it where it is shown,
        and the palette with the outline's colours."""
        palette = self.ref.palette + OUTLINE_RGB
        if not self.shown:
            return expected, palette
        x1, y1, x2, y2 = self.box(self.at)
        x1, y1, x2, y2 = x1 - 4, y1 - 4, x2 + 4, y2 + 4
        out = bytearray(expected)
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                ring = min(x - x1, x2 - x, y - y1, y2 - y)
                if ring < len(OUTLINE_RINGS):
                    out[y * WIDTH + x] = OUTLINE_RINGS[ring]
        return bytes(out), palette
