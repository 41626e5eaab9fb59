#!/usr/bin/env python3
"""Ctrl+C during `tessik batch` under Wine: the row in progress is finished and its
dongle closed, the summary printed, and the exit code is 130.

Wine turns SIGINT into Ctrl+C for a console program. The signal goes to the program's
own process, found by its command line and environment: a 64-bit program started by
`wine` runs behind start.exe, so the shell's child is not the program.

    interrupt_test.py EMULATOR TESSIK_EXE SIMULATED_DLL
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from wine_process import program_process

ROWS = 400


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def wait_for(condition, seconds, what):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    fail("no " + what + " within " + str(seconds) + " s")


def lines_of(path):
    try:
        with open(path, encoding="utf-8", errors="replace", newline="") as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def main():
    emulator, tessik, library = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="tessik-interrupt-")
    try:
        shutil.copy(tessik, os.path.join(work, "tessik.exe"))
        shutil.copy(library, os.path.join(work, "Tessik.dll"))
        state = os.path.join(work, "state.txt")
        journal = os.path.join(work, "journal.log")
        with open(state, "w") as f:
            f.write("tessik-sim-state 1\nattach 3\n")
        with open(os.path.join(work, "rows.csv"), "w") as f:
            f.write("uid,block,text\n")
            for row in range(ROWS):
                f.write("%d,%d,row %d\n" % (1 + row % 3, row % 5, row))
        env = dict(os.environ, TESSIK_SIM_STATE=state, TESSIK_SIM_LOG=journal)
        with open(os.path.join(work, "out.txt"), "wb") as out, open(os.path.join(work, "err.txt"), "wb") as err:
            run = subprocess.Popen([emulator, "tessik.exe", "batch", "rows.csv", "--json"], cwd=work, env=env,
                                   stdin=subprocess.DEVNULL, stdout=out, stderr=err)
            try:
                # A few rows done: the handler is in place and the batch is under way.
                wait_for(lambda: sum(line.startswith("TSK_Close") for line in lines_of(journal)) >= 6, 120,
                         "rows written")
                pid = wait_for(lambda: program_process(state), 30, "tessik.exe process")
                os.kill(pid, signal.SIGINT)
                code = run.wait(timeout=120)
            finally:
                if run.poll() is None:
                    run.kill()
                    run.wait()
        out = lines_of(os.path.join(work, "out.txt"))
        err = lines_of(os.path.join(work, "err.txt"))
        calls = lines_of(journal)
        if code != 130:
            fail("exit code %d, not 130; standard error: %r" % (code, err[-3:]))
        if len(err) < 2:
            fail("no summary: %r" % err)
        stopped = re.fullmatch(r"tessik: interrupted before line (\d+): (\d+) of %d rows not done" % ROWS, err[-2])
        summary = re.fullmatch(r"(\d+) written, 0 failed", err[-1])
        if not stopped or not summary:
            fail("standard error ends %r" % err[-2:])
        written = int(summary.group(1))
        if not 0 < written < ROWS or int(stopped.group(2)) != ROWS - written or int(stopped.group(1)) != written + 2:
            fail("the counts do not add up: %r" % err[-2:])
        rows, summary_object = out[:-1], out[-1] if out else ""
        if len(rows) != written or not all('"ok":true' in line for line in rows):
            fail("%d JSON rows for %d written" % (len(rows), written))
        if ('"summary":true,"written":%d,"failed":0,"notDone":%d,"interrupted":true,"ok":false' % (
                written, ROWS - written)) not in summary_object:
            fail("the JSON summary is %r" % summary_object)
        # Each row done is written once and read back once; nothing of the next row was begun.
        for entry in ("TSK_Write", "TSK_Read"):
            count = sum(line.startswith(entry + " ") for line in calls)
            if count != written:
                fail("%d calls of %s for %d rows written" % (count, entry, written))
        open_handle = None
        for line in calls:
            opened = re.match(r"TSK_Open .* -> (\d+)", line)
            closed = re.match(r"TSK_Close .*handle=(\d+)", line)
            if opened:
                if open_handle is not None:
                    fail("a second dongle opened before the first was closed: " + line)
                open_handle = opened.group(1)
            elif closed:
                if closed.group(1) != open_handle:
                    fail("a close of a handle that is not open: " + line)
                open_handle = None
        if open_handle is not None or not calls[-1].startswith("DLL_PROCESS_DETACH") or "openHandles=0" not in calls[-1]:
            fail("a dongle left open: %r" % calls[-2:])
        print("interrupted after %d of %d rows, exit code 130" % (written, ROWS))
    finally:
        shutil.rmtree(work, ignore_errors=True)


main()
