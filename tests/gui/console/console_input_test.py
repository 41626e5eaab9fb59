#!/usr/bin/env python3
"""tessik.exe reading a console under Wine: a terminal (tmux) whose keys Wine's console
turns into console input, as someone typing in cmd.exe.

- `batch -` says that it reads rows from the console and how to end them, and takes
  non-ASCII text typed there (read in UTF-16, not in the console's code page);
- `write --text -` says so too and takes the typed line;
- Ctrl+C while rows are typed ends the program with 130 and loads no library.

The terminal's own suspend key is switched off first, so that Ctrl+Z reaches the
console as a key, as on Windows.

    console_input_test.py EMULATOR TESSIK_EXE SIMULATED_DLL
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


class Terminal:
    def __init__(self, work, command, env):
        self.socket = os.path.join(work, "tmux.socket")
        exports = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in env.items())
        line = "stty susp undef; env %s %s; echo tessik-exit=$?; sleep 600" % (exports, command)
        subprocess.run(["tmux", "-u", "-S", self.socket, "-f", "/dev/null", "new-session", "-d", "-x", "200", "-y",
                        "40", "-c", work, line], check=True, env=dict(os.environ, LC_ALL="C.UTF-8"))

    def screen(self):
        return subprocess.run(["tmux", "-S", self.socket, "capture-pane", "-p"], capture_output=True,
                              text=True).stdout

    def wait_for(self, text, seconds=90):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if text in self.screen():
                return
            time.sleep(0.1)
        fail("no %r on the console within %d s; it shows:\n%s" % (text, seconds, self.screen()))

    def type(self, text):
        subprocess.run(["tmux", "-S", self.socket, "send-keys", "-l", text], check=True)
        subprocess.run(["tmux", "-S", self.socket, "send-keys", "Enter"], check=True)

    def key(self, name):
        subprocess.run(["tmux", "-S", self.socket, "send-keys", name], check=True)

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)


def main():
    emulator, tessik, library = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="tessik-console-")
    try:
        shutil.copy(tessik, os.path.join(work, "tessik.exe"))
        shutil.copy(library, os.path.join(work, "Tessik.dll"))
        state = os.path.join(work, "state.txt")
        with open(state, "w") as f:
            f.write("tessik-sim-state 1\nattach 3\n")
        env = {"LC_ALL": "C.UTF-8", "TESSIK_SIM_STATE": state, "TESSIK_SIM_LOG": os.path.join(work, "journal.log")}
        # The emulator passes a program's output on through files once it has ended; in the
        # terminal the program writes to it itself (TESSIK_WINE_LIVE), in the emulator's prefix.
        root = os.path.dirname(os.path.dirname(os.path.abspath(emulator)))
        env["WINEPREFIX"] = os.environ.get("WINEPREFIX", os.path.join(root, "build", "wine"))
        env["WINEDEBUG"] = os.environ.get("WINEDEBUG", "-all")
        env["WINEDLLOVERRIDES"] = os.environ.get("WINEDLLOVERRIDES", "mscoree=;mshtml=")
        env["TESSIK_WINE_LIVE"] = "1"
        if "DISPLAY" in os.environ:
            env["DISPLAY"] = os.environ["DISPLAY"]

        def read_block(block):
            read = subprocess.run([emulator, "tessik.exe", "read", "--uid", "1", "--block", str(block)], cwd=work,
                                  env=dict(os.environ, **env), stdin=subprocess.DEVNULL, capture_output=True)
            return read.stdout.decode("utf-8", "replace")

        # Makes the prefix when there is none yet.
        if read_block(2) != "\n":
            fail("block 2 is not empty at the start")
        batch = Terminal(work, shlex.quote(emulator) + " tessik.exe batch -", env)
        try:
            batch.wait_for("tessik: reading the rows from the console, the header line uid,block,text first; "
                           "end them with Ctrl+Z and Enter on a line of its own")
            batch.type("uid,block,text")
            batch.type("1,2,Grüße €")
            batch.key("C-z")
            batch.key("Enter")
            batch.wait_for("tessik-exit=")
            screen = batch.screen()
        finally:
            batch.close()
        if "tessik-exit=0" not in screen or "1 written, 0 failed" not in screen:
            fail("the batch typed in the console did not write its row:\n" + screen)
        if read_block(2) != "Grüße €\n":
            fail("block 2 holds %r" % read_block(2))

        write = Terminal(work, shlex.quote(emulator) + " tessik.exe write --uid 1 --block 3 --text -", env)
        try:
            write.wait_for("tessik: reading the text from the console; end it with Enter")
            write.type("Zeile ü")
            write.wait_for("tessik-exit=")
            screen = write.screen()
        finally:
            write.close()
        if "tessik-exit=0" not in screen:
            fail("write --text - typed in the console failed:\n" + screen)
        if read_block(3) != "Zeile ü\n":
            fail("block 3 holds %r" % read_block(3))
        # Ctrl+C while the rows are typed: nothing was begun, so the program ends there and then.
        journal = os.path.join(work, "journal.log")
        os.remove(journal)
        stopped = Terminal(work, shlex.quote(emulator) + " tessik.exe batch -", env)
        try:
            stopped.wait_for("tessik: reading the rows from the console")
            stopped.type("uid,block,text")
            stopped.type("1,4,never")
            stopped.key("C-c")
            stopped.wait_for("tessik-exit=")
            screen = stopped.screen()
        finally:
            stopped.close()
        if "tessik: interrupted; nothing was written" not in screen or "tessik-exit=130" not in screen:
            fail("Ctrl+C while the rows were typed:\n" + screen)
        if os.path.exists(journal):
            fail("the library was loaded after Ctrl+C")
        print("typed rows and text reached the dongle whole; Ctrl+C while typing ended with 130")
    finally:
        shutil.rmtree(work, ignore_errors=True)


main()
