#!/usr/bin/env python3
"""No two files of the product use each other, directly or round a circle, and no two
folders either: each folder and each file stands above what it includes.

A file is its .h and .cpp together (and its _win32/_posix twins); it uses what its
#include "folder/file.h" lines name.

    check_include_circles.py SOURCE_DIR
"""
import os
import re
import subprocess
import sys

PRODUCT = ("app", "batch", "console", "device", "journal", "runtime", "simulator", "station",
           "station_window", "trace", "vcl")
# The form layer's application object owns its forms, and its forms and controls hand it
# the errors of their handlers: a hub on purpose, within its own folder.
HUBS = ("vcl/win32",)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)\.h"', re.M)


def unit(path):
    stem = os.path.splitext(path)[0]
    return re.sub(r"_(win32|posix)$", "", stem)


def circle(graph):
    """One circle of graph as a list of its nodes, or None."""
    state = {}

    def visit(node, path):
        state[node] = "open"
        for used in sorted(graph.get(node, ())):
            if state.get(used) == "open":
                return path[path.index(used):] + [used]
            if used not in state:
                found = visit(used, path + [used])
                if found:
                    return found
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node, [node])
            if found:
                return found
    return None


def main():
    root = sys.argv[1]
    files = subprocess.run(["git", "ls-files", "--", *PRODUCT], cwd=root, capture_output=True, text=True,
                           check=True).stdout.split()
    units, folders = {}, {}
    for path in files:
        if not path.endswith((".h", ".cpp")):
            continue
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = f.read()
        me = unit(path)
        for used in INCLUDE.findall(text):
            if not used.startswith(PRODUCT) or unit(used + ".h") == me:
                continue
            mine, theirs = os.path.dirname(me), os.path.dirname(used)
            if mine != theirs or mine not in HUBS:
                units.setdefault(me, set()).add(unit(used + ".h"))
            if mine != theirs:
                folders.setdefault(mine, set()).add(theirs)
    failed = False
    for name, graph in (("files", units), ("folders", folders)):
        found = circle(graph)
        if found:
            print("these %s use each other: %s" % (name, " -> ".join(found)))
            failed = True
    if not units:
        print("no includes found below %s" % root)
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
