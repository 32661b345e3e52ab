#!/usr/bin/env python3
"""The documentation path check on a small tree of its own: which named paths it finds missing
and which it lets through.

    check_doc_paths_test.py <path of tests/scripts/check_doc_paths.py>
"""

import os
import sys
import tempfile
import unittest

SCRIPT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "check_doc_paths.py")
sys.path.insert(0, os.path.dirname(os.path.abspath(SCRIPT)))
import check_doc_paths as doc_paths  # noqa: E402

FILES = ["engine/core/CTarnix.h", "engine/README.md", "docs/images/editor.png",
         "widgets/controls/Slider.h", "widgets/keyboards/Keyboard.h", "build/screenshots/a.png"]

# (the line of docs/PAGE.md, missing paths the check must report)
CASES = [
    ("`engine/core/CTarnix.h` and `engine/core/`", []),
    ("`engine/core/Gone.h`, then prose", ["engine/core/Gone.h"]),
    ("a command `ctest -R x engine/core/CTarnix.h:12`", []),
    ("placeholders `engine/<layer>/X.h`, `engine/core/$NAME`", []),
    ("a placeholder after a missing folder `engine/old/<layer>`", ["engine/old/<layer>"]),
    ("families `widgets/{controls,keyboards}/`", []),
    ("families `widgets/{controls,pads}/`", ["widgets/{controls,pads}/"]),
    ("globs `widgets/*/Slider.h` and `widgets/*/Knob.h`", ["widgets/*/Knob.h"]),
    ("build outputs `build/screenshots/missing.png` and words like `tmp/` pass", []),
    ("links [a](../engine/README.md) [b](images/editor.png) [c](https://x.org/a) [d](#top)", []),
    ("a link [gone](../engine/NOPE.md)", ["../engine/NOPE.md"]),
    ("a link out [x](../../etc/passwd)", ["../../etc/passwd"]),
]


class DocPathsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        for path in FILES:
            os.makedirs(os.path.join(self.root, os.path.dirname(path)), exist_ok=True)
            open(os.path.join(self.root, path), "w").close()

    def tearDown(self):
        self.folder.cleanup()

    def write(self, path, text):
        with open(os.path.join(self.root, path), "w") as page:
            page.write(text)

    def test_reports_exactly_the_missing_paths(self):
        for line, missing in CASES:
            with self.subTest(line=line):
                self.write("docs/PAGE.md", "# Page\n" + line + "\n")
                problems, _, _ = doc_paths.check(self.root)
                self.assertEqual(sorted(p.split(": ", 1)[1].rsplit(" ", 3)[0] for p in problems),
                                 sorted(missing))
                for problem in problems:
                    self.assertTrue(problem.startswith("docs/PAGE.md:2: "), problem)

    def test_reads_fenced_code_and_every_readme(self):
        self.write("engine/README.md", "```sh\nbuild/bin/x engine/core/Lost.h\n```\n`lost/`\n")
        problems, files, checked = doc_paths.check(self.root)
        self.assertEqual(problems, ["engine/README.md:2: engine/core/Lost.h does not exist"])
        self.assertEqual(files, 1)

    def test_a_tree_without_named_paths_fails(self):
        self.write("engine/README.md", "No paths here.\n")
        self.assertEqual(doc_paths.main(["--root", self.root]), 2)


if __name__ == "__main__":
    unittest.main()
