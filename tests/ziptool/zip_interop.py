"""Checks that archives written by ZipFile open in Python's zipfile module and that stored
archives written by zipfile read back through ZipFile (deflated ones are refused).

usage: zip_interop.py <ZipTool executable> <scratch folder>
"""
import os
import subprocess
import sys
import zipfile

tool, scratch = sys.argv[1], sys.argv[2]
os.makedirs(scratch, exist_ok=True)

entries = [
    ("Pads/Warm Pad", b"22 serialization::archive 17 0 0 1 2\n"),
    ("empty", b""),
    ("binary", bytes(range(256)) * 3),
    ("Basses/Sub", b"x" * 70000),
    ("Pads/\u00c9vasion \u263e", b"non-ASCII name"),
]

# ZipFile -> zipfile
args = [tool, "write", os.path.join(scratch, "ours.zip")]
for index, (name, data) in enumerate(entries):
    path = os.path.join(scratch, "entry%d.bin" % index)
    with open(path, "wb") as f:
        f.write(data)
    args += [name, path]
subprocess.run(args, check=True)
with zipfile.ZipFile(os.path.join(scratch, "ours.zip")) as archive:
    assert archive.testzip() is None, "CRC check failed"
    infos = archive.infolist()
    assert [i.filename for i in infos] == [n for n, _ in entries], [i.filename for i in infos]
    for info, (name, data) in zip(infos, entries):
        assert info.compress_type == zipfile.ZIP_STORED, name
        assert archive.read(info) == data, name
        assert info.date_time[0] >= 2020, info.date_time

# zipfile -> ZipFile
theirs = os.path.join(scratch, "theirs.zip")
with zipfile.ZipFile(theirs, "w", zipfile.ZIP_STORED) as archive:
    for name, data in entries:
        archive.writestr(name, data)
out = subprocess.run([tool, "read", theirs], check=True, capture_output=True, text=True).stdout
expected = "".join("%s %s\n" % (name, data.hex()) for name, data in entries)
assert out == expected, out[:400]

# A deflated archive is refused with a clear error, not misread.
deflated = os.path.join(scratch, "deflated.zip")
with zipfile.ZipFile(deflated, "w", zipfile.ZIP_DEFLATED) as archive:
    archive.writestr("Pads/Warm Pad", b"a" * 1000)
result = subprocess.run([tool, "read", deflated], capture_output=True, text=True)
assert result.returncode == 1, result
assert "unsupported compression method 8" in result.stderr, result.stderr

print("zip interoperability OK")
