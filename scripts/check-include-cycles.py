#!/usr/bin/env python3
"""Fails when two folders of app/ include each other, directly or through others.

Areas are meant to be separate rooms joined by the composition root; a cycle between two
folders means one area reaches into another's insides. Prints each cycle with one include
that makes each of its steps."""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
INCLUDE = re.compile(r'\s*#\s*include\s+"app/([^/"]+)/[^"]+"')


def folder_graph(app_dir):
    edges = {}
    for directory, _, files in os.walk(app_dir):
        relative = os.path.relpath(directory, app_dir)
        if relative == ".":
            continue
        source = relative.split(os.sep)[0]
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(directory, name)
            with open(path, encoding="utf-8", errors="replace") as text:
                for line in text:
                    match = INCLUDE.match(line)
                    if match and match.group(1) != source:
                        edges.setdefault(source, {}).setdefault(
                            match.group(1), os.path.relpath(path, ROOT))
    return edges


def strongly_connected(edges):
    """Tarjan's algorithm over the folder graph."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    nodes = set(edges) | {b for targets in edges.values() for b in targets}

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in edges.get(node, {}):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(nodes):
        if node not in index:
            visit(node)
    return groups


def main():
    edges = folder_graph(os.path.join(ROOT, "app"))
    groups = strongly_connected(edges)
    for group in groups:
        print("include cycle between app folders: " + ", ".join(group))
        for source in group:
            for target in group:
                if target in edges.get(source, {}):
                    print(f"  {source} -> {target}: {edges[source][target]}")
    return 1 if groups else 0


if __name__ == "__main__":
    sys.exit(main())
