#!/usr/bin/env python3
"""Checks that every source file includes only the layers its folder may use.

    scripts/check-layering.py [--root <source tree>]

The build keeps the layering too: every library compiles against include roots that hold only
its own folders and those of the libraries it links, so an include of a folder it does not link
fails to compile. This table is the policy behind those links: it still holds when a link is
added to the wrong library or a folder has no target of its own (header-only folders). Every
#include of one of our folders is compared with the table below; the most specific folder of a
file gives its rule. Includes relative to the including file are resolved first, as the
compiler does. Tests, benchmarks and tools are not checked: they reach inside the layers on
purpose.

Exit status 0 when every include is allowed, 1 with one line per forbidden include, 2 on usage
errors. The build runs this check (target tarnix_layering) and so does CTest
(layering_includes).
"""

import argparse
import os
import re
import sys

# Our top-level folders: an include that starts with one of them is one of ours.
OUR_FOLDERS = ("basictools", "ziptool", "engine", "sdkhelpers", "vst3hosting", "wrapperlib",
               "jucemeridanelib", "standalonevst3", "plugin", "ambrel", "tools")

# The stand-alone host, the plug-in and the wrapper sit on top: the framework, the UI library,
# the foundation and, of the engine, only its binary interface.
_TOP = ["basictools", "ziptool", "engine/interface", "sdkhelpers", "wrapperlib", "jucemeridanelib"]

# The programs that load the plug-in at run time (the stand-alone host and the AAX-style
# wrapper) stand beside the framework, not on it: the foundation, the SDK helpers and the VST3
# hosting library.
_HOSTS = ["basictools", "sdkhelpers", "vst3hosting"]

# The plug-in framework's folders other than its VST3 classes: what every part of it may use.
_FRAMEWORK = ["basictools", "ziptool", "engine/interface", "sdkhelpers", "jucemeridanelib",
              "wrapperlib/Constants", "wrapperlib/Log", "wrapperlib/MeridaneProcessor",
              "wrapperlib/MessageThread", "wrapperlib/Params", "wrapperlib/Presets",
              "wrapperlib/Preferences", "wrapperlib/Shared", "wrapperlib/Vst2Layer"]

