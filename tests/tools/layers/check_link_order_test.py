#!/usr/bin/env python3
"""The link-order check over scratch object folders: a lower layer's object using a function only a
higher layer defines fails it; uses that go down, stay in the layer or leave the folder pass."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
CHECK = os.path.join(ROOT, "tools", "layers", "check_link_order.py")
ORDER = os.path.join(ROOT, "tools", "layers", "layers.txt")
COMPILER = shutil.which("c++") or shutil.which("g++")


def run_check(sources, library_of=lambda path: "objects"):
    """Compiles each source (path below the object folder -> text) to path.o in a scratch object
    folder mirroring game/ (one folder per library: library_of names the source's) and runs the
    check on them all; answers (exit status, output)."""
    with tempfile.TemporaryDirectory() as root:
        folders = []
        for path, text in sources.items():
            source = os.path.join(root, "src", path)
            os.makedirs(os.path.dirname(source), exist_ok=True)
            with open(source, "w", encoding="utf-8") as f:
                f.write(text)
            objects = os.path.join(root, library_of(path))
            if objects not in folders:
                folders.append(objects)
            target = os.path.join(objects, path + ".o")
            os.makedirs(os.path.dirname(target), exist_ok=True)
            subprocess.run([COMPILER, "-c", "-o", target, source], check=True)
        arguments = [a for folder in folders for a in ("--objects", folder)]
        done = subprocess.run([sys.executable, CHECK, *arguments, "--prefix", "game", "--order", ORDER, "--list"],
                              capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


@unittest.skipIf(COMPILER is None, "no C++ compiler")
class CheckLinkOrder(unittest.TestCase):
    def test_a_call_into_a_higher_layer_fails(self):
        cases = {
            "rules into root": ("rules/Scratch.cpp", "root/Engine.cpp", "game/root"),
            "world into presentation": ("world/deep/Scratch.cpp", "presentation/View.cpp", "game/presentation"),
            "characters into rules": ("characters/Scratch.cpp", "rules/Rule.cpp", "game/rules"),
        }
        for what, (low, high, folder) in cases.items():
            with self.subTest(what):
                status, out = run_check({
                    low: "int climb();\nint use() { return climb(); }\n",
                    high: "int climb() { return 1; }\n",
                })
                self.assertEqual(status, 1, out)
                self.assertIn("climb()", out)
                self.assertIn(folder, out)

    def test_object_folders_of_several_libraries_are_read_together(self):
        def library_of(path):
            return "lib_" + path.split("/")[0]

        sources = {"rules/Scratch.cpp": "int climb();\nint use() { return climb(); }\n"}
        status, out = run_check({**sources, "root/Engine.cpp": "int climb() { return 1; }\n"}, library_of)
        self.assertEqual(status, 1, out)
        self.assertIn("game/rules/Scratch.cpp: climb() is defined only in game/root", out)
        status, out = run_check({**sources, "world/Base.cpp": "int climb() { return 1; }\n"}, library_of)
        self.assertEqual(status, 0, out)

    def test_calls_down_within_and_outside_the_folder_pass(self):
        status, out = run_check({
            "root/Engine.cpp": "int rule();\nint own();\nint outside();\nint run() { return rule() + own() + outside(); }\n",
            "root/Own.cpp": "int own() { return 2; }\n",
            "rules/Rule.cpp": "int rule() { return 1; }\n",
            # An inline function defined by a higher layer too is still the lower layer's own.
            "world/Inline.cpp": "inline int shared() { return 3; }\nint world() { return shared(); }\n",
            "hud/Inline.cpp": "inline int shared() { return 3; }\nint hud() { return shared(); }\n",
        })
        self.assertEqual(status, 0, out)


if __name__ == "__main__":
    unittest.main()
