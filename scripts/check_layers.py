#!/usr/bin/env python3
"""Fails when a file includes a header of a room that its room does not declare.

The rooms and their declared dependencies come from the build (rooms.txt, written by
cmake/Rooms.cmake). A room may include its own headers and those of every room it reaches
through its declared dependencies. Files under tests/<room folder>/ follow their room's rule
(and may include tests/support); apps/ and bench/ may include any room.

usage: check_layers.py ROOMS_TXT SOURCE_DIR
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_rooms(path):
    rooms = {}
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            head, deps = line.split(":", 1)
            name, folder = head.split()
            rooms[name] = (folder, deps.split(";") if deps else [])
    return rooms


def closure(rooms, name, seen=None):
    seen = set() if seen is None else seen
    for dep in rooms[name][1]:
        if dep not in seen:
            seen.add(dep)
            closure(rooms, dep, seen)
    return seen


def room_of(folders, path):
    """The room whose folder is the longest prefix of path (a path relative to src/)."""
    best = None
    for name, folder in folders.items():
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(folders[best]):
                best = name
    return best


def main():
    rooms_txt, source = sys.argv[1], sys.argv[2]
    rooms = read_rooms(rooms_txt)
    folders = {name: folder for name, (folder, _) in rooms.items()}
    allowed = {name: closure(rooms, name) | {name} for name in rooms}
    bad = []
    checked = 0
    for top in ("src", "tests"):
        for root, _, files in os.walk(os.path.join(source, top)):
            for file in files:
                if not file.endswith((".h", ".cpp", ".hpp")):
                    continue
                full = os.path.join(root, file)
                rel = os.path.relpath(full, os.path.join(source, top)).replace(os.sep, "/")
                owner = room_of(folders, rel)
                if owner is None:
                    continue
                checked += 1
                with open(full, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for number, line in enumerate(text.splitlines(), 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    if top == "src" and target.startswith("."):
                        bad.append(f"{top}/{rel}:{number}: relative include \"{target}\"")
                        continue
                    to = room_of(folders, target)
                    if to is not None and to not in allowed[owner]:
                        bad.append(f"{top}/{rel}:{number}: room {owner} includes \"{target}\" of room {to},"
                                   f" which it does not declare")
    for line in bad:
        print(line)
    print(f"check_layers: {checked} files, {len(bad)} include edges against the declared directions")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
