#!/usr/bin/env python3
"""Runs scripts/wine against a fake wine that answers each start as a plan says, and
fails unless a start that Wine refused before the program ran is tried again (twice at
most) and a program that ran is never started a second time.

    tests/check_wine_start.py PATH_OF_SCRIPTS_WINE
"""
import os
import subprocess
import sys
import tempfile
from pathlib import Path

# What start.exe writes to stdout, byte for byte, when the process it created died
# before the program ran.
REFUSED = (
    b"Application could not be started, or no application associated with the specified file.\n"
    b"ShellExecuteEx failed: Internal error.\r\n\n"
)
NOTE = "wine: the program did not start (ShellExecuteEx failed: Internal error.); starting it again"

# Each start takes the next answer of the plan: (stdout, stderr, exit status).
ANSWERS = {
    "refused": (REFUSED, b"", 1),
    "refused on stderr": (b"", REFUSED, 1),
    "ran": (b"ran\n", b"", 0),
    "wrote, then failed with the text": (b"partial output\n", REFUSED, 1),
    "failed silently": (b"", b"boom\n", 3),
    "the text, but succeeded": (REFUSED, b"", 0),
}

FAKE_WINE = """#!/usr/bin/env python3
import sys
from pathlib import Path
folder = Path(__file__).parent
plan = (folder / "plan").read_text().splitlines()
calls = folder / "calls"
done = calls.read_text().splitlines() if calls.exists() else []
calls.write_text("".join(line + "\\n" for line in done + [" ".join(sys.argv[1:])]))
answers = {answers!r}
out, err, status = answers[plan[len(done)]]
sys.stdout.buffer.write(out)
sys.stderr.buffer.write(err)
sys.exit(status)
"""

# (what is checked, plan, starts expected, exit status, stdout, whether the note is on stderr)
CASES = [
    ("a refused start is tried again", ["refused", "ran"], 2, 0, b"ran\n", True),
    ("the text on stderr is a refusal too", ["refused on stderr", "ran"], 2, 0, b"ran\n", True),
    ("three refusals end it", ["refused"] * 3 + ["ran"], 3, 1, REFUSED, True),
    ("a program that wrote is not run again", ["wrote, then failed with the text", "ran"], 1, 1,
     b"partial output\n", False),
    ("a program that failed is not run again", ["failed silently", "ran"], 1, 3, b"", False),
    ("a start that succeeded is not run again", ["the text, but succeeded", "ran"], 1, 0, REFUSED, False),
]


def check(script, plan, starts, status, stdout, note):
    """None when scripts/wine behaved as expected; else what went wrong."""
    with tempfile.TemporaryDirectory() as folder:
        bin_folder = Path(folder, "bin")
        bin_folder.mkdir()
        wine = bin_folder / "wine"
        wine.write_text(FAKE_WINE.format(answers=ANSWERS))
        wine.chmod(0o755)
        (bin_folder / "plan").write_text("\n".join(plan) + "\n")
        prefix = Path(folder, "prefix")
        prefix.mkdir()
        (prefix / ".tuned").touch()
        env = {k: v for k, v in os.environ.items() if not k.startswith("TESSIK_WINE_")}
        # The fake is the wine on PATH and, for a machine without 32-bit code, the 64-bit loader.
        env.update(WINEPREFIX=str(prefix), PATH=f"{bin_folder}{os.pathsep}{env['PATH']}", WINELOADER=str(wine))
        result = subprocess.run([script, "prog.exe", "an argument"], env=env, capture_output=True,
                                timeout=60)
        calls = (bin_folder / "calls").read_text().splitlines()
        problems = []
        if calls != ["prog.exe an argument"] * starts:
            problems.append(f"wine was called as {calls}, expected {starts} start(s)")
        if result.returncode != status:
            problems.append(f"exit status {result.returncode}, expected {status}")
        if result.stdout != stdout:
            problems.append(f"stdout {result.stdout!r}, expected {stdout!r}")
        stderr = result.stderr.decode(errors="replace")
        if (NOTE in stderr) != note:
            problems.append(f"stderr {stderr!r} {'lacks' if note else 'has'} the note {NOTE!r}")
        return "; ".join(problems) or None


def main():
    script = sys.argv[1]
    failures = 0
    for name, *case in CASES:
        problem = check(script, *case)
        print(f"{'FAIL' if problem else 'ok'}: {name}{': ' + problem if problem else ''}")
        failures += problem is not None
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
