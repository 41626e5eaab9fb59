#!/usr/bin/env python3
"""Checks the Windows programs of a build by reading their files, without running them, so
that a machine that cannot run them (no 32-bit programs) still proves this much:
- each program's PE header: its machine, its subsystem, DLL or not, and that it imports
  nothing but system DLLs (no compiler runtime beside it);
- the programs that load Tessik.dll hold each entry point's name, as GetProcAddress is
  given it;
- on x86, each library that exports the entry points defines them with the maker's
  standard call convention, argument bytes as the maker's library has them.

    check_programs.py ARCH ENTRY_POINTS NM [KIND=FILE ...] [OBJECTS=FILE;FILE...]
        ARCH          x86 or x64
        ENTRY_POINTS  device/entry_points.h, the one list of the entry points
        KIND          gui, console or dll; caller (a gui or console program that loads
                      Tessik.dll); exports (objects that define the entry points)
"""
import re
import struct
import subprocess
import sys

MACHINES = {"x86": 0x14C, "x64": 0x8664}
SUBSYSTEMS = {"gui": 2, "console": 3, "dll": 3}  # a DLL's subsystem is not used; MinGW writes 3
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "comdlg32.dll", "shell32.dll",
               "advapi32.dll", "ole32.dll", "oleacc.dll", "msvcrt.dll", "winmm.dll", "shlwapi.dll"}
IMAGE_FILE_DLL = 0x2000
# The maker's x86 library: stdcall, and every parameter (a 32-bit number or a pointer) four
# bytes, so an entry of n parameters is _NAME@4n.
PARAMETER_BYTES = 4
PARAMETER = re.compile(r"(std::int32_t|(const )?(std::int32_t|char) ?\*) ?\w+")


def listed_entry_points(header):
    """The list's entry points, each as its name and its argument bytes (None for a parameter of
    another kind, whose size the rule above does not give)."""
    text = open(header).read()
    rows = re.findall(r"^ *X\([^,]+, *(\w+), *\(([^()]*)\)\)", text, re.MULTILINE)
    if not rows or len(rows) != len(re.findall(r"^ *X\(", text, re.MULTILINE)):
        raise ValueError(f"{header}: rows of the list that this check cannot read")
    entries = {}
    for name, parameters in rows:
        parameters = [p.strip() for p in parameters.split(",") if p.strip()]
        known = all(PARAMETER.fullmatch(p) for p in parameters)
        entries[name] = PARAMETER_BYTES * len(parameters) if known else None
    return entries


class Pe:
    def __init__(self, path):
        self.path = path
        self.data = open(path, "rb").read()
        if self.data[:2] != b"MZ":
            raise ValueError(f"{path}: not a Windows program (no MZ header)")
        (at,) = struct.unpack_from("<I", self.data, 0x3C)
        if self.data[at:at + 4] != b"PE\0\0":
            raise ValueError(f"{path}: no PE header")
        self.machine, sections, _, _, _, optional_size, self.characteristics = struct.unpack_from(
            "<HHIIIHH", self.data, at + 4)
        optional = at + 24
        (magic,) = struct.unpack_from("<H", self.data, optional)
        (self.subsystem,) = struct.unpack_from("<H", self.data, optional + 68)
        directories = optional + (96 if magic == 0x10B else 112)
        self.import_rva, _ = struct.unpack_from("<II", self.data, directories + 8)
        table = optional + optional_size
        self.sections = [struct.unpack_from("<8sIIII", self.data, table + 40 * i) for i in range(sections)]

    def offset(self, rva):
        for _, size, address, raw_size, raw in self.sections:
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise ValueError(f"{self.path}: address {rva:#x} is in no section")

    def string(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def imported_dlls(self):
        names = []
        at = self.offset(self.import_rva) if self.import_rva else None
        while at is not None:
            name_rva = struct.unpack_from("<IIIII", self.data, at)[3]
            if name_rva == 0:
                break
            names.append(self.string(name_rva))
            at += 20
        return names


def check_program(arch, kind, path):
    problems = []
    pe = Pe(path)
    if pe.machine != MACHINES[arch]:
        problems.append(f"machine {pe.machine:#x}, expected {MACHINES[arch]:#x} ({arch})")
    is_dll = bool(pe.characteristics & IMAGE_FILE_DLL)
    if is_dll != (kind == "dll"):
        problems.append("is a DLL" if is_dll else "is not a DLL")
    if kind != "dll" and pe.subsystem != SUBSYSTEMS[kind]:
        problems.append(f"subsystem {pe.subsystem}, expected {SUBSYSTEMS[kind]} ({kind})")
    foreign = [name for name in pe.imported_dlls() if name.lower() not in SYSTEM_DLLS]
    if foreign:
        problems.append(f"imports DLLs that are not the system's: {', '.join(foreign)}")
    if not pe.imported_dlls():
        problems.append("imports nothing, not even KERNEL32.dll: the import table was not read")
    return problems


def check_caller(path, entry_points):
    data = open(path, "rb").read()
    return [f"does not hold the name {name}, which it must look up" for name in entry_points
            if b"\0" + name.encode() + b"\0" not in data]


def check_exports(nm, objects, entry_points):
    listed = subprocess.run([nm, "--defined-only", *objects], capture_output=True, text=True, check=True).stdout
    defined = set(re.findall(r" T (\S+)", listed))
    problems = []
    for name, argument_bytes in entry_points.items():
        expected = f"_{name}@{argument_bytes}"
        if expected not in defined:
            found = sorted(symbol for symbol in defined if re.fullmatch(rf"_?{name}(@\d+)?", symbol))
            problems.append(f"{name} is not defined as {expected} (standard call, the maker's argument bytes): "
                            f"found {', '.join(found) or 'nothing'}")
    return problems


def main():
    arch, entry_points, nm = sys.argv[1], listed_entry_points(sys.argv[2]), sys.argv[3]
    unknown = [name for name, argument_bytes in entry_points.items() if argument_bytes is None]
    failed = 0
    if unknown:
        print(f"FAILED: {', '.join(unknown)} takes a parameter that is neither a 32-bit number nor a pointer: "
              "state its bytes in this check")
        failed += 1
    for argument in sys.argv[4:]:
        kind, _, value = argument.partition("=")
        if kind == "exports":
            if arch != "x86":
                continue  # x64 has one calling convention and no decorations
            problems, what = check_exports(nm, value.split(";"), entry_points), "exports"
        elif kind == "caller":
            problems, what = check_caller(value, entry_points), value
        else:
            problems, what = check_program(arch, kind, value), value
        for problem in problems:
            print(f"FAILED: {what}: {problem}")
        failed += len(problems)
        if not problems:
            print(f"ok: {kind} {value.split(';')[0]}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
