#!/usr/bin/env python3
"""What the tests that start X servers leave behind: a socket or a lock of
an X server of theirs, or a process of theirs still running.

The tests name a record file in CUBENET_X_RECORD, into which every Xvfb
that they start writes its display number, process id, start time and its
socket's identity (see record_x_server in e2e_x11.py, and its like in
tests/web/support/webkit.mjs and tests/package/deb_starts.sh); every
process that they start carries CUBENET_X_RECORD in its environment.
Only what the record and that mark name is looked at: the X servers that
others run on the same machine at the same time are none of this.

Usage: left_behind.py RECORD           reports, and ends and removes what it
                                       finds; status 1 if it found anything
       left_behind.py RECORD --clear   empties the record, before the tests
"""

import os
import pathlib
import signal
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from e2e_x11 import left_files, process_start_time  # noqa: E402


def ancestors():
    """This process and the ones it runs under."""
    out, pid = set(), os.getpid()
    while pid > 1 and pid not in out:
        out.add(pid)
        try:
            stat = pathlib.Path("/proc/%d/stat" % pid).read_text()
        except OSError:
            break
        pid = int(stat.rsplit(")", 1)[1].split()[1])
    return out


def marked_processes(record):
    """The processes, but this one and its ancestors, whose environment
    names `record` as CUBENET_X_RECORD: (pid, command line)."""
    mark = b"CUBENET_X_RECORD=" + os.fsencode(record)
    mine = ancestors()
    found = []
    for entry in pathlib.Path("/proc").iterdir():
        if not entry.name.isdigit() or int(entry.name) in mine:
            continue
        try:
            if mark not in (entry / "environ").read_bytes().split(b"\0"):
                continue
            command = (entry / "cmdline").read_bytes().replace(b"\0", b" ").decode(errors="replace")
        except OSError:
            continue
        found.append((int(entry.name), command.strip()))
    return found


def servers(record):
    """The X servers of the record: (display number, pid, start time, the
    identity of its socket or None)."""
    try:
        lines = pathlib.Path(record).read_text().splitlines()
    except FileNotFoundError:
        return []
    out = []
    for line in lines:
        words = line.split()
        if words:
            socket = " ".join(words[3:5]) if words[3] != "-" else None
            out.append((int(words[0]), int(words[1]), int(words[2]), socket))
    return out


def main():
    if len(sys.argv) == 3 and sys.argv[2] == "--clear":
        pathlib.Path(sys.argv[1]).write_text("")
        return 0
    if len(sys.argv) != 2:
        print(__doc__.strip().split("\n\n")[-1], file=sys.stderr)
        return 2
    record = os.path.abspath(sys.argv[1])
    found, processes = [], {}
    recorded = servers(record)
    for number, pid, started, socket in recorded:
        if process_start_time(pid) == started:
            processes[pid] = "Xvfb :%d" % number
        else:
            found += ["%s of Xvfb :%d (process %d)" % (path, number, pid)
                      for path in left_files(number, pid, socket)]
    # A process that is ending as the tests end has a few seconds to go.
    deadline = time.monotonic() + 10
    while marked_processes(record) and time.monotonic() < deadline:
        time.sleep(0.2)
    for pid, command in marked_processes(record):
        processes.setdefault(pid, command)
    found += ["process %d still runs: %s" % item for item in sorted(processes.items())]
    print("%d X servers started by the tests" % len(recorded))
    if not found:
        print("nothing left behind")
        return 0
    print("left behind:\n  " + "\n  ".join(found))
    # Ended and removed, so that the next run does not meet them: asked
    # first (an X server asked to end removes its own socket and lock).
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in processes:
            try:
                os.kill(pid, sig)
            except OSError:
                pass
        deadline = time.monotonic() + 5
        while any(pathlib.Path("/proc/%d" % pid).exists() for pid in processes) and \
                time.monotonic() < deadline:
            time.sleep(0.1)
    for number, pid, _, socket in recorded:
        for path in left_files(number, pid, socket):
            try:
                path.unlink()
            except OSError:
                pass
    return 1


if __name__ == "__main__":
    sys.exit(main())
