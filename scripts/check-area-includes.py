#!/usr/bin/env python3
"""Fails when a folder of app/ includes a header of an area it may not reach.

An area meets another area only through that area's port headers (a file named `I<Name>.h`,
`<Name>Port.h` or `<Name>Ports.h`: interfaces and plain structs); the composition root joins
them. A port header itself includes only port headers, core and the shared rooms, so whoever
includes it sees nothing of its area's widgets. Shared rooms serve every area and include no area
at all. The joining folders, the composition root (startup/, which builds the areas and wires
them) and the frame (mainwindow/, which stacks the screens and routes keys to them), include
whatever they join. reading/ is one area: its epub/, pdf/ and lite/ screens share its ports and
error report and include each other freely.

Every folder of app/ must be named below, so a new one is placed on purpose. Usage:
check-area-includes.py [checkout] (default: the checkout this script lies in)."""
import os
import re
import sys

AREAS = {"account", "cloud", "collections", "login", "reading", "session", "shelf", "sync", "transfers", "update"}
SHARED_ROOMS = {"dialogs", "seams", "state", "tasks", "testhook", "widgets"}
JOINING = {"startup", "mainwindow"}

PORT_HEADER = re.compile(r"^(I[A-Z]\w*|\w+Ports?)\.h$")
INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def refusal(source, from_port, header):
    """Why `header`, included from a file of app/<source>/, may not be; None when it may."""
    parts = header.split("/")
    target = parts[1] if parts[0] == "app" and len(parts) > 2 else None
    to_port = PORT_HEADER.match(parts[-1]) is not None
    if from_port and not (parts[0] == "core" or target in SHARED_ROOMS or (target in AREAS and to_port)):
        return "a port header includes only port headers, core and the shared rooms"
    if target == source or target not in AREAS:
        return None
    if source in AREAS and to_port:
        return None
    return "an area includes only another area's port headers" if source in AREAS else "a shared room includes no area"


def violations(root):
    app_dir = os.path.join(root, "app")
    found, unplaced = [], set()
    for directory, _, files in os.walk(app_dir):
        relative = os.path.relpath(directory, app_dir)
        if relative == ".":
            continue
        source = relative.split(os.sep)[0]
        if source not in AREAS | SHARED_ROOMS | JOINING:
            unplaced.add(source)
            continue
        if source in JOINING:
            continue
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(directory, name)
            where = os.path.relpath(path, root)
            port = PORT_HEADER.match(name) is not None
            with open(path, encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    rule = match and refusal(source, port, match.group(1))
                    if rule:
                        found.append((where, number, match.group(1), rule))
    return found, unplaced


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    found, unplaced = violations(root)
    failed = False
    for folder in sorted(unplaced):
        print(f"app/{folder}/ is neither an area, a shared room nor a joining folder: name it in {__file__}")
        failed = True
    for where, number, header, rule in found:
        print(f"{where}:{number}: includes {header}: {rule}")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
