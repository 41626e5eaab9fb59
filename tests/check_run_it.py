#!/usr/bin/env python3
"""Runs every "Run it" command of the Reliability table in CONTRIBUTING.md with -N, as a reader
copies it from the rendered page and from the raw file, and fails when one selects no
test. A command of a preset that is not built, or whose programs this machine cannot run, is
not checked (exit 77: skipped).

    tests/check_run_it.py PROJECT_FOLDER
"""
import re
import shlex
import subprocess
import sys
from pathlib import Path

SKIPPED = 77


TABLE_FILE = "CONTRIBUTING.md"


def run_it_cells(text):
    """The last cell of each row of the Reliability table, as written."""
    section = re.search(r"^## Reliability\n(.*?)(?=^## |\Z)", text, re.S | re.M)
    if not section:
        sys.exit(f"no Reliability section in {TABLE_FILE}")
    cells = []
    for line in section.group(1).splitlines():
        if not line.startswith("|") or re.match(r"^\|[\s|:-]+\|$", line):
            continue
        # Markdown splits a row at every | that is not escaped, also inside code.
        row = [cell.strip() for cell in re.split(r"(?<!\\)\|", line.strip())[1:-1]]
        if row and row[-1] != "Run it":
            cells.append(row[-1])
    return cells


def check(root, command):
    """None when the command selects tests; else what is wrong. SKIPPED when it cannot be checked here."""
    words = shlex.split(command)
    if words[0] != "ctest":
        program = root / words[0]
        if not program.parent.is_dir():
            return SKIPPED
        return None if program.is_file() else f"{words[0]} does not exist"
    preset = words[words.index("--preset") + 1] if "--preset" in words else None
    if preset and not (root / "build" / preset / "CTestTestfile.cmake").is_file():
        return SKIPPED
    # Its tests that start a program are not registered where the machine cannot run them.
    if preset == "windows-x86" and subprocess.run([root / "scripts" / "runs-32-bit"], capture_output=True).returncode:
        return SKIPPED
    result = subprocess.run(words + ["-N"], cwd=root, capture_output=True, text=True)
    total = re.search(r"Total Tests: (\d+)", result.stdout)
    if result.returncode != 0 or not total:
        return f"failed: {result.stdout[-300:]}{result.stderr[-300:]}"
    return None if int(total.group(1)) > 0 else "selects no test"


def main():
    root = Path(sys.argv[1]).resolve()
    cells = run_it_cells((root / TABLE_FILE).read_text(encoding="utf-8"))
    if len(cells) < 10:
        sys.exit(f"read only {len(cells)} rows from the Reliability table")
    failed = skipped = 0
    commands = []
    for cell in cells:
        found = re.findall(r"`([^`]+)`", cell)
        if not found:
            failed += 1
            print(f"FAILED: a row's Run it cell holds no command: {cell} (an unescaped | splits the row)")
        commands += found
    for raw in commands:
        # The rendered page shows \| as |.
        for form, command in (("raw", raw), ("rendered", raw.replace("\\|", "|"))):
            problem = check(root, command)
            if problem == SKIPPED:
                skipped += 1
            elif problem:
                failed += 1
                print(f"FAILED ({form}): {command}: {problem}")
            else:
                print(f"ok ({form}): {command}")
    print(f"{len(commands)} commands, {failed} failed, {skipped} not checked (their preset is not built or "
          "its programs cannot run here)")
    if failed:
        sys.exit(1)
    sys.exit(SKIPPED if skipped else 0)


if __name__ == "__main__":
    main()
