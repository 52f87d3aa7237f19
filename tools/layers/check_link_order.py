#!/usr/bin/env python3
"""Checks the layer order where the include check cannot see it: in the object files.

Every object file of the build folders of one or several libraries (for example
build/asan/game/CMakeFiles/gulper_game_world.dir, one --objects per library) belongs to the layer of layers.txt its source lies in
(the folder below the object folder, with the first part of the source path given by --prefix). A
symbol an object uses but does not define must be defined by an object of its own layer or of a
lower one; a symbol only objects of higher layers define (or only objects of other folders of the
same line) is a call that climbs, and fails the check. Symbols no object of the folder defines
(the engine's, the system's) are not the check's business.

An object whose source no longer exists under --root (a file moved since the folder was built) is
left out.

Usage: check_link_order.py --objects DIR [--objects DIR...] [--prefix game] [--root .] [--order layers.txt] [--list]
Exit status 0 when the order holds, 1 when a symbol climbs, 2 on a bad order file or folder.
"""
import argparse
import os
import subprocess
import sys
from collections import defaultdict

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from check_layers import folder_of, read_layers  # noqa: E402


def objects_of(folder):
    """Yields (source path below the folder, object file) for every object file."""
    for base, _, files in os.walk(folder):
        for name in sorted(files):
            if name.endswith(".o"):
                full = os.path.join(base, name)
                source = os.path.relpath(full, folder).replace(os.sep, "/")[:-len(".o")]
                yield source, full


def symbols(path):
    """(defined, undefined) mangled names of the object file."""
    out = subprocess.run(["nm", "-P", path], capture_output=True, text=True, check=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        words = line.split()
        if len(words) < 2:
            continue
        name, kind = words[0], words[1]
        if kind in ("U", "w", "v"):
            # Weak undefined references (w, v) resolve to nothing without a definition; only the
            # strong ones need one.
            if kind == "U":
                undefined.add(name)
        else:
            defined.add(name)
    return defined, undefined


def demangle(names):
    if not names:
        return {}
    done = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True)
    return dict(zip(names, done.stdout.splitlines())) if done.returncode == 0 else {n: n for n in names}


def check(objects, prefix, layers, root=None):
    """Answers [(source, folder, symbol, defining folders)] for every symbol that climbs; objects is
    one object folder or a list of them (the libraries of one program)."""
    units = []
    definers = defaultdict(set)
    folders = [objects] if isinstance(objects, str) else objects
    for source, path in (pair for folder in folders for pair in objects_of(folder)):
        full = f"{prefix}/{source}" if prefix else source
        folder = folder_of(full, layers)
        if folder is None or (root is not None and not os.path.isfile(os.path.join(root, full))):
            continue
        defined, undefined = symbols(path)
        units.append((full, folder, undefined))
        for name in defined:
            definers[name].add(folder)
    problems = []
    for source, folder, undefined in units:
        rank = layers[folder][0]
        for name in sorted(undefined):
            places = definers.get(name)
            if not places:
                continue
            if any(place == folder or layers[place][0] < rank for place in places):
                continue
            problems.append((source, folder, name, sorted(places)))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--objects", required=True, action="append",
                        help="the object folder of one library (repeat for each library)")
    parser.add_argument("--prefix", default="game", help="the source folder the object folder mirrors")
    parser.add_argument("--root", help="the source tree: objects of sources missing there are left out")
    parser.add_argument("--order", default=os.path.join(HERE, "layers.txt"))
    parser.add_argument("--list", action="store_true", help="print every climbing symbol (default: a summary)")
    args = parser.parse_args()
    try:
        layers = read_layers(args.order)
    except (OSError, ValueError) as e:
        print(e, file=sys.stderr)
        return 2
    for folder in args.objects:
        if not os.path.isdir(folder):
            print(f"{folder}: no such folder", file=sys.stderr)
            return 2
    problems = check(args.objects, args.prefix.strip("/"), layers, args.root)
    names = demangle(sorted({p[2] for p in problems}))
    pairs = defaultdict(set)
    for source, folder, name, places in problems:
        pairs[(folder, ", ".join(places))].add(name)
        if args.list:
            print(f"{source}: {names.get(name, name)} is defined only in {', '.join(places)}")
    for (folder, places), found in sorted(pairs.items()):
        print(f"{folder} -> {places}: {len(found)} symbol(s), e.g. {names.get(min(found), min(found))}")
    if problems:
        print(f"{len(problems)} use(s) of a symbol of a higher layer")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
