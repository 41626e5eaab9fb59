#!/usr/bin/env python3
"""tessik.exe under Wine started with its standard input closed (`<&-`): `batch -` and
`write --text -` say that standard input is closed, end with 2 and load no library.

    closed_input_test.py EMULATOR TESSIK_EXE SIMULATED_DLL
"""
import os
import shutil
import subprocess
import sys
import tempfile

CASES = [
    (["batch", "-"], "tessik: standard input: can not be read: it is closed"),
    (["write", "--uid", "1", "--block", "0", "--text", "-"],
     "tessik: standard input can not be read: it is closed; nothing was written"),
]


def main():
    emulator, tessik, library = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="tessik-closed-")
    failed = []
    try:
        shutil.copy(tessik, os.path.join(work, "tessik.exe"))
        shutil.copy(library, os.path.join(work, "Tessik.dll"))
        journal = os.path.join(work, "journal.log")
        env = dict(os.environ, TESSIK_SIM_STATE=os.path.join(work, "state.txt"), TESSIK_SIM_LOG=journal)
        for words, expected in CASES:
            run = subprocess.run([emulator, "tessik.exe", *words], cwd=work, env=env, capture_output=True,
                                 preexec_fn=lambda: os.close(0), timeout=120)
            err = run.stderr.decode("utf-8", "replace")
            if run.returncode != 2 or expected not in err.splitlines():
                failed.append("%s: exit %d, standard error %r" % (" ".join(words), run.returncode, err))
            if os.path.exists(journal):
                failed.append("%s loaded the library" % " ".join(words))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failed:
        print("FAIL: " + failure)
    sys.exit(1 if failed else 0)


main()
