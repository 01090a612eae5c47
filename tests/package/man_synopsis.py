#!/usr/bin/env python3
"""The manual page's synopsis, as groff renders it for a terminal, says what
the program's own usage says, with the program's and the options' names in
bold and everything between them (brackets, bars, spaces) in roman.

man_synopsis.py GROFF PAGE PROGRAM
"""

import os
import re
import subprocess
import sys


def fonts_of(line):
    """The characters of a line that grotty wrote in its overstriking form,
    each with its font: B (c BS c), I (_ BS c) or R."""
    out = []
    i = 0
    while i < len(line):
        if i + 2 < len(line) and line[i + 1] == "\b":
            first, shown = line[i], line[i + 2]
            i += 3
            font = "B" if first == shown else "I"
            # Bold italic: _ BS c BS c.
            while i + 1 < len(line) and line[i] == "\b":
                font = "B"
                i += 2
            out.append((shown, font))
        else:
            out.append((line[i], "R"))
            i += 1
    return out


def marked(chars):
    """Runs of bold as **...** and of italic as _..._; roman as it is (grotty
    writes spaces plain, so they are roman too)."""
    text = ""
    font = "R"
    marks = {"R": "", "B": "**", "I": "_"}
    for c, f in chars:
        if f != font:
            text += marks[font] + marks[f]
            font = f
        text += c
    return (text + marks[font]).rstrip()


def synopsis(groff, page):
    rendered = subprocess.run(
        [groff, "-k", "-man", "-Tutf8", "-P-c", "-ww", page],
        capture_output=True, text=True, check=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
    if rendered.stderr:
        sys.exit("FAIL: groff warns: " + rendered.stderr)
    lines = rendered.stdout.splitlines()
    plain = ["".join(c for c, _ in fonts_of(line)) for line in lines]
    start = plain.index("SYNOPSIS") + 1
    end = next(i for i in range(start, len(plain)) if re.match(r"\S", plain[i]))
    return [marked(fonts_of(lines[i])).strip() for i in range(start, end) if plain[i].strip()]


def usage(program):
    text = subprocess.run([program, "--help"], capture_output=True, text=True,
                          check=True).stdout.splitlines()
    first = text[0]
    if not first.startswith("Usage: "):
        sys.exit("FAIL: the program's help begins " + repr(first))
    forms = [first[len("Usage: "):]]
    forms += [line.strip() for line in text[1:] if re.match(r"\s+cubenet\b", line)]
    # The names in bold, every other character roman.
    return [re.sub(r"(cubenet|--[a-z-]+)", r"**\1**", form) for form in forms]


def main():
    groff, page, program = sys.argv[1:]
    got = synopsis(groff, page)
    want = usage(program)
    if got != want:
        sys.exit("FAIL: the manual's synopsis renders as\n  " + "\n  ".join(got) +
                 "\nwhere the program's usage is\n  " + "\n  ".join(want))
    print("synopsis:\n  " + "\n  ".join(got))


if __name__ == "__main__":
    main()
