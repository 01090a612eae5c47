"""The surface and the window's pictures of it: the reference renderer
(cubenet_e2e_render), which plays the same input on the scripted screen;
where the surface lies in a window of any size; the window read back with
xwd and compared with the reference's surface."""

import pathlib
import struct
import subprocess

from e2e_x11 import WAIT, Failure, run_tool

WIDTH, HEIGHT = 640, 400
FRAME = WIDTH * HEIGHT
# Screen region of the net figures: right of the cube and its OK button,
# below the instruction lines.
NET_REGION = (195, 50, WIDTH - 1, HEIGHT - 1)
# The surface box of the End button, kept clear of random clicks.
END_BOX = (495, 27, 550, 47)
# The keyboard focus's outline: four rings one surface pixel wide round the
# hit area's box, dark, bright, bright, dark from the outside in.
OUTLINE_RGB = [(0, 0, 0), (0, 255, 255)]  # pseudo-indices 16 (dark) and 17 (bright)
OUTLINE_RINGS = (16, 17, 17, 16)  # outermost first


class Reference:
    """The reference renderer: palette, layout, answers and played surfaces."""

    def __init__(self, path):
        self.path = path
        self.palette = [tuple(map(int, line.split()))
                        for line in self._run("palette").decode().splitlines()]
        self.markers, self.ok, self.end = {}, None, None
        for line in self._run("layout").decode().splitlines():
            words = line.split()
            if words[0] == "edge":
                self.markers[int(words[1])] = (int(words[2]), int(words[3]))
            elif words[0] == "ok":
                self.ok = (int(words[1]), int(words[2]))
            elif words[0] == "end":
                self.end = (int(words[1]), int(words[2]))
        self.answers = {}
        for line in self._run("answers").decode().splitlines():
            words = line.split()
            self.answers[int(words[0])] = words[1:]
        self._nets = None

    def _run(self, *args):
        # Pure computation: a minute is far more than any script takes.
        return run_tool([self.path, *args], timeout=6 * WAIT, check=True,
                        stdout=subprocess.PIPE).stdout

    def run_input(self, data, *args):
        """A run with `data` on its standard input."""
        return run_tool([self.path, *args], timeout=6 * WAIT, check=True, input=data,
                        stdout=subprocess.PIPE).stdout

    def play(self, order, steps):
        """(frames, stop): frames as (kind, indices), stop "waiting" or "ended"."""
        return self._frames(self._run("play", ",".join(map(str, order)), *steps))

    def explore(self, steps):
        """The same for the explorer, whose steps may also be "ms:N" and
        "frames" (see render.cpp)."""
        return self._frames(self._run("explore", *steps))

    def fold(self, steps):
        """The same for the fold mode, with the explorer's steps."""
        return self._frames(self._run("fold", *steps))

    @staticmethod
    def _frames(out):
        frames, at = [], 0
        while True:
            eol = out.index(b"\n", at)
            kind = out[at:eol].decode()
            at = eol + 1
            if kind in ("waiting", "ended"):
                return frames, kind
            frames.append((kind, out[at:at + FRAME]))
            at += FRAME

    def nets(self):
        """Problem number -> the screen as the problem is first drawn."""
        if self._nets is None:
            self._nets = {n: self.play([n], ["show"])[0][0][1] for n in range(1, 12)}
        return self._nets


def region(indices, box):
    x1, y1, x2, y2 = box
    return b"".join(indices[y * WIDTH + x1:y * WIDTH + x2 + 1] for y in range(y1, y2 + 1))


