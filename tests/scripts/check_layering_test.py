#!/usr/bin/env python3
"""The layering check on a small tree of its own: which includes it refuses and which it lets
through, with the line it prints.

    check_layering_test.py <path of scripts/check-layering.py>
"""

import contextlib
import importlib.util
import io
import os
import sys
import tempfile
import unittest

SCRIPT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "scripts", "check-layering.py")
spec = importlib.util.spec_from_file_location("check_layering", SCRIPT)
layering = importlib.util.module_from_spec(spec)
spec.loader.exec_module(layering)

# (including file, include line, refused)
CASES = [
    ("basictools/log/A.cpp", '#include "wrapperlib/Log/LocatedLog.h"', True),
    ("basictools/log/B.cpp", '#include "basictools/CException.h"', False),
    ("ziptool/Z.cpp", '#include "jucemeridanelib/Preset/PresetData.h"', True),
    ("engine/modules/M.cpp", '#include "engine/core/CTarnix.h"', True),
    ("engine/modules/N.cpp", '  #  include <engine/processor/TarnixProcessor.h>', True),
    ("engine/core/C.cpp", '#include "engine/modules/Envelope.h"', False),
    ("engine/lanes/L.cpp", '#include "LaneRows.h"', False),
    ("engine/types/T.cpp", '#include "basictools/log/CLog.h"', True),
    ("engine/processor/P.cpp", '#include "basictools/log/CLog.h"', False),
    ("engine/processor/Q.cpp", '#include "wrapperlib/Params/ParamValue.h"', True),
    ("engine/processor/R.cpp", "#include <juce_core/juce_core.h>", False),
    ("wrapperlib/VST3/A.cpp", '#include "engine/processor/TarnixProcessor.h"', True),
    ("wrapperlib/VST3/B.cpp", '#include "engine/interface/ProcessorInterface.h"', False),
    ("wrapperlib/VST3/C.cpp", '// #include "engine/core/CTarnix.h"', False),
    ("wrapperlib/VST3/D.cpp", '#include "jucemeridanelib/Preset/PresetData.h"', False),
    ("sdkhelpers/S.cpp", '#include "wrapperlib/Processor/BaseProcessor.h"', True),
    ("jucemeridanelib/declarativeui/D.cpp", '#include "wrapperlib/Params/ParamValue.h"', True),
    ("jucemeridanelib/declarativeui/E.cpp", '#include "jucemeridanelib/Preset/PresetData.h"', False),
    ("jucemeridanelib/Midi/M.cpp", '#include "jucemeridanelib/Preset/PresetData.h"', True),
    # Relative includes are resolved from the including file, as the compiler does.
    ("jucemeridanelib/Preset/R.cpp", '#include "../declarativeui/D.cpp"', True),
    ("tools/factory-content/F.cpp", '#include "wrapperlib/Params/ParamValue.h"', False),
    ("plugin/P.cpp", '#include "engine/core/CTarnix.h"', True),
    ("plugin/Q.cpp", '#include "wrapperlib/Processor/BaseProcessor.h"', False),
    # The framework's role folders: the exchange below both sides, the editor side above the
    # controller, the entry points on top, and no other folder of it reaching the editor.
    ("wrapperlib/Controller/A.cpp", '#include "wrapperlib/Editor/JucedViewComp.h"', True),
    ("wrapperlib/Controller/B.cpp", '#include "wrapperlib/Processor/BaseProcessor.h"', True),
    ("wrapperlib/Controller/C.cpp", '#include "wrapperlib/Exchange/ParamMessage.h"', False),
    ("wrapperlib/Processor/A.cpp", '#include "wrapperlib/Controller/BaseController.h"', True),
    ("wrapperlib/Processor/B.cpp", '#include "wrapperlib/VST3/PluginEntry.h"', True),
    ("wrapperlib/Exchange/A.cpp", '#include "wrapperlib/Processor/BaseProcessor.h"', True),
    ("wrapperlib/Editor/A.cpp", '#include "wrapperlib/Controller/BaseController.h"', False),
    ("wrapperlib/Params/A.cpp", '#include "wrapperlib/Editor/JucedUIBuilder.h"', True),
    ("wrapperlib/Params/B.cpp", '#include "wrapperlib/Params/ParamValue.h"', False),
    ("wrapperlib/VST3/E.cpp", '#include "wrapperlib/Editor/JucedUIBuilder.h"', False),
    # The programs that load the plug-in use the helpers below the framework, never the
    # framework itself, and Ambrel does not use the stand-alone program.
    ("standalonevst3/Tarnix3/A.cpp", '#include "wrapperlib/Params/ParamValue.h"', True),
    ("standalonevst3/Tarnix3/B.cpp", '#include "vst3hosting/Vst3Module.h"', False),
    ("ambrel/A.cpp", '#include "standalonevst3/Tarnix3/Host/Located.h"', True),
    ("ambrel/B.cpp", '#include "sdkhelpers/Vst2Types.h"', False),
    ("vst3hosting/A.cpp", '#include "wrapperlib/Params/ParamValue.h"', True),
]


class CheckLayeringTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="layering_")
        self.root = self.folder.name
        for path, line, _ in CASES:
            self.write(path, "#pragma once\n" + line + "\n")

    def tearDown(self):
        self.folder.cleanup()

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)

    def test_each_include_is_refused_or_allowed_by_its_folder(self):
        for path, line, refused in CASES:
            with self.subTest(path=path, line=line):
                problems = layering.check_file(self.root, path)
                self.assertEqual(len(problems), 1 if refused else 0, problems)
                if refused:
                    self.assertTrue(problems[0].startswith(path + ":2: includes "), problems[0])

    def test_the_report_names_the_file_the_include_and_the_allowed_folders(self):
        problems = layering.check_file(self.root, "wrapperlib/Params/A.cpp")
        self.assertEqual(problems, [
            'wrapperlib/Params/A.cpp:2: includes "wrapperlib/Editor/JucedUIBuilder.h", but '
            "wrapperlib may include only wrapperlib, basictools, ziptool, engine/interface, "
            "sdkhelpers, jucemeridanelib and none of wrapperlib/Editor, wrapperlib/VST3"])

    def test_a_folder_without_a_rule_is_reported(self):
        self.write("engine/newlayer/N.cpp", '#include "engine/types/EngineTypes.h"\n')
        problems = layering.check_file(self.root, "engine/newlayer/N.cpp")
        self.assertEqual(len(problems), 1)
        self.assertIn("no layering rule", problems[0])

    def test_the_whole_tree_fails_with_every_refused_include_and_a_summary(self):
        output = io.StringIO()
        with contextlib.redirect_stdout(output):
            status = layering.main(["--root", self.root])
        lines = output.getvalue().splitlines()
        refused = sum(1 for _, _, r in CASES if r)
        self.assertEqual(status, 1)
        self.assertEqual(len(lines), refused + 1)
        self.assertIn("%d forbidden include(s)" % refused, lines[-1])

    def test_a_tree_of_allowed_includes_passes(self):
        for path, _, refused in CASES:
            if refused:
                os.remove(os.path.join(self.root, path))
        with contextlib.redirect_stdout(io.StringIO()):
            self.assertEqual(layering.main(["--root", self.root]), 0)


if __name__ == "__main__":
    unittest.main()
