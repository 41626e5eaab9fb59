#!/usr/bin/env python3
"""Runs tessik.exe through `scripts/run [--x64] tessik ARGS...` with no display, against a
state file of its own, and fails unless its standard input reaches it, its standard output
and error are its own, byte for byte, its exit code comes back unchanged and a file named
relative to the caller's folder is found.

    tests/check_run_tessik.py PROJECT_FOLDER x86|x64
"""
import os
import subprocess
import sys
import tempfile
from pathlib import Path

UID = -1163005939
STATE = f"tessik-sim-state 1\ndongle uid={UID} hid=1\ndongle uid=42 hid=2\n"
TEXT = "Grüße"

# (what is checked, arguments, standard input, exit code, standard output, standard error or
# its start when it ends in ...)
CASES = [
    ("find: the count on stdout, the log line on stderr", ["find"], "", 0, "2\r\n", "Find: 2 tessik;\r\n"),
    ("the text from stdin is written", ["write", "--uid", str(UID), "--block", "1", "--text", "-"], TEXT + "\n", 0,
     "", f"Find: 2 tessik;\r\n{UID}\r\nWrite OK\r\n"),
    ("and read back", ["read", "--uid", str(UID), "--block", "1"], "", 0, TEXT + "\r\n",
     f"Find: 2 tessik;\r\nData read from the dongle: {TEXT}\r\n"),
    ("a batch file named relative to the caller's folder", ["batch", "rows.csv", "--quiet"], "", 0, "", ""),
    ("the library's error: 1", ["read", "--uid", "7", "--block", "1"], "", 1, "", "Find: 2 tessik;\r\nERROR: FFFFFFFF;..."),
    ("bad usage: 2", ["frobnicate"], "", 2, "", "tessik: unknown command 'frobnicate'..."),
]


def main():
    root, arch = Path(sys.argv[1]).resolve(), sys.argv[2]
    failed = 0
    with tempfile.TemporaryDirectory() as folder:
        state = Path(folder) / "state.txt"
        state.write_text(STATE)
        (Path(folder) / "rows.csv").write_text(f"uid,block,text\n42,3,{TEXT}\n", encoding="utf-8")
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        env["TESSIK_SIM_STATE"] = str(state)
        arch_option = ["--x64"] if arch == "x64" else []
        for what, arguments, stdin, code, stdout, stderr in CASES:
            result = subprocess.run([root / "scripts" / "run", *arch_option, "tessik", *arguments], cwd=folder, env=env,
                                    input=stdin.encode("utf-8"), capture_output=True, timeout=240)
            out, err = result.stdout.decode("utf-8", "replace"), result.stderr.decode("utf-8", "replace")
            err_ok = err.startswith(stderr[:-3]) if stderr.endswith("...") else err == stderr
            if result.returncode != code or out != stdout or not err_ok:
                failed += 1
                print(f"FAILED: {what}: exit code {result.returncode} (expected {code})\n"
                      f"  stdout {out!r} (expected {stdout!r})\n  stderr {err!r} (expected {stderr!r})")
            else:
                print(f"ok: {what}")
        # What the write and the batch stored, in the code page of the system (1252).
        held = state.read_text(encoding="latin-1")
        for block in (f"block 1 {TEXT.encode('cp1252').hex().upper()}", f"block 3 {TEXT.encode('cp1252').hex().upper()}"):
            if block.lower() not in held.lower():
                failed += 1
                print(f"FAILED: the state file lacks '{block}':\n{held}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
