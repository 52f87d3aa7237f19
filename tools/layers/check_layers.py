#!/usr/bin/env python3
"""Checks that every #include of the sources points to its own layer or a lower one.

Both forms are read: "..." (resolved against the including file's folder first, so that ../ paths
count, then against the root) and <...> naming a folder of the project. Every C and C++ source and
header type is read.

The order comes from layers.txt (next to this script). Includes that broke the order when the check
was introduced are listed in known.txt, one "file -> include" a line: they are reported but do not
fail the check, and an entry that no longer occurs fails it, so the list only shrinks.

Usage: check_layers.py [--root DIR] [--list]
Exit status 0 when the order holds, 1 when an include breaks it, 2 on a bad order file.
"""
import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".h++", ".inl", ".ipp", ".tpp", ".tcc",
                   ".c", ".cc", ".cpp", ".cxx", ".c++", ".m", ".mm")


def read_layers(path):
    """Returns {folder: (rank, line)} from the order file."""
    layers = {}
    rank = 0
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            for folder in words:
                folder = folder.strip("/")
                if folder in layers:
                    raise ValueError(f"{path}:{number}: {folder} is listed twice")
                layers[folder] = (rank, number)
            rank += 1
    return layers


def read_known(path):
    known = set()
    if not os.path.exists(path):
        return known
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                source, _, target = line.partition(" -> ")
                known.add((source.strip(), target.strip()))
    return known


def folder_of(path, layers):
    """The longest listed folder the path lies in, or None."""
    parts = path.split("/")
    for n in range(len(parts) - 1, 0, -1):
        candidate = "/".join(parts[:n])
        if candidate in layers:
            return candidate
    return None


def resolve(root, source, quoted, angled):
    """The include's path from the root, or None when it names nothing of the project's."""
    if quoted is not None:
        beside = os.path.normpath(os.path.join(os.path.dirname(source), quoted)).replace(os.sep, "/")
        if not beside.startswith("../") and os.path.isfile(os.path.join(root, beside)):
            return beside
        target = os.path.normpath(quoted).replace(os.sep, "/")
    else:
        target = os.path.normpath(angled).replace(os.sep, "/")
    return None if target.startswith("../") else target


def scan(root, layers):
    """Yields (source, include, problem) for every include that breaks the order."""
    tops = sorted({folder.split("/")[0] for folder in layers})
    for top in tops:
        for directory, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                source = os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")
                own = folder_of(source, layers)
                if own is None:
                    yield source, "", "lies in no folder of the layer order"
                    continue
                with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
                    for line in f:
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = resolve(root, source, m.group(1), m.group(2))
                        if target is None or target.split("/")[0] not in tops:
                            continue  # system headers, generated files
                        other = folder_of(target, layers)
                        if other is None:
                            yield source, target, "includes a folder that is in no layer"
                        elif other != own:
                            if layers[other][0] > layers[own][0]:
                                yield source, target, f"{own} includes the higher layer {other}"
                            elif layers[other][0] == layers[own][0]:
                                yield source, target, f"{own} includes {other} sideways"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(HERE)))
    parser.add_argument("--order", default=os.path.join(HERE, "layers.txt"))
    parser.add_argument("--known", default=os.path.join(HERE, "known.txt"))
    parser.add_argument("--list", action="store_true", help="print every breaking include as a known.txt line")
    args = parser.parse_args()
    try:
        layers = read_layers(args.order)
    except (OSError, ValueError) as error:
        print(f"layer order: {error}", file=sys.stderr)
        return 2
    known = read_known(args.known)
    found = list(scan(args.root, layers))
    if args.list:
        for source, target, _ in found:
            print(f"{source} -> {target}")
        return 0
    failures = [(s, t, p) for s, t, p in found if (s, t) not in known]
    present = {(s, t) for s, t, _ in found}
    stale = sorted(known - present)
    for source, target, problem in failures:
        print(f"{source}: #include \"{target}\": {problem}" if target else f"{source}: {problem}")
    for source, target in stale:
        print(f"known.txt: \"{source} -> {target}\" no longer occurs; take it off the list")
    print(f"layer order: {len(found) - len(failures)} known breaking includes left, "
          f"{len(failures)} new, {len(stale)} stale", file=sys.stderr)
    return 1 if failures or stale else 0


if __name__ == "__main__":
    sys.exit(main())
