#!/usr/bin/env python3
"""Two clean builds of the same source make the same cubenet.exe and the
same Windows Installer package, byte for byte.

The builds differ in all that a builder's machine may: the source's path
(reached through links of other names and depths), the build folder's, the
time of day (the second build starts once the first has ended), the time
zone and the locale. Each builds the program and the package, no tests; then
the .exe as linked (with its debug information, where paths would show),
the .exe as installed (stripped, as the package and the zip hold it) and the
package are compared. Without --msi (no wixl), only the .exe as linked.
With --host-tools, both builds take the build machine's tools (the icon's
renderer among them) from there instead of building them again; each build
still runs them. SOURCE_DATE_EPOCH is left unset, as a developer leaves it: the
package takes the date of the source's last commit. A source that is no git
work tree gets a SOURCE_DATE_EPOCH of its own for both builds.

Usage: builds_alike.py --source DIR --work DIR --toolchain FILE
                       --build-type TYPE --version X.Y.Z [--msi]
                       [--host-tools DIR] [--generator NAME] [--jobs N]
"""

import argparse
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import time

# What each build is made to differ in, beside its own paths.
BUILDS = [
    ("a", "src", "build", {"TZ": "UTC", "LC_ALL": "C"}),
    ("b/at/another/depth", "the-source", "x/y/build-of-b",
     {"TZ": "Asia/Tokyo", "LC_ALL": "C.UTF-8"}),
]


class Failure(Exception):
    pass


def build(args, where, source_name, build_name, env):
    """A clean build in `where`; returns the build folder."""
    top = pathlib.Path(args.work) / where
    top.mkdir(parents=True)
    source = top / source_name
    source.symlink_to(pathlib.Path(args.source).resolve(), target_is_directory=True)
    folder = top / build_name
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("SOURCE_DATE_EPOCH", "TZ", "LC_ALL", "LANG")}
    environment.update(env)
    if args.epoch:
        environment["SOURCE_DATE_EPOCH"] = args.epoch
    configure = ["cmake", "-S", str(source), "-B", str(folder),
                 "-DCMAKE_TOOLCHAIN_FILE=" + args.toolchain,
                 "-DCMAKE_BUILD_TYPE=" + args.build_type, "-DCUBENET_TESTS=OFF"]
    if args.host_tools:
        configure.append("-DCUBENET_HOST_TOOLS_DIR=" + args.host_tools)
    if args.generator:
        configure += ["-G", args.generator]
    targets = ["cubenet"] + (["cubenet_msi"] if args.msi else [])
    for command in (configure, ["cmake", "--build", str(folder), "-j", str(args.jobs),
                                "--target", *targets]):
        run = subprocess.run(command, env=environment, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT)
        if run.returncode != 0:
            raise Failure("%s failed:\n%s" % (" ".join(command),
                                              run.stdout.decode(errors="replace")[-3000:]))
    return folder


def pe_fields(data):
    """The byte ranges of a PE file's header fields that builds tend to
    differ in, by name."""
    if data[:2] != b"MZ":
        return []
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    optional = pe + 24
    return [("the header's TimeDateStamp", pe + 8, pe + 12),
            ("the header's CheckSum", optional + 64, optional + 68)]


def differences(a, b):
    """Where two files differ: their sizes, or the differing byte ranges
    (the first few), named where they are PE header fields."""
    if len(a) != len(b):
        return ["%d bytes against %d" % (len(a), len(b))]
    ranges, start = [], None
    for i in range(len(a) + 1):
        same = i == len(a) or a[i] == b[i]
        if not same and start is None:
            start = i
        elif same and start is not None:
            ranges.append((start, i))
            start = None
    named = pe_fields(a)
    out = []
    for lo, hi in ranges[:8]:
        names = [n for n, f_lo, f_hi in named if lo < f_hi and f_lo < hi]
        out.append("bytes %#x to %#x%s" % (lo, hi - 1,
                                           " (%s)" % ", ".join(names) if names else ""))
    if len(ranges) > 8:
        out.append("and %d more ranges" % (len(ranges) - 8))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--toolchain", required=True)
    parser.add_argument("--build-type", required=True)
    parser.add_argument("--generator")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--version", required=True)
    parser.add_argument("--msi", action="store_true", help="the package too")
    parser.add_argument("--host-tools", help="the tools of tools/ built already, for both builds")
    args = parser.parse_args()
    args.toolchain = str(pathlib.Path(args.toolchain).resolve())
    args.epoch = None
    git = shutil.which("git")
    if not git or subprocess.run([git, "-C", args.source, "rev-parse"], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL).returncode != 0:
        args.epoch = str(int(time.time()))
        print("no git work tree: both builds with SOURCE_DATE_EPOCH=%s" % args.epoch)
    work = pathlib.Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    msi = "cubenet-%s-windows-x64.msi" % args.version
    files = ["cubenet.exe"]
    if args.msi:
        files += ["src/hosts/win32/msi-stage/cubenet.exe", msi]
    try:
        folders = []
        for where, source_name, build_name, env in BUILDS:
            began = time.monotonic()
            folders.append(build(args, where, source_name, build_name, env))
            print("built in %s (%s) in %.1f s" % (
                folders[-1], ", ".join("%s=%s" % kv for kv in env.items()),
                time.monotonic() - began))
        wrong = []
        for name in files:
            a, b = ((f / name).read_bytes() for f in folders)
            found = differences(a, b)
            if found:
                wrong.append("%s differs: %s" % (name, "; ".join(found)))
            else:
                print("%s: the same %d bytes" % (name, len(a)))
        if wrong:
            raise Failure("\n".join(wrong))
    except Failure as e:
        print("FAIL: %s\n(the builds are kept in %s)" % (e, work), file=sys.stderr)
        return 1
    shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
