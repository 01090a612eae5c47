#!/usr/bin/env python3
"""Writes the surfaces that the reference renderer plays as PNG files.

Usage: render_png.py RENDERER OUT_PREFIX [--only N,M,...] MODE ARG...
  RENDERER    the built cubenet_e2e_render (build/test/tests/e2e/...)
  MODE ARG... what the renderer is given: "play ORDER STEP..." or
              "explore STEP..." (see tests/e2e/render.cpp)
Each surface it writes becomes OUT_PREFIX-NNN-KIND.png, NNN counting from 0
and KIND "wait", "pause" or "frame"; --only keeps those numbers. For
pictures of the explorer, e.g. the middle and the end of a fold:
  python3 tools/render_png.py build/test/tests/e2e/cubenet_e2e_render pic \\
    --only 53,91 explore frames click:30,190 ... click:175,220 show
"""

import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from xwd2png import write_png  # noqa: E402

WIDTH, HEIGHT = 640, 400


def main():
    args = sys.argv[1:]
    if len(args) < 3:
        sys.exit(__doc__)
    render, prefix, rest = args[0], args[1], args[2:]
    only = None
    if rest[0] == "--only":
        only = {int(n) for n in rest[1].split(",")}
        rest = rest[2:]
    palette = [tuple(map(int, line.split())) for line in subprocess.run(
        [render, "palette"], check=True, capture_output=True, text=True).stdout.splitlines()]
    out = subprocess.run([render] + rest, check=True, capture_output=True).stdout
    pos, n = 0, 0
    while pos < len(out):
        end = out.index(b"\n", pos)
        kind = out[pos:end].decode()
        pos = end + 1
        if kind in ("waiting", "ended"):
            break
        pixels = out[pos:pos + WIDTH * HEIGHT]
        pos += WIDTH * HEIGHT
        if only is None or n in only:
            rows = [[palette[i] for i in pixels[y * WIDTH:(y + 1) * WIDTH]] for y in range(HEIGHT)]
            write_png(f"{prefix}-{n:03d}-{kind}.png", rows)
        n += 1
    print(f"{n} surfaces, the run {kind}")


if __name__ == "__main__":
    main()
