#!/usr/bin/env python3
"""The Windows zip as a user unpacks it: one folder with the program and its
text files; each text as Notepad reads it well (UTF-8 with its byte order
mark, CRLF line ends, lines that fit a window without wrapping); the texts
of the project's own naming no file that the folder does not hold; and the
README the user's one, Japanese first, then English.

Usage: zip_check.py ZIP VERSION"""

import re
import sys
import unicodedata
import zipfile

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


class Failure(Exception):
    pass


def width(line):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)


def japanese(line):
    return any("\u3040" <= c <= "\u30ff" or "\u4e00" <= c <= "\u9fff" for c in line)


def check(path, version):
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
                if named not in FILES:
                    raise Failure("%s line %d names %s, which the folder does not hold: %s"
                                  % (name, n, named, line))
    readme = texts["README.txt"][3:].decode("utf-8").split("\r\n")
    first_japanese = next((n for n, line in enumerate(readme) if japanese(line)), None)
    first_english = next((n for n, line in enumerate(readme)
                          if re.search(r"[A-Za-z]+ [a-z]+ [a-z]+", line) and not japanese(line)),
                         None)
    if first_japanese is None or first_english is None or first_japanese > first_english:
        raise Failure("the README is not Japanese first, then English")
    if any(re.search(r"\]\(|^#+ |^```", line) for line in readme):
        raise Failure("the README holds Markdown, which Notepad shows as it is")
    print("%s: %s, each text UTF-8 with its mark and CRLF" % (path, ", ".join(FILES)))


def main():
    if len(sys.argv) != 3:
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