# Folder -> the folders its files may include (their own folder always included).
RULES = {
    # The ground floor includes nothing else of ours.
    "basictools": ["basictools"],
    "ziptool": ["basictools"],
    # The engine, layer by layer; only the processor layer uses the foundation (its log).
    "engine/types": [],
    "engine/lanes": ["engine/types"],
    "engine/modules": ["engine/types", "engine/lanes"],
    "engine/interface": [],
    "engine/core": ["engine/types", "engine/lanes", "engine/modules", "engine/interface"],
    "engine/processor": ["engine/types", "engine/lanes", "engine/modules", "engine/interface",
                         "engine/core", "basictools"],
    "engine/library": ["engine/processor", "engine/interface", "basictools"],
    "engine/tablegen": ["engine/types"],
    # The plug-in framework reaches the engine only through its binary interface.
    # A "!folder" entry refuses that folder even where a wider entry (or the file's own folder)
    # would allow it.
    # The framework's folders without a rule of their own may not reach the editor side nor the
    # entry points; its VST3 classes sit in four role folders: the block data exchange below
    # both sides, the processor and the controller on it, the controller's side of the editor
    # above the controller, and the entry points (VST3) on top.
    "wrapperlib": ["basictools", "ziptool", "engine/interface", "sdkhelpers", "jucemeridanelib",
                   "!wrapperlib/Editor", "!wrapperlib/VST3"],
    "wrapperlib/Exchange": ["basictools", "engine/interface", "sdkhelpers", "wrapperlib/Constants",
                            "wrapperlib/Shared"],
    "wrapperlib/Processor": _FRAMEWORK + ["wrapperlib/Exchange"],
    "wrapperlib/Controller": _FRAMEWORK + ["wrapperlib/Exchange"],
    "wrapperlib/Editor": _FRAMEWORK + ["wrapperlib/Exchange", "wrapperlib/Controller"],
    "wrapperlib/VST3": _FRAMEWORK + ["wrapperlib/Exchange", "wrapperlib/Processor",
                                     "wrapperlib/Controller", "wrapperlib/Editor"],
    # The SDK helpers and our own stand-ins for the SDKs' types, below the framework and the
    # hosts; the VST2 types name the engine's NKS notifier.
    "sdkhelpers": ["engine/interface"],
    # The UI library never includes the plug-in framework nor the engine.
    "jucemeridanelib": ["basictools", "ziptool"],
    "jucemeridanelib/Midi": ["basictools"],
    "jucemeridanelib/Preset": ["basictools", "ziptool"],
    "jucemeridanelib/PresetBrowser": ["basictools", "jucemeridanelib/Preset"],
    "jucemeridanelib/PresetManager": ["basictools", "jucemeridanelib/Preset",
                                      "jucemeridanelib/PresetBrowser"],
    "jucemeridanelib/declarativeui": ["basictools", "jucemeridanelib/Midi",
                                      "jucemeridanelib/Preset", "jucemeridanelib/PresetManager"],
    "jucemeridanelib/SkinPictures": ["basictools"],
    # The widgets may run the modal dialogs (MIDI learn's toolbar menu); no dialog uses a widget.
    "jucemeridanelib/widgets": ["basictools", "jucemeridanelib/Midi", "jucemeridanelib/Preset",
                                "jucemeridanelib/PresetManager", "jucemeridanelib/declarativeui",
                                "jucemeridanelib/dialogs"],
    "jucemeridanelib/dialogs": ["basictools", "jucemeridanelib/Midi", "jucemeridanelib/Preset",
                                "jucemeridanelib/PresetManager", "jucemeridanelib/declarativeui"],
    # The preset widgets: the widgets over the preset manager and its library.
    "jucemeridanelib/PresetWidgets": ["basictools", "jucemeridanelib/Midi", "jucemeridanelib/Preset",
                                      "jucemeridanelib/PresetBrowser",
                                      "jucemeridanelib/PresetManager",
                                      "jucemeridanelib/declarativeui", "jucemeridanelib/widgets"],
    # The preset browser's widgets: the standard widgets over the browser's logic.
    "jucemeridanelib/PresetBrowser/Widgets": ["basictools", "jucemeridanelib/Midi",
                                              "jucemeridanelib/Preset",
                                              "jucemeridanelib/PresetBrowser",
                                              "jucemeridanelib/PresetManager",
                                              "jucemeridanelib/declarativeui",
                                              "jucemeridanelib/widgets"],
    # The preset browser's panels: its widgets, the dialogs and the preset manager.
    "jucemeridanelib/PresetBrowser/Panels": ["basictools", "jucemeridanelib/Midi",
                                             "jucemeridanelib/Preset",
                                             "jucemeridanelib/PresetBrowser",
                                             "jucemeridanelib/PresetManager",
                                             "jucemeridanelib/declarativeui",
                                             "jucemeridanelib/widgets", "jucemeridanelib/dialogs",
                                             "jucemeridanelib/PresetWidgets"],
    "standalonevst3": _HOSTS + ["jucemeridanelib/Standalone", "jucemeridanelib/declarativeui",
                                "jucemeridanelib/dialogs"],
    # The VST3 hosting library of the stand-alone host, which the wrapper uses too: no JUCE,
    # only the foundation and the SDK helpers.
    "vst3hosting": ["basictools", "sdkhelpers"],
    "plugin": _TOP,
    "ambrel": _HOSTS + ["engine/interface"],
    # The product's build-time tools sit on top too; the factory content plays presets through
    # the engine host.
    "tools": _TOP,
    "tools/factory-content": ["basictools", "ziptool", "engine/interface", "wrapperlib",
                              "jucemeridanelib/Midi", "jucemeridanelib/Preset"],
}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".mm", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def within(path, folder):
    return path == folder or path.startswith(folder + "/")


def rule_folder(path):
    """The most specific folder of RULES that holds path, or None."""
    best = None
    for folder in RULES:
        if within(path, folder) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def our_target(root, including, text, quoted):
    """The repository path an include names when it is one of ours, else None."""
    if quoted:
        local = os.path.normpath(os.path.join(os.path.dirname(including), text))
        if not local.startswith("..") and os.path.isfile(os.path.join(root, local)):
            return local.replace(os.sep, "/")
    text = os.path.normpath(text).replace(os.sep, "/")
    return text if text.split("/", 1)[0] in OUR_FOLDERS else None


def check_file(root, path):
    """Forbidden includes of one file (path relative to root), as report lines."""
    folder = rule_folder(path)
    if folder is None:
        return ["%s: no layering rule for its folder; add one to scripts/check-layering.py"
                % path]
    allowed = [folder] + [a for a in RULES[folder] if not a.startswith("!")]
    refused = [a[1:] for a in RULES[folder] if a.startswith("!")]
    problems = []
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = our_target(root, path, match.group(2), match.group(1) == '"')
            if target is None or (any(within(target, a) for a in allowed)
                                   and not any(within(target, r) for r in refused)):
                continue
            refusal = (" and none of " + ", ".join(refused)) if refused else ""
            problems.append('%s:%d: includes "%s", but %s may include only %s%s'
                            % (path, number, match.group(2), folder, ", ".join(allowed),
                               refusal))
    return problems


def source_files(root):
    for top in OUR_FOLDERS:
        for folder, subfolders, files in os.walk(os.path.join(root, top)):
            subfolders.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."),
                        help="the source tree (default: this script's checkout)")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    if not os.path.isdir(root):
        parser.error("no such folder: " + root)
    problems = []
    for path in source_files(root):
        problems.extend(check_file(root, path))
    for problem in problems:
        print("layering: " + problem)
    if problems:
        print("layering: %d forbidden include(s); the folders and what each may include are "
              "listed in scripts/check-layering.py" % len(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
