"""Compares a window's _NET_WM_ICON (xprop -notype 32c output) with a
palette PNG written by the icon tool: icon_matches.py XPROP.txt ICON.png"""
import re
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, palette, alpha = 8, b"", [], b""
    while at < len(data):
        (n,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 3), "not an 8-bit palette PNG"
        elif kind == b"PLTE":
            palette = [body[i:i + 3] for i in range(0, n, 3)]
        elif kind == b"tRNS":
            alpha = body
        elif kind == b"IDAT":
            idat += body
        at += 12 + n
    raw = zlib.decompress(idat)
    argb = []
    for y in range(height):
        row = raw[y * (width + 1):(y + 1) * (width + 1)]
        assert row[0] == 0, "filtered row"
        for index in row[1:]:
            a = alpha[index] if index < len(alpha) else 255
            r, g, b = palette[index]
            argb.append(0 if a == 0 else (a << 24 | r << 16 | g << 8 | b))
    return width, height, argb


def main():
    text = open(sys.argv[1]).read()
    numbers = [int(v, 0) for v in re.findall(r"0x[0-9a-fA-F]+|\d+", text.split("=", 1)[1])]
    width, height, pixels = read_png(sys.argv[2])
    # The property may hold several images: width, height, then the pixels.
    at = 0
    while at + 2 <= len(numbers):
        w, h = numbers[at], numbers[at + 1]
        image = numbers[at + 2:at + 2 + w * h]
        if (w, h) == (width, height):
            # Fully transparent pixels may carry any colour.
            window = [0 if p >> 24 == 0 else p for p in image]
            if window == pixels:
                print(f"window icon {w}x{h} equals {sys.argv[2]}")
                return 0
            wrong = sum(1 for a, b in zip(window, pixels) if a != b)
            print(f"window icon {w}x{h}: {wrong} pixels differ from {sys.argv[2]}")
            return 1
        at += 2 + w * h
    print(f"no {width}x{height} image in the window icon")
    return 1


if __name__ == "__main__":
    sys.exit(main())
