#!/usr/bin/env python3
"""`tessik dump` under Wine with the code page of Japanese Windows (932): a dongle whose
blocks hold Japanese text, bytes that code page 932 does not read as text, a line break
and one character more than a text may have is dumped, checked with `batch --check` and
written back with `batch` onto an empty dongle of the same UID: every block then holds the
same bytes.

    dump_codepage_test.py EMULATOR TESSIK_EXE SIMULATED_DLL   (with TESSIK_WINE_LOCALE=ja_JP.UTF-8)
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

UID = -1163005939


def blocks_of(limit):
    """The dongle's blocks, one of them a character longer than a text may have."""
    return {
        0: "SN-100001".encode(),
        1: "\u65E5\u672C\u8A9E".encode("cp932"),  # read as text and written back the same
        2: b"A\x81 B",  # a lead byte without its second byte: no character of code page 932
        3: b"line 1\nline 2",
        4: b"x" * (limit + 1),
    }


def rows_of(limit):
    """How each block's row ends in the dump: as its text, or as its bytes in the hex column."""
    return {
        0: "SN-100001",
        1: "\u65E5\u672C\u8A9E",
        2: ",41812042",
        3: "," + b"line 1\nline 2".hex().upper(),
        4: "," + "78" * (limit + 1),
    }


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def state(blocks):
    lines = ["tessik-sim-state 1", "dongle uid=%d hid=5001" % UID]
    lines += ["block %d %s" % (index, data.hex()) for index, data in sorted(blocks.items())]
    return "\n".join(lines) + "\n"


def blocks_in(path):
    found = {}
    with open(path) as f:
        for line in f:
            match = re.fullmatch(r"block (\d) ?([0-9A-Fa-f]*)", line.strip())
            if match:
                found[int(match.group(1))] = bytes.fromhex(match.group(2))
    return found


def main():
    emulator, tessik, library = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="tessik-dump-")
    try:
        shutil.copy(tessik, os.path.join(work, "tessik.exe"))
        shutil.copy(library, os.path.join(work, "Tessik.dll"))
        state_file = os.path.join(work, "state.txt")
        env = dict(os.environ, TESSIK_SIM_STATE=state_file, TESSIK_SIM_LOG=os.path.join(work, "journal.log"))

        def tessik_run(*words):
            run = subprocess.run([emulator, "tessik.exe", *words], cwd=work, env=env, stdin=subprocess.DEVNULL,
                                 capture_output=True, timeout=120)
            return run.returncode, run.stdout.decode("utf-8", "replace"), run.stderr.decode("utf-8", "replace")

        # The text limit as dump's help states it.
        code, out, err = tessik_run("help", "dump")
        stated = re.search(r"more than (\d+) characters", out)
        if code != 0 or not stated:
            fail("dump's help names no text limit: %d %r" % (code, out))
        limit = int(stated.group(1))
        blocks, rows = blocks_of(limit), rows_of(limit)
        with open(state_file, "w") as f:
            f.write(state(blocks))

        code, out, err = tessik_run("dump", "--uid", str(UID))
        if code != 0:
            fail("dump ended with %d: %r" % (code, err))
        lines = out.splitlines()
        expected = ["uid,block,text,hex"] + ["%d,%d,%s" % (UID, i, rows[i]) for i in sorted(rows)]
        if lines != expected:
            fail("the dump is %r, not %r" % (lines, expected))
        for index in (2, 3, 4):
            if not any(line.startswith("tessik: block %d: " % index) for line in err.splitlines()):
                fail("standard error does not name block %d: %r" % (index, err))
        with open(os.path.join(work, "dump.csv"), "w", encoding="utf-8", newline="") as f:
            f.write(out)

        code, out, err = tessik_run("batch", "dump.csv", "--check")
        if code != 0 or err.splitlines()[-1:] != ["5 match, 0 differ, 0 failed"]:
            fail("batch --check right after the dump ended with %d: %r" % (code, err))

        with open(state_file, "w") as f:
            f.write(state({}))
        code, out, err = tessik_run("batch", "dump.csv")
        if code != 0 or err.splitlines()[-1:] != ["5 written, 0 failed"]:
            fail("batch of the dump ended with %d: %r" % (code, err))
        restored = blocks_in(state_file)
        if restored != blocks:
            fail("the blocks written back are %r, not %r" % (restored, blocks))
        print("5 blocks dumped in code page 932 and written back byte for byte")
    finally:
        shutil.rmtree(work, ignore_errors=True)


main()
