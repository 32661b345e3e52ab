"""Checks that preset export archives open in Python's zipfile module, and that archives
written by zipfile import: in entry-name order, into one pack, with unique names on a second
import, and with hostile entries refused without writing outside the presets root.

usage: preset_export_interop.py <PresetExchangeTool executable> <scratch folder>
"""
import os
import shutil
import subprocess
import sys
import zipfile

tool, scratch = sys.argv[1], sys.argv[2]
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)
data = os.path.join(scratch, "data")
user = os.path.join(data, "Meridane", "Presets", "Tarnix V3", "User")


def run_import(archive):
    out = subprocess.run([tool, "import", archive, data], check=True, capture_output=True).stdout
    lines = out.decode("utf-8").splitlines()
    return ([l[len("imported "):] for l in lines if l.startswith("imported ")],
            [l[len("problem "):] for l in lines if l.startswith("problem ")])


# Export -> zipfile: one stored entry per preset, the first of a name winning, no folders.
exported = os.path.join(scratch, "export.zip")
subprocess.run([tool, "export", exported], check=True)
with zipfile.ZipFile(exported) as archive:
    assert archive.testzip() is None, "CRC check failed"
    infos = archive.infolist()
    names = [i.filename for i in infos]
    assert names == ["Pads/Warm Pad", "Pads/Évasion ☾", "Mono Leads/Lead: Saw"], names
    contents = {}
    for info in infos:
        assert info.compress_type == zipfile.ZIP_STORED, info.filename
        assert not info.is_dir(), info.filename
        body = archive.read(info)
        assert body.startswith(b"22 serialization::archive "), body[:40]
        assert body.endswith(b"\n") and body.count(b"\n") == 1, body[-20:]
        preset_name = info.filename.split("/", 1)[1].encode("utf-8")
        assert (b" %d " % len(preset_name)) + preset_name + b" " in body, body[:80]
        contents[info.filename] = body
    assert b" Cutoff 2.5" in contents["Pads/Warm Pad"], "the second Warm Pad replaced the first"

# zipfile -> import: another tool's order and a folder entry.
theirs = os.path.join(scratch, "theirs.zip")
with zipfile.ZipFile(theirs, "w", zipfile.ZIP_STORED) as archive:
    archive.writestr(zipfile.ZipInfo("Pads/"), b"")
    for name in reversed(names):
        archive.writestr(name, contents[name])
imported, problems = run_import(theirs)
assert problems == [], problems
# Entry-name order; the first entry's pack is everybody's.
assert imported == ["Mono Leads/Lead: Saw", "Mono Leads/Warm Pad", "Mono Leads/Évasion ☾"], imported
for name in ["Lead: Saw", "Warm Pad", "Évasion ☾"]:
    assert os.path.isfile(os.path.join(user, "Mono Leads", name)), name

# The same archive again: unique names beside the first import.
imported, problems = run_import(theirs)
assert problems == [], problems
assert imported == ["Mono Leads/Lead: Saw_1", "Mono Leads/Warm Pad_1", "Mono Leads/Évasion ☾_1"], imported

# Hostile entry names and a deflated archive: refused and reported, nothing outside the root.
hostile = os.path.join(scratch, "hostile.zip")
with zipfile.ZipFile(hostile, "w", zipfile.ZIP_STORED) as archive:
    archive.writestr("../../escape", contents["Pads/Warm Pad"])
    archive.writestr("/tmp/escape", contents["Pads/Warm Pad"])
imported, problems = run_import(hostile)
assert imported == [], imported
assert len(problems) == 2 and all("entry name" in p for p in problems), problems
deflated = os.path.join(scratch, "deflated.zip")
with zipfile.ZipFile(deflated, "w", zipfile.ZIP_DEFLATED) as archive:
    archive.writestr("Pads/Warm Pad", contents["Pads/Warm Pad"])
imported, problems = run_import(deflated)
assert imported == [] and len(problems) == 1 and "could not read" in problems[0], problems

outside = [os.path.join(d, f) for d, _, files in os.walk(scratch) for f in files
           if not os.path.join(d, f).startswith(data + os.sep)]
assert sorted(os.path.basename(p) for p in outside) == sorted(
    ["export.zip", "theirs.zip", "hostile.zip", "deflated.zip"]), outside

print("preset export interoperability OK")
