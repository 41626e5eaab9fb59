#!/usr/bin/env python3
"""scripts/runs-32-bit tells the two kinds of machine apart, and scripts/wine follows it.
WITHOUT_32_BIT runs a command as on a machine whose processor runs no 32-bit code.

    check_runs_32_bit.py PROJECT_FOLDER WITHOUT_32_BIT
"""
import os
import subprocess
import sys
import time
from pathlib import Path

failed = []


def check(what, ok, detail=""):
    print(("ok: " if ok else "FAILED: ") + what + (f" ({detail})" if detail and not ok else ""))
    if not ok:
        failed.append(what)


def main():
    root, jail = Path(sys.argv[1]), sys.argv[2]
    check_script = str(root / "scripts" / "runs-32-bit")
    env = {k: v for k, v in os.environ.items() if k not in ("TESSIK_NO_32_BIT", "WINELOADER")}

    started = time.monotonic()
    here = subprocess.run([check_script], capture_output=True, text=True, env=env)
    took = time.monotonic() - started
    check("the check answers in well under a second", took < 0.5, f"{took:.2f} s")
    # The system's own 32-bit loader, where it is installed, must agree.
    loader = Path("/lib/ld-linux.so.2")
    if loader.exists():
        try:
            runs = subprocess.run([loader, "--version"], capture_output=True).returncode == 0
        except OSError:
            runs = False
        check("the check agrees with the system's 32-bit loader", (here.returncode == 0) == runs,
              f"check {here.returncode}, loader runs: {runs}")

    jailed = subprocess.run([jail, check_script], capture_output=True, text=True, env=env)
    check("without 32-bit code the answer is no, with the reason", jailed.returncode == 1 and
          "cannot run 32-bit programs" in jailed.stdout, f"{jailed.returncode}: {jailed.stdout}{jailed.stderr}")

    forced = subprocess.run([check_script], capture_output=True, text=True, env=dict(env, TESSIK_NO_32_BIT="1"))
    check("TESSIK_NO_32_BIT answers no", forced.returncode == 1 and "TESSIK_NO_32_BIT" in forced.stdout)

    wine = root / "scripts" / "wine"
    loaders = subprocess.run([jail, wine, "--loader"], capture_output=True, text=True, env=env)
    check("without 32-bit code scripts/wine uses Wine's 64-bit loader",
          loaders.stdout.strip() == "/usr/lib/wine/wine64", loaders.stdout + loaders.stderr)
    if here.returncode == 0:
        usual = subprocess.run([wine, "--loader"], capture_output=True, text=True, env=env)
        check("where 32-bit runs scripts/wine uses Debian's wine", usual.stdout.strip() == "wine", usual.stdout)
    if failed:
        sys.exit(1)


if __name__ == "__main__":
    main()
