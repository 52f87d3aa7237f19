#!/usr/bin/env python3
"""The layer check over scratch trees: an include that climbs fails it in each of its spellings
(root-relative, ../ from the file's folder, <...>, in any C++ file type), one that goes down passes."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
CHECK = os.path.join(ROOT, "tools", "layers", "check_layers.py")
ORDER = os.path.join(ROOT, "tools", "layers", "layers.txt")


def run_check(files):
    """Writes the files into a scratch root and runs the check on it with the real order and no
    known list; answers (exit status, output)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        known = os.path.join(root, "known.txt")
        open(known, "w").close()
        done = subprocess.run([sys.executable, CHECK, "--root", root, "--order", ORDER, "--known", known],
                              capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


BASE = {
    "game/online/OnlineMgr.h": "#pragma once\n",
    "engine/core/log/Log.h": "#pragma once\n",
}


class CheckLayers(unittest.TestCase):
    def test_climbing_includes_fail_in_every_spelling(self):
        cases = {
            "root-relative": ("game/rules/Scratch.cpp", '#include "game/online/OnlineMgr.h"\n'),
            "from the file's folder": ("game/rules/events/Scratch.cpp", '#include "../../online/OnlineMgr.h"\n'),
            "angle brackets": ("game/rules/Scratch.cpp", "#include <game/online/OnlineMgr.h>\n"),
            "a .cxx file": ("game/rules/Scratch.cxx", '#include "game/online/OnlineMgr.h"\n'),
            "a .hh header, spaced": ("game/rules/Scratch.hh", '  #  include   <game/online/OnlineMgr.h>\n'),
        }
        for what, (path, text) in cases.items():
            with self.subTest(what):
                status, out = run_check({**BASE, path: text})
                self.assertEqual(status, 1, out)
                self.assertIn("game/online/OnlineMgr.h", out)

    def test_includes_of_lower_layers_and_system_headers_pass(self):
        status, out = run_check({
            **BASE,
            "game/rules/Scratch.cpp": '#include "engine/core/log/Log.h"\n#include <vector>\n#include "Scratch.h"\n',
            "game/rules/Scratch.h": "#pragma once\n",
            "game/online/Other.cpp": '#include "OnlineMgr.h"\n#include "../online/OnlineMgr.h"\n',
        })
        self.assertEqual(status, 0, out)


if __name__ == "__main__":
    unittest.main()
