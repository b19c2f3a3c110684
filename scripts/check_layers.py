#!/usr/bin/env python3
"""Fails when a file includes a header of a room that its room does not declare.

The rooms and their declared dependencies come from the build (rooms.txt, written by
cmake/Rooms.cmake). A room may include its own headers and those of every room it reaches
through its declared dependencies.

Files under tests/<room folder>/ follow the rule of the rooms their test programs link (the room
itself, or what test_rooms.txt beside rooms.txt names for the folder, written by
tests/CMakeLists.txt). A test helper of another room's test folder counts as that room; tests/support
may be included from every test and itself follows the engine room's rule. tests/apps, tests/peers
and tests/fixtures are outside the rule, as are apps/ and bench/.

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


def read_test_rooms(path):
    """folder -> the rooms its test programs link; empty when the build wrote no such file."""
    linked = {}
    if not os.path.exists(path):
        return linked
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line:
                folder, names = line.split(":", 1)
                linked[folder] = [n for n in names.split(";") if n]
    return linked


SUPPORT = "support"
OUTSIDE = ("apps", "peers", "fixtures")


def resolve(source, top, full, target):
    """Where an include of a file under tests/ lands: ("tests" or "src", path relative to it)."""
    if top == "tests":
        beside = os.path.abspath(os.path.join(os.path.dirname(full), target))
        tests = os.path.abspath(os.path.join(source, "tests"))
        if os.path.exists(beside) and beside.startswith(tests + os.sep):
            return "tests", os.path.relpath(beside, tests).replace(os.sep, "/")
        if not os.path.exists(os.path.join(source, "src", target)) and os.path.exists(os.path.join(tests, target)):
            return "tests", os.path.normpath(target).replace(os.sep, "/")
    return "src", target


def main():
    rooms_txt, source = sys.argv[1], sys.argv[2]
    rooms = read_rooms(rooms_txt)
    folders = {name: folder for name, (folder, _) in rooms.items()}
    allowed = {name: closure(rooms, name) | {name} for name in rooms}
    linked = read_test_rooms(os.path.join(os.path.dirname(os.path.abspath(rooms_txt)), "test_rooms.txt"))
    bad = []
    checked = 0
    for top in ("src", "tests"):
        for root, _, files in os.walk(os.path.join(source, top)):
            for file in files:
                if not file.endswith((".h", ".cpp", ".hpp")):
                    continue
                full = os.path.join(root, file)
                rel = os.path.relpath(full, os.path.join(source, top)).replace(os.sep, "/")
                first = rel.split("/", 1)[0]
                if top == "tests" and first in OUTSIDE:
                    continue
                if top == "tests" and first == SUPPORT:
                    owner, may = "support", allowed["engine"]
                else:
                    owner = room_of(folders, rel)
                    if owner is None:
                        continue
                    may = allowed[owner]
                    if top == "tests" and folders[owner] in linked:
                        may = set().union(*(allowed[r] for r in linked[folders[owner]]))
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
                    where, path = resolve(source, top, full, target)
                    if where == "tests" and path.split("/", 1)[0] == SUPPORT:
                        continue
                    to = room_of(folders, path)
                    if to is not None and to not in may:
                        bad.append(f"{top}/{rel}:{number}: {'room ' + owner if owner != 'support' else 'tests/support'}"
                                   f" includes \"{target}\" of room {to}, which it does not declare")
    for line in bad:
        print(line)
    print(f"check_layers: {checked} files, {len(bad)} include edges against the declared directions")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
