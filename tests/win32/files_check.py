#!/usr/bin/env python3
"""The files of the Windows build as Windows and its users read them.

files_check.py resources CUBENET.EXE VERSION LICENSE
    cubenet.exe's resources: every one in one language, Japanese; the icon,
    its group, the manifest and the version information among them; and the
    version information's fields, decoded from the resource's bytes
    (UTF-16), as Explorer's Properties, Task Manager and "Open with" show
    them (wrestool, of icoutils, lists and extracts the resources).

files_check.py zip ZIP VERSION
    The zip as a user unpacks it: one folder with the program and its text
    files; each text as Notepad reads it well (UTF-8 with its byte order
    mark, CRLF line ends, lines that fit a window without wrapping); the
    texts of the project's own naming no file that the folder does not
    hold; and the README the user's one, Japanese first, then English.
"""

import re
import struct
import subprocess
import sys
import unicodedata
import zipfile


class Failure(Exception):
    pass


JAPANESE = 0x0411
UTF16 = 1200  # the code page of the strings, in the translation table
# Resource types: 3 icon images, 14 the icon group, 16 the version, 24 the
# manifest.
TYPES = {3: "icon", 14: "icon group", 16: "version", 24: "manifest"}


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


def check_resources(exe, version, license_path):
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



FILES = ["cubenet.exe", "README.txt", "LICENSE.txt", "SHINONOME-NOTICE.txt",
         "MINGW-W64-COPYRIGHT.txt"]
# Written for the folder (the last one is Debian's copyright of mingw-w64,
# as it is).
OWN_TEXTS = ["README.txt", "LICENSE.txt", "SHINONOME-NOTICE.txt"]
COLUMNS = 78
# A file name as a text would name one: a path of folders (not a web
# address, nor words such as "and/or"), or a name with an extension of the
# kinds a folder might hold.
EXTENSION = re.compile(r"[\w.-]+\.(?:txt|exe|cpp|h|md|png|ico|dll|msi|zip)$")


def named_files(line):
    for token in re.split(r"[\s()\[\]<>「」\"'`]+", line):
        token = token.strip(".,;:!?")
        if "://" in token or "@" in token:
            continue
        parts = token.split("/")
        if len(parts) > 1 and all(re.fullmatch(r"[\w.-]+", p) for p in parts):
            if len(parts) > 2 or re.search(r"[._A-Z-]", parts[-1]):
                yield token
        elif EXTENSION.match(token):
            yield token


def width(line):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)


def japanese(line):
    return any("\u3040" <= c <= "\u30ff" or "\u4e00" <= c <= "\u9fff" for c in line)


# What is built into cubenet.exe, by the names LICENSE.txt must give them,
# and the licence text that must go with them: the font, mingw-w64's
# runtime and winpthreads, and GCC's runtime libraries (linked statically,
# under the GPL with the GCC Runtime Library Exception).
BUILT_IN = ["Shinonome", "mingw-w64", "winpthreads", "libstdc++", "libgcc", "libssp"]
LICENCE_TEXTS = ["GCC RUNTIME LIBRARY EXCEPTION", "1. Grant of Additional Permission.",
                 "2. No Weakening of GCC Copyleft."]
# What README.txt tells in each of its languages: every option of the
# program, and the lines that install the package silently and remove it.
OPTIONS = ["--explore", "--fold", "--whole-scale", "--help", "--version"]
MSIEXEC = ["msiexec /i cubenet-%s-windows-x64.msi /qn", "msiexec /x cubenet-%s-windows-x64.msi /qn"]


def check_zip(path, version):
    top = "cubenet-%s-windows-x64/" % version
    with zipfile.ZipFile(path) as z:
        names = [n for n in z.namelist() if not n.endswith("/")]
        want = sorted(top + f for f in FILES)
        if sorted(names) != want:
            raise Failure("holds %s, not %s" % (sorted(names), want))
        texts = {f: z.read(top + f) for f in FILES if f.endswith(".txt")}
    for name, raw in texts.items():
        if not raw.startswith(b"\xef\xbb\xbf"):
            raise Failure("%s has no UTF-8 byte order mark" % name)
        try:
            text = raw[3:].decode("utf-8")
        except UnicodeDecodeError as e:
            raise Failure("%s is not UTF-8: %s" % (name, e))
        if re.search(r"\r(?!\n)|(?<!\r)\n", text):
            raise Failure("%s has a line end other than CRLF" % name)
        if not text.endswith("\r\n"):
            raise Failure("%s does not end its last line" % name)
    for name in OWN_TEXTS:
        lines = texts[name][3:].decode("utf-8").split("\r\n")
        for n, line in enumerate(lines, 1):
            if width(line) > COLUMNS:
                raise Failure("%s line %d is %d columns wide (at most %d): %s"
                              % (name, n, width(line), COLUMNS, line))
            for named in named_files(line):
                # The installer package, which comes beside the folder.
                if named not in FILES and named != "cubenet-%s-windows-x64.msi" % version:
                    raise Failure("%s line %d names %s, which the folder does not hold: %s"
                                  % (name, n, named, line))
    licence = texts["LICENSE.txt"][3:].decode("utf-8")
    missing = [name for name in BUILT_IN if not re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(name),
                                                         licence)]
    missing += [text for text in LICENCE_TEXTS if text not in licence]
    if missing:
        raise Failure("LICENSE.txt does not name or hold: %s" % ", ".join(missing))
    readme = texts["README.txt"][3:].decode("utf-8").split("\r\n")
    first_japanese = next((n for n, line in enumerate(readme) if japanese(line)), None)
    first_english = next((n for n, line in enumerate(readme)
                          if re.search(r"[A-Za-z]+ [a-z]+ [a-z]+", line) and not japanese(line)),
                         None)
    if first_japanese is None or first_english is None or first_japanese > first_english:
        raise Failure("the README is not Japanese first, then English")
    halves = {"Japanese": readme[:first_english], "English": readme[first_english:]}
    for language, lines in halves.items():
        text = "\n".join(lines)
        missing = [o for o in OPTIONS if not re.search(r"%s(?![\w-])" % o, text)]
        missing += [m % version for m in MSIEXEC if m % version not in text]
        if missing:
            raise Failure("the README's %s does not tell %s" % (language, ", ".join(missing)))
    if any(re.search(r"\]\(|^#+ |^```", line) for line in readme):
        raise Failure("the README holds Markdown, which Notepad shows as it is")
    print("%s: %s, each text UTF-8 with its mark and CRLF" % (path, ", ".join(FILES)))



CHECKS = {"resources": (check_resources, 3), "zip": (check_zip, 2)}


def main():
    check, count = CHECKS.get(sys.argv[1] if len(sys.argv) > 1 else "", (None, 0))
    if check is None or len(sys.argv) != count + 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        check(*sys.argv[2:])
    except Failure as e:
        print("%s: %s" % (sys.argv[2], e), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
