#!/usr/bin/env python3
"""The .ico that Explorer shows, as Windows reads it: an icon directory of
the expected sizes, 4-bit bitmaps whose transparency mask covers exactly the
background pixels, rows bottom up, and a 256-pixel PNG.

Usage: ico_check.py CUBENET.ICO
"""

import struct
import sys
import zlib

SIZES = [16, 20, 24, 32, 40, 48, 64, 256]
SHADED = (128, 56, 30)  # the shaded face's colour as the bitmap stores it: blue, green, red


def fail(what):
    print("ico_check: " + what, file=sys.stderr)
    sys.exit(1)


def check_bitmap(size, image):
    header = struct.unpack("<IiiHHIIiiII", image[:40])
    size_field, width, height, planes, bits, compression, _, _, _, used, _ = header
    if (size_field, width, height, planes, bits, compression) != (40, size, 2 * size, 1, 4, 0):
        fail("%d px: header %s is not a 4-bit bitmap of %d x 2*%d" % (size, header, size, size))
    colours = used or 16
    palette = [tuple(image[40 + 4 * i:43 + 4 * i]) for i in range(colours)]
    stride, mask_stride = ((size * 4 + 31) // 32) * 4, ((size + 31) // 32) * 4
    pixels = image[40 + 4 * colours:]
    if len(pixels) != (stride + mask_stride) * size:
        fail("%d px: %d bytes of pixels, not %d" % (size, len(pixels),
                                                    (stride + mask_stride) * size))
    shaded, drawn = [], []
    for y in range(size):  # y from the top; the rows are stored bottom up
        row = pixels[(size - 1 - y) * stride:]
        mask = pixels[stride * size + (size - 1 - y) * mask_stride:]
        for x in range(size):
            index = row[x // 2] >> 4 if x % 2 == 0 else row[x // 2] & 15
            transparent = mask[x // 8] >> (7 - x % 8) & 1
            if transparent != (index == 0):
                fail("%d px: pixel (%d, %d) has index %d but mask bit %d" % (
                    size, x, y, index, transparent))
            if index:
                drawn.append((x, y))
            if index and palette[index] == SHADED:
                shaded.append((x, y))
    if not drawn or not shaded:
        fail("%d px: nothing drawn, or no shaded square" % size)
    # The net is a cross of squares, centred, its shaded square at the far
    # left of the middle row: a bitmap upside down or with its pixel pairs
    # swapped would put it elsewhere.
    xs, ys = [p[0] for p in drawn], [p[1] for p in drawn]
    if abs((min(xs) + max(xs)) - (size - 1)) > 2 or abs((min(ys) + max(ys)) - (size - 1)) > 2:
        fail("%d px: the net is not centred: %d..%d x %d..%d" % (size, min(xs), max(xs),
                                                                  min(ys), max(ys)))
    sx = [p[0] for p in shaded]
    sy = [p[1] for p in shaded]
    if max(sx) > min(xs) + (max(xs) - min(xs)) // 3:
        fail("%d px: the shaded square is not at the left" % size)
    if abs((min(sy) + max(sy)) - (min(ys) + max(ys))) > 2:
        fail("%d px: the shaded square is not in the middle row" % size)


def check_png(size, image):
    if image[:8] != b"\x89PNG\r\n\x1a\n":
        fail("%d px: not a PNG" % size)
    at, chunks = 8, {}
    while at < len(image):
        length, kind = struct.unpack(">I4s", image[at:at + 8])
        data = image[at + 8:at + 8 + length]
        if zlib.crc32(kind + data) != struct.unpack(">I", image[at + 8 + length:at + 12 + length])[0]:
            fail("%d px: bad CRC in %s" % (size, kind))
        chunks.setdefault(kind, b"")
        chunks[kind] += data
        at += 12 + length
    width, height = struct.unpack(">II", chunks[b"IHDR"][:8])
    if (width, height) != (size, size) or b"IEND" not in chunks:
        fail("%d px: PNG of %d x %d" % (size, width, height))
    raw = zlib.decompress(chunks[b"IDAT"])
    if len(raw) != size * (size + 1):  # 8-bit indices, a filter byte a row
        fail("%d px: %d bytes of image data" % (size, len(raw)))


def main():
    data = open(sys.argv[1], "rb").read()
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    if (reserved, kind) != (0, 1):
        fail("not an icon file")
    sizes = []
    for i in range(count):
        w, h, colours, _, planes, bits, length, offset = struct.unpack(
            "<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
        size = w or 256
        if (h or 256) != size or offset + length > len(data):
            fail("entry %d: %d x %d at %d+%d" % (i, w, h, offset, length))
        image = data[offset:offset + length]
        if image[:4] == b"\x89PNG":
            check_png(size, image)
        else:
            if colours != 16 or bits != 4:
                fail("%d px: directory says %d colours, %d bits" % (size, colours, bits))
            check_bitmap(size, image)
        sizes.append(size)
    if sizes != SIZES:
        fail("sizes %s, not %s" % (sizes, SIZES))
    print("icon sizes: %s" % " ".join(map(str, sizes)))


if __name__ == "__main__":
    main()