class Placement:
    """Where the surface lies in a window of w x h pixels. At any size (the
    program's default): the largest picture that fits with the surface's
    shape, as wide as the window and 5/8 of that high or as high and 8/5 of
    that wide, rounded to the nearest pixel, centred; where that is a whole
    multiple, or with `whole` (--whole-scale) always, the largest whole
    multiple, centred. `scale` is the multiple, 0 between them; the picture
    is `pw` x `ph` window pixels from (ox, oy)."""

    def __init__(self, w, h, whole=False):
        pw = ph = None
        if not whole:
            if w * HEIGHT <= h * WIDTH:
                pw, ph = w, (2 * w * HEIGHT + WIDTH) // (2 * WIDTH)
            else:
                pw, ph = (2 * h * WIDTH + HEIGHT) // (2 * HEIGHT), h
            pw, ph = max(pw, 1), max(ph, 1)
        if pw is None or (pw % WIDTH == 0 and ph == pw // WIDTH * HEIGHT):
            s = max(1, min(w // WIDTH, h // HEIGHT))
            pw, ph = WIDTH * s, HEIGHT * s
        self.scale = pw // WIDTH if pw % WIDTH == 0 and ph == pw // WIDTH * HEIGHT else 0
        self.ox, self.oy = (w - pw) // 2, (h - ph) // 2
        self.pw, self.ph = pw, ph

    def __eq__(self, other):
        return (self.scale, self.ox, self.oy, self.pw, self.ph) == (
            other.scale, other.ox, other.oy, other.pw, other.ph)

    def __str__(self):
        what = "scale %d" % self.scale if self.scale else "%dx%d" % (self.pw, self.ph)
        return "%s at %d,%d" % (what, self.ox, self.oy)

    def surface_at(self, wx, wy):
        """The surface pixel under the centre of window pixel (wx, wy), None
        off the picture."""
        i, j = wx - self.ox, wy - self.oy
        if not (0 <= i < self.pw and 0 <= j < self.ph):
            return None
        return (2 * i + 1) * WIDTH // (2 * self.pw), (2 * j + 1) * HEIGHT // (2 * self.ph)

    @staticmethod
    def _span(s, n, big_n):
        """The window pixels (from the picture's side) whose centres lie in
        surface pixel s: the first, and one past the last."""
        def first(t):
            return max(0, -(-(2 * t * n - big_n) // (2 * big_n)))
        return first(s), first(s + 1)

    def window_at(self, point, sub=None):
        """A window pixel that shows surface pixel `point`: by default the
        one under its centre; `sub` = (a, b) the a-th across and b-th down of
        those whose centres lie in it (at a whole scale, of its block), the
        last ones for -1."""
        out = []
        subs = (None, None) if sub is None else sub
        for s, n, big_n, o, k in ((point[0], self.pw, WIDTH, self.ox, subs[0]),
                                  (point[1], self.ph, HEIGHT, self.oy, subs[1])):
            if k is None:
                out.append(o + (2 * s + 1) * n // (2 * big_n))
            else:
                first, end = self._span(s, n, big_n)
                out.append(o + (end - 1 if k < 0 else min(first + k, end - 1)))
        return tuple(out)


class Shot:
    """One xwd dump of the window (TrueColor, 32 bits per pixel); `whole`
    when the program keeps whole scales (--whole-scale)."""

    def __init__(self, data, whole=False):
        f = struct.unpack(">25I", data[:100])
        header_size, fmt, self.width, self.height = f[0], f[2], f[4], f[5]
        byte_order, bits, self.bpl = f[7], f[11], f[12]
        masks, ncolors = f[14:17], f[19]
        if fmt != 2 or bits != 32:
            raise Failure("xwd dump of %d bits per pixel, format %d" % (bits, fmt))
        self.pos = []  # byte of red, green and blue within a pixel
        for mask in masks:
            shift = (mask & -mask).bit_length() - 1
            if mask >> shift != 0xFF or shift % 8:
                raise Failure("unexpected colour mask %#x" % mask)
            self.pos.append(shift // 8 if byte_order == 0 else 3 - shift // 8)
        offset = header_size + 12 * ncolors
        self.pixels = data[offset:offset + self.bpl * self.height]
        if len(self.pixels) != self.bpl * self.height:
            raise Failure("short xwd dump")
        self.place = Placement(self.width, self.height, whole)

    def layout(self):
        """Scale and origin of the surface: the scale 0 between whole ones."""
        return self.place.scale, self.place.ox, self.place.oy

    def rgb_at(self, wx, wy):
        return tuple(self.pixels[wy * self.bpl + wx * 4 + self.pos[c]] for c in range(3))

    def channel_row(self, wy, c, x1=0, count=None, step=1):
        count = self.width - x1 if count is None else count
        at = wy * self.bpl + x1 * 4 + self.pos[c]
        return self.pixels[at:at + count * 4 * step:4 * step]

    def channels(self):
        """The surface's red, green and blue, one byte a surface pixel each,
        read at the top-left window pixel of each scaled block: what
        indices() reads, without mapping it to the palette."""
        s, ox, oy = self.layout()
        return tuple(b"".join(self.channel_row(oy + y * s, c, ox, WIDTH, s)
                              for y in range(HEIGHT)) for c in range(3))

    def indices(self, palette):
        """The surface as palette indices, read at the top-left pixel of each
        scaled block (between whole scales, at the window pixel under each
        surface pixel's centre); 255 where the colour is none of the
        palette's."""
        s, ox, oy = self.layout()
        lookup = {}
        for i, rgb in enumerate(palette):
            lookup.setdefault(rgb, i)
        out = bytearray()
        if s == 0:
            xs = [self.place.window_at((x, 0))[0] for x in range(WIDTH)]
            for y in range(HEIGHT):
                wy = self.place.window_at((0, y))[1]
                out += bytes(lookup.get(self.rgb_at(wx, wy), 255) for wx in xs)
            return bytes(out)
        for y in range(HEIGHT):
            r, g, b = (self.channel_row(oy + y * s, c, ox, WIDTH, s) for c in range(3))
            out += bytes(lookup.get(rgb, 255) for rgb in zip(r, g, b))
        return bytes(out)

    def nearest(self, point, palette):
        """The palette index nearest in colour to the window pixel under the
        centre of surface pixel `point` (between whole scales it may take in
        a little of its neighbours)."""
        rgb = self.rgb_at(*self.place.window_at(point))
        return min(range(len(palette)),
                   key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], rgb)))

    def compare(self, reference, expected, overlay=None, region=None, image=None):
        """The reference renderer's check of this dump against the picture of
        `expected` between whole scales (see cubenet_e2e_render compare):
        None when it matches, else what differs."""
        p = self.place
        args = ["compare", "window=%dx%d" % (self.width, self.height), "bpl=%d" % self.bpl,
                "rgb=%d,%d,%d" % tuple(self.pos), "picture=%d,%d,%d,%d" % (p.ox, p.oy, p.pw, p.ph),
                "overlay=" + "/".join("%d,%d,%d" % c for c in OUTLINE_RGB)]
        if region is not None:
            args.append("region=%d,%d,%d,%d" % region)
        if image is not None:
            args.append("image=%s" % image)
        out = reference.run_input(bytes(expected) + bytes(overlay or bytes(FRAME)) + self.pixels,
                                  *args).decode().split()
        if out[0] == "match":
            return None
        n, x, y = map(int, out[1:4])
        return "%d window pixels differ, first at (%d,%d): %s, not %s" % (
            n, x, y, tuple(map(int, out[4:7])), tuple(map(int, out[7:10])))

    def matches(self, expected, palette, reference=None, overlay=None):
        """True when every window pixel is the colour of its surface pixel in
        `expected`, all s x s of each block, and the margins are background.
        Between whole scales the reference renderer checks the picture of
        `expected` with `overlay` over it."""
        s, ox, oy = self.layout()
        if s == 0:
            return self.compare(reference, expected, overlay) is None
        tables = [bytes(palette[i][c] if i < len(palette) else 0 for i in range(256))
                  for c in range(3)]
        blank = [bytes([palette[0][c]]) * self.width for c in range(3)]
        built, lines = None, None
        for wy in range(self.height):
            y = (wy - oy) // s
            if 0 <= y < HEIGHT:
                if y != built:
                    row = expected[y * WIDTH:(y + 1) * WIDTH]
                    lines = []
                    for c in range(3):
                        line = bytearray(blank[c])
                        colours = row.translate(tables[c])
                        for k in range(s):
                            line[ox + k:ox + WIDTH * s:s] = colours
                        lines.append(bytes(line))
                    built = y
                want = lines
            else:
                want = blank
            for c in range(3):
                if self.channel_row(wy, c) != want[c]:
                    return False
        return True


def colours_of(indices, palette):
    """A surface of palette indices as Shot.channels() reads it."""
    return tuple(indices.translate(bytes(palette[i][c] if i < len(palette) else 0
                                         for i in range(256))) for c in range(3))


def read_ppm(path):
    """The rows of (r, g, b) of a binary PPM."""
    _magic, size, _depth, pixels = pathlib.Path(path).read_bytes().split(b"\n", 3)
    w, h = map(int, size.split())
    return [[tuple(pixels[(y * w + x) * 3:(y * w + x) * 3 + 3]) for x in range(w)]
            for y in range(h)]


def rgb_rows(indices, palette):
    unknown = (255, 0, 255)
    return [[palette[i] if i < len(palette) else unknown
             for i in indices[y * WIDTH:(y + 1) * WIDTH]] for y in range(HEIGHT)]


def surface_at(shot, at, palette):
    lookup = {rgb: i for i, rgb in enumerate(palette)}
    out = bytearray()
    for y in range(HEIGHT):
        r, g, b = (shot.channel_row(at[1] + y, c, at[0], WIDTH) for c in range(3))
        out += bytes(lookup.get(rgb, 255) for rgb in zip(r, g, b))
    return bytes(out)
