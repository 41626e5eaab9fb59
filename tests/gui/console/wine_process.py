"""Finding the Linux process that runs a Windows program under Wine, to signal it."""
import os


def program_process(state_file):
    """The pid of the process that runs tessik.exe with this simulator state file, or None.
    A 64-bit program started by wine runs behind start.exe, so the shell's child is not it:
    it is known by its command line and environment."""
    marker = ("TESSIK_SIM_STATE=" + state_file).encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/" + entry + "/environ", "rb") as f:
                if marker not in f.read().split(b"\0"):
                    continue
            with open("/proc/" + entry + "/cmdline", "rb") as f:
                first = f.read().split(b"\0")[0].split(b" ")[0]
        except OSError:
            continue
        if first.lower().endswith(b"tessik.exe"):
            return int(entry)
    return None
