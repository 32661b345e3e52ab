#!/usr/bin/env python3
"""Checks that every repository path the documentation names exists.

    check_doc_paths.py [--root <source tree>]

Reads docs/**/*.md and every README.md of the tree (build folders, fuzz-work/ and hidden folders
left out). A path is named
- in backticks or in a fenced code block: every word that starts with one of the tree's
  top-level folders (build* and hidden folders aside) followed by "/", resolved against the root;
- as the target of a Markdown link: every relative target (no scheme, no "#" alone), resolved
  against the folder of the file that holds the link, as a reader's click resolves it.
A word's trailing punctuation and ":<line>" suffix are left out; a "<placeholder>" or "$VARIABLE"
segment ends the path before it (the part before it must exist); "{a,b}" names each of a and b;
"*" and "?" must match at least one file.

Exit status 0 when every named path exists, 1 with one line per missing path
("<file>:<line>: <path> does not exist"), 2 when no documentation file or no path was found
(a check that reads nothing proves nothing).
"""

import argparse
import glob
import os
import re
import sys

SKIPPED_FOLDERS = ("fuzz-work",)
FENCE = re.compile(r"^\s*(```|~~~)")
BACKTICKS = re.compile(r"`([^`]+)`")
LINK = re.compile(r"\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
SCHEME = re.compile(r"^[a-zA-Z][a-zA-Z0-9+.-]*:")
BRACES = re.compile(r"\{([^{}]*)\}")


def skipped(name):
    return name.startswith(".") or name.startswith("build") or name in SKIPPED_FOLDERS


def top_level_folders(root):
    return sorted(name for name in os.listdir(root)
                  if os.path.isdir(os.path.join(root, name)) and not skipped(name))


def documentation_files(root):
    """docs/**/*.md and every README.md, as paths relative to root, in a stable order."""
    found = set()
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(s for s in subfolders if not skipped(s))
        relative = os.path.relpath(folder, root).replace(os.sep, "/")
        in_docs = relative == "docs" or relative.startswith("docs/")
        for name in files:
            if name == "README.md" or (in_docs and name.endswith(".md")):
                found.add(os.path.normpath(os.path.join(relative, name)).replace(os.sep, "/"))
    return sorted(found)


def clean_word(word):
    word = word.strip("\"'()[],;")
    word = re.sub(r":\d+(-\d+)?$", "", word)
    return word.rstrip(".:,;")


def expand_braces(path):
    match = BRACES.search(path)
    if not match:
        return [path]
    expanded = []
    for choice in match.group(1).split(","):
        expanded.extend(expand_braces(path[:match.start()] + choice + path[match.end():]))
    return expanded


def exists(root, path):
    """Whether a named path (placeholders cut off, braces and globs expanded) exists."""
    segments = path.split("/")
    for index, segment in enumerate(segments):
        if "<" in segment or "$" in segment or "..." in segment:
            segments = segments[:index]
            break
    path = "/".join(segments)
    if not path:
        return True
    for choice in expand_braces(path):
        full = os.path.join(root, choice)
        if any(c in choice for c in "*?["):
            if not glob.glob(full):
                return False
        elif not os.path.exists(full):
            return False
    return True


def named_paths(text, tops):
    """(line number, path, relative to the file) for every path the Markdown text names."""
    starts = tuple(top + "/" for top in tops)
    in_fence = False
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line):
            in_fence = not in_fence
            continue
        spans = [line] if in_fence else BACKTICKS.findall(line)
        for span in spans:
            for word in span.split():
                word = clean_word(word)
                if word.startswith(starts) or word in tops:
                    yield number, word, False
        if not in_fence:
            for target in LINK.findall(line):
                target = target.split("#", 1)[0]
                if target and not SCHEME.match(target) and not target.startswith("/"):
                    yield number, target, True


def check(root):
    """(problems, number of files read, number of paths checked)."""
    tops = top_level_folders(root)
    problems = []
    files = documentation_files(root)
    checked = 0
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8") as source:
            text = source.read()
        folder = os.path.dirname(path)
        for number, named, relative in named_paths(text, tops):
            checked += 1
            resolved = os.path.normpath(os.path.join(folder, named)) if relative else named
            if resolved.startswith(".."):
                problems.append("%s:%d: %s leaves the repository" % (path, number, named))
            elif not exists(root, resolved):
                problems.append("%s:%d: %s does not exist" % (path, number, named))
    return problems, len(files), checked


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", ".."),
                        help="the source tree (default: this script's checkout)")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    if not os.path.isdir(root):
        parser.error("no such folder: " + root)
    problems, files, checked = check(root)
    for problem in problems:
        print(problem)
    if files == 0 or checked == 0:
        print("check_doc_paths: found %d documentation files naming %d paths under %s"
              % (files, checked, root))
        return 2
    print("check_doc_paths: %d paths in %d files, %d missing" % (checked, files, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
