#!/usr/bin/env python3
"""Checks that the test folders mirror the sources folder by folder.

Every folder below tests/ that holds C++ files (a test program or shared test code) must be one of:
the path of a source folder (tests/game/rules/powers for game/rules/powers); such a folder's
"display" or "threads" sub-folder; tests/support or tests/fuzz and what lies below them; or a split
listed in test_splits.txt (next to this script), where one source folder's tests run as several
programs. Folders with data only (fixtures, corpora, scripts) are not checked.

Usage: check_test_folders.py [--root DIR]
Exit status 0 when every test folder has its place, 1 otherwise.
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CODE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
SHARED = ("support", "fuzz")
RUN_KINDS = ("display", "threads")


def read_splits(path):
    splits = set()
    if not os.path.exists(path):
        return splits
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip().strip("/")
            if line:
                splits.add(line)
    return splits


def code_folders(tests):
    """Yields every folder below tests/ (relative, with "/") that holds a C++ file."""
    for directory, _, files in os.walk(tests):
        if any(name.endswith(CODE_SUFFIXES) for name in files):
            rel = os.path.relpath(directory, tests).replace(os.sep, "/")
            if rel != ".":
                yield rel


def mirrored(rel):
    """The source folder a test folder stands for: its own path, less a display or threads end."""
    parts = rel.split("/")
    if parts[-1] in RUN_KINDS and len(parts) > 1:
        parts = parts[:-1]
    return "/".join(parts)


def placed(rel, root, splits):
    if rel.split("/")[0] in SHARED:
        return True
    source = mirrored(rel)
    return source in splits or os.path.isdir(os.path.join(root, source))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(HERE)))
    parser.add_argument("--splits", default=os.path.join(HERE, "test_splits.txt"))
    args = parser.parse_args()
    tests = os.path.join(args.root, "tests")
    splits = read_splits(args.splits)
    folders = sorted(code_folders(tests))
    failures = [rel for rel in folders if not placed(rel, args.root, splits)]
    stale = sorted(s for s in splits if s not in folders)
    for rel in failures:
        print(f"tests/{rel}: there is no source folder {mirrored(rel)}, nor a split of that name "
              f"in {os.path.basename(args.splits)}")
    for rel in stale:
        print(f"{os.path.basename(args.splits)}: tests/{rel} holds no tests; take it off the list")
    print(f"test folders: {len(folders)} checked, {len(failures)} misplaced, {len(stale)} stale", file=sys.stderr)
    return 1 if failures or stale else 0


if __name__ == "__main__":
    sys.exit(main())
