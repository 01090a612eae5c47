#!/usr/bin/env python3
"""cubenet.exe's resources as Windows reads them: every resource in one
language, Japanese; the icon, its group, the manifest and the version
information among them; and the version information's fields, decoded from
the resource's bytes (UTF-16), as Explorer's Properties, Task Manager and
"Open with" show them.

Usage: resources_check.py CUBENET.EXE VERSION LICENSE
(wrestool, of icoutils, lists and extracts the resources)."""

import re
import struct
import subprocess
import sys

JAPANESE = 0x0411
UTF16 = 1200  # the code page of the strings, in the translation table
# Resource types: 3 icon images, 14 the icon group, 16 the version, 24 the
# manifest.
TYPES = {3: "icon", 14: "icon group", 16: "version", 24: "manifest"}


class Failure(Exception):
    pass


def wrestool(*args):
    run = subprocess.run(["wrestool", *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if run.returncode != 0:
        raise Failure("wrestool %s: %s" % (" ".join(args), run.stderr.decode(errors="replace")))
    return run.stdout


def aligned(offset):
    return (offset + 3) & ~3


def block(data, offset):
    """One block of the version resource: (key, value, children), and the
    offset after it. A text value (type 1) counts its length in UTF-16
    units, a binary one in bytes."""
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    if length < 6 or end > len(data):
        raise Failure("a version block of %d bytes at %d runs past the resource" % (length, offset))
    at = offset + 6
    key_end = at
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at:key_end].decode("utf-16-le")
    at = aligned(key_end + 2)
    if kind == 1:
        raw = data[at:at + 2 * value_length]
        value = raw.decode("utf-16-le").rstrip("\0")
        at += 2 * value_length
    else:
        value = data[at:at + value_length]
        at += value_length
    children = []
    at = aligned(at)
    while at < end:
        child, at = block(data, at)
        children.append(child)
        at = aligned(at)
    return (key, value, children), end


def version_info(exe):
    raw = wrestool("-x", "--raw", "-t", "16", exe)
    (key, fixed, children), _ = block(raw, 0)
    if key != "VS_VERSION_INFO":
        raise Failure("the version resource starts with %r" % key)
    signature, _, ms, ls = struct.unpack_from("<IIII", fixed)
    if signature != 0xFEEF04BD:
        raise Failure("no fixed file information in the version resource")
    numbers = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    strings, translations = {}, []
    for name, _, inner in children:
        if name == "StringFileInfo":
            for table, _, values in inner:
                strings[table] = {k: v for k, v, _ in values}
        elif name == "VarFileInfo":
            for var, value, _ in inner:
                if var == "Translation":
                    translations += [struct.unpack_from("<HH", value, i)
                                     for i in range(0, len(value), 4)]
    return numbers, strings, translations


def check(exe, version, license_path):
    listing = wrestool("-l", exe).decode()
    found = re.findall(r"--type=(\d+) --name=(\S+) --language=(\d+)", listing)
    if not found:
        raise Failure("no resources listed:\n" + listing)
    languages = sorted({int(lang) for _, _, lang in found})
    if languages != [JAPANESE]:
        raise Failure("resources in the languages %s, not all in 0x%04x (Japanese)" % (
            ", ".join("0x%04x" % lang for lang in languages), JAPANESE))
    types = {int(t) for t, _, _ in found}
    for t, what in TYPES.items():
        if t not in types:
            raise Failure("no %s resource (type %d)" % (what, t))

    numbers, strings, translations = version_info(exe)
    want_numbers = tuple(int(n) for n in version.split(".")) + (0,)
    if numbers != want_numbers:
        raise Failure("file version %s, not %s" % (numbers, want_numbers))
    if translations != [(JAPANESE, UTF16)]:
        raise Failure("translations %s, not Japanese in UTF-16" % translations)
    table = "%04X%04X" % (JAPANESE, UTF16)
    if list(strings) != [table]:
        raise Failure("string tables %s, not the one of the translation, %s" % (list(strings), table))
    with open(license_path, encoding="utf-8") as f:
        holder = re.search(r"^Copyright \(c\) (.+)$", f.read(), re.M).group(1)
    want = {
        "CompanyName": "The cubenet developers",
        "FileDescription": "立方体の展開図",
        "FileVersion": version,
        "InternalName": "cubenet",
        "LegalCopyright": "Copyright © " + holder,
        "OriginalFilename": "cubenet.exe",
        "ProductName": "cubenet",
        "ProductVersion": version,
    }
    got = strings[table]
    wrong = ["%s: %r, not %r" % (k, got.get(k), v) for k, v in want.items() if got.get(k) != v]
    wrong += ["%s: %r, not expected" % (k, v) for k, v in got.items() if k not in want]
    if wrong:
        raise Failure("version fields:\n  " + "\n  ".join(wrong))
    for k, v in got.items():
        print("%s: %s" % (k, v))


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        check(*sys.argv[1:])
    except Failure as e:
        print("%s: %s" % (sys.argv[1], e), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
