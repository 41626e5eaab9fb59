#!/usr/bin/env python3
"""`tessik station` under Wine with the simulated library, as a bench uses it: a test
process plugs and unplugs dongles with tessik-sim while the station runs, and reacts to
the station's --json events. One table of scripted plug sequences; each is checked
against the record, the exit code, the summary and the simulator's journal (every
dongle opened was closed).

    station_test.py --list
    station_test.py CASE EMULATOR TESSIK_EXE SIMULATED_DLL TESSIK_SIM_EXE
"""
import csv
import io
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from wine_process import program_process

UID = -1163005939  # the maker's UID, on every dongle of a bench
OTHER_UID = 7
# The record is read by its header's names, as the station reads it.
COLUMNS = {"line", "uid", "hid", "block", "text", "result", "verified", "time", "outcome"}
SUMMARY = re.compile(r"(\d+) done, (\d+) written not verified, (\d+) failed dongles?, (\d+) rows? left")


class Failed(Exception):
    pass


class Skipped(Exception):
    pass


def rows_file(count):
    return "uid,block,text\n" + "".join("%d,%d,SN-%d\n" % (UID, row % 5, row + 1) for row in range(count))


class Bench:
    def __init__(self, emulator, tessik, library, tool, work):
        self.emulator, self.work = emulator, work
        shutil.copy(tessik, os.path.join(work, "tessik.exe"))
        shutil.copy(library, os.path.join(work, "Tessik.dll"))
        shutil.copy(tool, os.path.join(work, "tessik-sim.exe"))
        self.state = os.path.join(work, "state.txt")
        self.journal = os.path.join(work, "journal.log")
        self.record = os.path.join(work, "record.csv")
        with open(self.state, "w") as f:
            f.write("tessik-sim-state 1\n")  # a bench that starts empty
        self.env = dict(os.environ, TESSIK_SIM_STATE=self.state, TESSIK_SIM_LOG=self.journal)
        # The station writes into its files itself (TESSIK_WINE_LIVE): through its own files the
        # emulator would pass a program's output on only once it has ended, and the events are read live.
        self.wine_env = dict(self.env, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree=;mshtml=", TESSIK_WINE_LIVE="1")
        self.wine_env.setdefault("WINEPREFIX",
                                 os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(emulator))), "build",
                                              "wine"))
        self.record_word = "record.csv"
        self.run = None
        self.runs = 0
        self.seen = 0  # events taken so far by await_event
        self.killed = set()
        self.sim("list")  # through the emulator, which makes its prefix on first use

    def sim(self, *words):
        done = subprocess.run([self.emulator, "tessik-sim.exe"] + list(words), cwd=self.work, env=self.env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        if done.returncode != 0:
            raise Failed("tessik-sim %s: %d %r" % (" ".join(words), done.returncode, done.stderr))
        return done.stdout.decode()

    def plug(self, uid=UID, hid=None):
        said = self.sim("plug", "--uid", str(uid), *(["--hid", str(hid)] if hid else []))
        return int(re.search(r"hid=(-?\d+)", said).group(1))

    def unplug(self, hid=None):
        self.sim("unplug", *(["--hid", str(hid)] if hid else []))

    def edit_held(self, change):
        """Edits the state file by hand while tessik-sim holds its lock."""
        hold = subprocess.Popen([self.emulator, "tessik-sim.exe", "hold", "2"], cwd=self.work, env=self.env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            if not hold.stdout.readline().startswith(b"holding the lock"):
                raise Failed("tessik-sim hold did not take the lock")
            with open(self.state) as f:
                text = f.read()
            with open(self.state + ".edit", "w") as f:
                f.write(change(text))
            os.replace(self.state + ".edit", self.state)
        finally:
            hold.stdout.close()
            hold.wait(timeout=60)

    def out_file(self):
        return os.path.join(self.work, "out%d.txt" % self.runs)

    def start(self, *words):
        self.runs += 1
        self.seen = 0
        with open(self.out_file(), "wb") as out, open(os.path.join(self.work, "err%d.txt" % self.runs), "wb") as err:
            self.run = subprocess.Popen([self.emulator, "tessik.exe", "station", "rows.csv", "--record", self.record_word,
                                         "--json"] + list(words), cwd=self.work, env=self.wine_env,
                                        stdin=subprocess.DEVNULL, stdout=out, stderr=err)

    def events(self):
        with open(self.out_file(), encoding="utf-8") as f:
            return [json.loads(line) for line in f.read().splitlines() if line]

    def await_event(self, event, **fields):
        """The next event of that kind with those fields; the ones before it are passed over."""
        end = time.monotonic() + 90
        while time.monotonic() < end:
            events = self.events()
            for index in range(self.seen, len(events)):
                e = events[index]
                if e.get("event") == event and all(e.get(k) == v for k, v in fields.items()):
                    self.seen = index + 1
                    return e
            if self.run.poll() is not None and len(self.events()) == len(events):
                raise Failed("the station ended (%d) before %s %r; events %r; %r" %
                             (self.run.returncode, event, fields, events[self.seen:], self.err()[-3:]))
            time.sleep(0.05)
        raise Failed("no %s %r within 90 s; events %r" % (event, fields, self.events()[self.seen:]))

    def program(self):
        end = time.monotonic() + 30
        pid = program_process(self.state)
        while pid is None and time.monotonic() < end:
            time.sleep(0.05)
            pid = program_process(self.state)
        if pid is None:
            raise Failed("no tessik.exe process to signal")
        return pid

    def write_done(self, hid):
        """Whether the dongle with this hardware ID holds anything; a plug's blocks are empty."""
        with open(self.state) as f:
            lines = f.read().splitlines()
        inside = False
        for line in lines:
            words = line.split()
            if words[:1] == ["dongle"]:
                inside = "hid=%d" % hid in words
            elif inside and words[:1] == ["block"] and len(words) > 2:
                return True
        return False

    def signal(self, sig, pid=None):
        os.kill(pid or self.program(), sig)
        if sig == signal.SIGKILL:
            # The journal names processes by their Windows pid: so far only the station's.
            with open(self.journal, encoding="utf-8", errors="replace") as f:
                self.killed |= {int(p) for p in re.findall(r"pid=(\d+)", f.read())}

    def wait(self):
        try:
            return self.run.wait(timeout=120)
        except subprocess.TimeoutExpired:
            self.run.kill()
            self.run.wait()
            raise Failed("the station did not end within 2 minutes")

    def err(self):
        with open(os.path.join(self.work, "err%d.txt" % self.runs), encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()

    def finish(self):
        """Plugs a new dongle whenever the station waits for one, unplugs it when its row
        is over, until the station ends; its exit code."""
        plugged = None
        while True:
            events = self.events()
            if self.seen < len(events):
                e = events[self.seen]
                self.seen += 1
                if e.get("event") == "waiting" and e.get("attached") == 0 and plugged is None:
                    plugged = self.plug()
                elif e.get("event") in ("verified", "unverified", "failed", "refused"):
                    self.unplug()
                elif e.get("event") == "removed":
                    plugged = None
                continue
            if self.run.poll() is not None:
                return self.run.returncode
            time.sleep(0.05)


# The steps of a plug sequence.
def plug(uid=UID, hid=None):
    return lambda bench: bench.plug(uid, hid)


def unplug(hid=None):
    return lambda bench: bench.unplug(hid)


def expect(event, **fields):
    return lambda bench: bench.await_event(event, **fields)


def start(*words):
    return lambda bench: bench.start(*words)


def unwritable_record():
    def step(bench):
        bench.record_word = "no-such-folder\\record.csv"
        bench.record = os.path.join(bench.work, "no-such-folder", "record.csv")
    return step


def device_record():
    def step(bench):
        bench.record_word = "NUL"
        bench.record = os.path.join(bench.work, "no-such-record.csv")
    return step


def record_on_a_small_disk(room):
    """The record on a disk of one page (a tmpfs, which needs root) that has room bytes left
    once the next row's attempt is appended: the outcome after it finds the disk full, with
    that much of it written. The record begins with line 2 done, in a column of its own
    that pads it to that size."""
    def step(bench):
        bench.room = room
        disk = os.path.join(bench.work, "disk")
        os.mkdir(disk)
        if os.geteuid() != 0 or subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4k", "tmpfs", disk],
                                               capture_output=True).returncode != 0:
            raise Skipped("a disk that fills up needs a tmpfs, which only root can mount")
        bench.disk = disk
        bench.record_word = "disk\\record.csv"
        bench.record = os.path.join(disk, "record.csv")
        time_field = "2027-01-04T08:00:00Z"
        header = "line,uid,hid,block,text,result,verified,time,outcome,notes\n"
        done = "2,%d,4001,0,SN-1,,,%s,writing,\n2,%d,4001,0,SN-1,0,yes,%s,verified," % (UID, time_field, UID, time_field)
        attempt = len("3,%d,5001,1,SN-2,,,%s,writing,\n" % (UID, time_field))
        padding = 4096 - room - attempt - len(header) - len(done) - 1
        with open(bench.record, "w") as f:
            f.write(header + done + "x" * padding + "\n")
    return step


def disk_freed():
    def step(bench):
        with open(bench.record, "rb") as f:
            data = f.read()
        err = bench.err()
        if any("could not be cut off" in line for line in err):
            raise Failed("the failed append was not undone: %r" % err[-3:])
        if len(data) != 4096 - bench.room or not data.endswith(b",writing,\n"):
            raise Failed("the record was not cut back to its attempt: %d bytes ending %r" % (len(data), data[-40:]))
        # Wine's words for ERROR_DISK_FULL; Windows says "There is not enough space on the disk."
        if not any(re.search(r"disk full|not enough space on the disk", line, re.I) for line in err):
            raise Failed("standard error does not say the disk is full: %r" % err[-3:])
        subprocess.run(["mount", "-o", "remount,size=64k", bench.disk], check=True)
    return step


def cut_record(count):
    """The record's last count bytes cut off, as a crash in the middle of an append leaves it."""
    def step(bench):
        with open(bench.record, "rb") as f:
            data = f.read()
        kept = data[:-count]
        bench.cut = kept[kept.rfind(b"\n") + 1:]
        with open(bench.record, "wb") as f:
            f.write(kept)
    return step


def killed_at_attempt(line):
    """A dongle plugged in, and the station killed as soon as the record holds its attempt:
    before, in or right after TSK_Write, never after the outcome."""
    def step(bench):
        pid = bench.program()
        bench.plug()
        end = time.monotonic() + 60
        while time.monotonic() < end:
            lines = record_lines(bench, whole=False)
            if lines and lines[-1]["outcome"] == "writing" and int(lines[-1]["line"]) == line:
                bench.signal(signal.SIGKILL, pid)
                return
            if lines and int(lines[-1]["line"]) == line:
                raise Failed("the outcome was recorded before the kill came: %r" % lines[-1])
        raise Failed("no attempt for line %d in the record" % line)
    return step


def resumed_after_kill():
    """Started again after a kill in a row with its dongle still attached: when the record
    ends with an attempt, that dongle is read back and never written again."""
    def step(bench):
        lines = record_lines(bench)
        last = lines[-1] if lines else None
        bench.start()
        print("killed %s its outcome" % ("before" if last and last["outcome"] == "writing" else "after"))
        if last and last["outcome"] == "writing":
            hid = int(last["hid"])
            bench.await_event("attempt", line=int(last["line"]), hid=hid)
            # Verified when the kill came after TSK_Write; failed (the row free again) before it.
            print("the dongle %s the text" % ("holds" if bench.write_done(hid) else "does not hold"))
            ended = bench.await_event("verified", hid=hid) if bench.write_done(hid) else \
                bench.await_event("failed", hid=hid)
            if ended["line"] != int(last["line"]):
                raise Failed("the attempt's dongle read back for line %r" % ended)
            if any(e.get("event") == "written" and e["hid"] == hid for e in bench.events()):
                raise Failed("the attempt's dongle was written again: %r" % bench.events())
            bench.unplug()
        # Otherwise the dongle is refused as done, and finishes() takes it out.
    return step


def held(change):
    return lambda bench: bench.edit_held(change)


def send(sig):
    return lambda bench: bench.signal(sig)


def ends(code):
    """The station ends with code; None: with whatever a killed process gives."""
    def step(bench):
        got = bench.wait()
        if code is not None and got != code:
            raise Failed("exit code %d, not %d; standard error ends %r" % (got, code, bench.err()[-3:]))
    return step


def finishes(code):
    def step(bench):
        got = bench.finish()
        if got != code:
            raise Failed("exit code %d, not %d; standard error ends %r" % (got, code, bench.err()[-3:]))
    return step


def one_row(line, hid):
    """A dongle plugged when the station asks for one, written, verified and pulled out."""
    return [expect("waiting", line=line, attached=0), plug(), expect("verified", line=line, hid=hid), unplug(),
            expect("removed", line=line)]


def two_dongles(text):
    return text + "dongle uid=%d hid=6001\ndongle uid=%d hid=6002\n" % (UID, OTHER_UID)


def pulled_at_read_back(text):
    """The dongle answers its read-back as the library answers one pulled out: -7."""
    return text.replace("tessik-sim-state 1\n", "tessik-sim-state 1\nforce read -7\n", 1) + \
        "dongle uid=%d hid=6101\n" % UID


def without_force(text):
    return "".join(line for line in text.splitlines(True) if not line.startswith("force "))


# name: (rows, steps, the record's (line, hid, verified) at the end, the summary at the end or None)
CASES = {
    "TwentyDonglesOfOneUidEachRecordedWithItsHardwareId": (
        20, [start()] + sum((one_row(2 + row, 5001 + row) for row in range(20)), []) + [ends(0)],
        [(2 + row, 5001 + row, "yes") for row in range(20)],
        "20 done, 0 written not verified, 0 failed dongles, 0 rows left"),
    "ADonglePluggedInASecondTimeIsRefused": (
        2, [start()] + one_row(2, 5001) +
        [plug(hid=5001), expect("refused", line=3, hid=5001, why="done"), unplug(), expect("removed", line=3)] +
        one_row(3, 5002) + [ends(0)],
        [(2, 5001, "yes"), (3, 5002, "yes")], "2 done, 0 written not verified, 0 failed dongles, 0 rows left"),
    "TwoDonglesAtOnceAreWaitedOut": (
        1, [start(), expect("waiting", line=2, attached=0), held(two_dongles), expect("waiting", line=2, attached=2),
            unplug(6002), expect("verified", line=2, hid=6001), unplug(), ends(0)],
        [(2, 6001, "yes")], "1 done, 0 written not verified, 0 failed dongles, 0 rows left"),
    "ADonglePulledOutBeforeItsReadBackIsRecordedAndItsRowDoneOnTheNext": (
        1, [start(), expect("waiting", line=2, attached=0), held(pulled_at_read_back),
            expect("unverified", line=2, hid=6101, result=-7), unplug(), held(without_force),
            expect("removed", line=2), plug(), expect("verified", line=2, hid=5001), unplug(), ends(0)],
        [(2, 6101, "no"), (2, 5001, "yes")], "1 done, 1 written not verified, 0 failed dongles, 0 rows left"),
    "KilledMidRowAndRunAgainDoesNoRowTwiceAndSkipsNone": (
        3, [start()] + one_row(2, 5001) +
        [plug(), expect("written", line=3), send(signal.SIGKILL), ends(None), resumed_after_kill(), finishes(0)],
        None, "3 done, "),
    "KilledAtItsAttemptAndRunAgainReadsThatDongleBack": (
        3, [start()] + one_row(2, 5001) +
        [expect("waiting", line=3, attached=0), killed_at_attempt(3), ends(None), resumed_after_kill(), finishes(0)],
        None, "3 done, "),
    "KilledWithItsLastLineCutOffGoesOnAndReadsTheDongleBack": (
        2, [start(), expect("waiting", line=2, attached=0), plug(), expect("verified", line=2, hid=5001),
            send(signal.SIGKILL), ends(None), cut_record(5), start(), expect("attempt", line=2, hid=5001),
            expect("verified", line=2, hid=5001), unplug(), finishes(0)],
        [(2, 5001, "yes"), (3, 5002, "yes")], "2 done, 0 written not verified, 0 failed dongles, 0 rows left"),
    "CtrlCDuringARowClosesTheDongleAndEndsWith130": (
        2, [start(), expect("waiting", line=2, attached=0), plug(), expect("written", line=2), send(signal.SIGINT),
            ends(130)],
        None, None),
    "ADiskFullAtTheOutcomeEndsWith5AndThatDongleIsReadBackOnTheNextRun": (
        2, [record_on_a_small_disk(0), start(), expect("waiting", line=3, attached=0), plug(), ends(5), disk_freed(),
            start(), expect("attempt", line=3, hid=5001), expect("verified", line=3, hid=5001), unplug(),
            finishes(0)],
        [(2, 4001, "yes"), (3, 5001, "yes")], "2 done, 0 written not verified, 0 failed dongles, 0 rows left"),
    "AnOutcomeCutShortByAFullDiskIsTakenBackAndThatDongleReadBackOnTheNextRun": (
        2, [record_on_a_small_disk(10), start(), expect("waiting", line=3, attached=0), plug(), ends(5), disk_freed(),
            start(), expect("attempt", line=3, hid=5001), expect("verified", line=3, hid=5001), unplug(),
            finishes(0)],
        [(2, 4001, "yes"), (3, 5001, "yes")], "2 done, 0 written not verified, 0 failed dongles, 0 rows left"),
    "ARecordThatCannotBeWrittenEndsWith2BeforeAnyDongleIsTouched": (
        1, [unwritable_record(), start(), ends(2)], [], None),
    "ARecordThatIsADeviceEndsWith2BeforeAnyDongleIsTouched": (
        1, [device_record(), start(), ends(2)], [], None),
}


def journal_problems(bench):
    problems = []
    opened = {}
    attached, detached = set(), set()
    try:
        with open(bench.journal, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return problems
    for line in lines:
        pid = int(re.search(r"pid=(\d+)", line).group(1))
        if pid in bench.killed:
            continue
        if line.startswith("DLL_PROCESS_ATTACH"):
            attached.add(pid)
        if line.startswith("DLL_PROCESS_DETACH"):
            detached.add(pid)
        if (m := re.match(r"TSK_Open .* -> (\d+)", line)):
            if pid in opened:
                problems.append("a second dongle opened before the first was closed: " + line)
            opened[pid] = m.group(1)
        if (m := re.match(r"TSK_Close .*handle=(\d+)", line)):
            if opened.get(pid) != m.group(1):
                problems.append("a close of a handle that is not open: " + line)
            opened.pop(pid, None)
    problems += ["pid %d left handle %s open" % item for item in opened.items()]
    return problems


def record_lines(bench, whole=True):
    """The record's lines as dicts by the header's names; its bytes are checked on the way
    (but for the last line while the station may be appending it)."""
    with open(bench.record, "rb") as f:
        data = f.read()
    if not whole:
        data = data[:data.rfind(b"\n") + 1]
    if data.startswith(b"\xef\xbb\xbf") or b"\r" in data or (data and not data.endswith(b"\n")):
        raise Failed("the record is not UTF-8 without a BOM with LF line ends, whole lines: %r" % data[-80:])
    reader = csv.DictReader(io.StringIO(data.decode("utf-8")))
    if data and not COLUMNS <= set(reader.fieldnames or ()):
        raise Failed("the record's header is %r" % reader.fieldnames)
    return list(reader)


def check_record(bench, rows, expected):
    """The record's outcomes as (line, hid, verified), each after its attempt."""
    if not os.path.isfile(bench.record):
        if expected:
            raise Failed("no record")
        return []
    got = []
    attempts = set()
    for fields in record_lines(bench):
        row = int(fields["line"]) - 2
        if int(fields["uid"]) != UID or int(fields["block"]) != row % 5 or fields["text"] != "SN-%d" % (row + 1):
            raise Failed("the record's line %r is not row %s of the file" % (fields, fields["line"]))
        if not re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", fields["time"]) or \
                fields["verified"] not in ("yes", "no", ""):
            raise Failed("the record's line %r" % fields)
        key = (int(fields["line"]), int(fields["hid"]))
        if fields["outcome"] == "writing":
            attempts.add(key)
            continue
        if key not in attempts:
            raise Failed("an outcome without its attempt before it: %r" % fields)
        attempts.discard(key)
        got.append((key[0], key[1], fields["verified"]))
    if expected is not None and got != expected:
        raise Failed("the record holds %r, not %r" % (got, expected))
    return got


def counted(count, noun):
    """'1 row', '3 rows'."""
    return "%d %s%s" % (count, noun, "" if count == 1 else "s")


def run_case(name, emulator, tessik, library, tool):
    rows, steps, expected, summary = CASES[name]
    work = tempfile.mkdtemp(prefix="tessik-station-")
    bench = Bench(emulator, tessik, library, tool, work)
    try:
        with open(os.path.join(work, "rows.csv"), "w") as f:
            f.write(rows_file(rows))
        for step in steps:
            step(bench)
        got = check_record(bench, rows, expected)
        if expected is None:
            # Whatever the stop interrupted: each row verified at most once, and in the
            # order of the file; after a full run every row exactly once.
            verified = [line for line, _, v in got if v == "yes"]
            if verified != sorted(set(verified)):
                raise Failed("a row verified twice or out of order: %r" % got)
            if summary and summary.endswith("done, ") and verified != list(range(2, 2 + rows)):
                raise Failed("rows left or skipped: %r" % got)
            hids = [hid for _, hid, v in got if v == "yes"]
            if len(hids) != len(set(hids)):
                raise Failed("one dongle holds two rows: %r" % got)
        err = bench.err()
        if summary and not (err and err[-1].startswith(summary)):
            raise Failed("standard error ends %r, not %r" % (err[-2:], summary))
        if name.startswith("CtrlC"):
            if not SUMMARY.fullmatch(err[-1]) or "tessik: interrupted" not in err:
                raise Failed("standard error ends %r" % err[-3:])
            done, unverified, failed, left = map(int, SUMMARY.fullmatch(err[-1]).groups())
            if err[-1] != "%d done, %d written not verified, %s, %s left" % (
                    done, unverified, counted(failed, "failed dongle"), counted(left, "row")):
                raise Failed("the summary %r does not say one in the singular" % err[-1])
            if done + left != rows or done != sum(v == "yes" for _, _, v in got):
                raise Failed("the summary %r does not match the record %r" % (err[-1], got))
        if name.startswith("ARecordThat"):
            if os.path.exists(bench.journal):
                raise Failed("the library was loaded: %r" % open(bench.journal).read()[:200])
            said = "it names a device" if "Device" in name else "can not write the record"
            if not any(said in line for line in err):
                raise Failed("standard error: %r" % err)
        if name.startswith("KilledWithItsLastLineCutOff"):
            aside = os.path.join(work, "record.csv.cut-off-1")
            with open(aside, "rb") as f:
                if f.read() != bench.cut:
                    raise Failed("%s does not hold the cut-off part %r" % (aside, bench.cut))
            if not any("record.csv.cut-off-1" in line for line in err):
                raise Failed("standard error does not name the cut-off part's file: %r" % err)
        problems = journal_problems(bench)
        if problems:
            raise Failed("; ".join(problems[:3]))
        print("%s: record %r" % (name, check_record(bench, rows, None)))
    finally:
        # The program itself, which may run behind start.exe, then the process started.
        left = program_process(bench.state)
        if left is not None:
            os.kill(left, signal.SIGKILL)
        if bench.run and bench.run.poll() is None:
            bench.run.kill()
            bench.run.wait()
        if getattr(bench, "disk", None):
            subprocess.run(["umount", bench.disk])
        shutil.rmtree(work, ignore_errors=True)


def main():
    if sys.argv[1:] == ["--list"]:
        print(";".join(CASES))
        return
    try:
        run_case(*sys.argv[1:6])
    except Failed as failure:
        print("FAIL: %s" % failure)
        sys.exit(1)
    except Skipped as reason:
        print("not run: %s" % reason)
        sys.exit(77)


main()
