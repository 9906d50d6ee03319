#!/usr/bin/env python3
"""The generated-files check against a copy of its own: the generators' output, written into a
temporary folder, passes; the same folder edited by hand fails, naming every file touched."""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TOOL = os.path.join(ROOT, "tools", "generated.py")


def check(against):
    done = subprocess.run([sys.executable, TOOL, "--check", "--against", against], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def fail(why, output=""):
    sys.exit("FAILED: " + why + ("\n" + output if output else ""))


with tempfile.TemporaryDirectory(prefix="ragbrawl-generated-test-") as copy:
    made = subprocess.run([sys.executable, TOOL, "--out", copy], capture_output=True, text=True)
    if made.returncode != 0:
        fail("the generators did not write into a folder of their own", made.stdout + made.stderr)
    code, out = check(copy)
    if code != 0:
        fail("the generators' own output does not pass the check", out)

    def path(rel):
        return os.path.join(copy, rel)

    # A hand edit of a prefab, of the font cut (one byte) and of its character list, a generated file
    # deleted, and one left behind that no generator writes any more.
    with open(path("assets/prefabs/MainMenu.json"), encoding="utf-8") as f:
        text = f.read()
    edited = text.replace('"fontSize": ', '"fontSize": 1', 1)
    if edited == text:
        fail("MainMenu.json has no font size to edit")
    with open(path("assets/prefabs/MainMenu.json"), "w", encoding="utf-8") as f:
        f.write(edited)
    with open(path("assets/fonts/interface.ttf"), "r+b") as f:
        f.seek(-1, os.SEEK_END)
        last = f.read(1)
        f.seek(-1, os.SEEK_END)
        f.write(bytes([last[0] ^ 0xFF]))
    with open(path("assets/fonts/interface.chars"), "a", encoding="utf-8") as f:
        f.write("Ω\n")
    os.remove(path("assets/prefabs/Stage_Yard.json"))
    with open(path("assets/prefabs/Stage_Gone.json"), "w", encoding="utf-8") as f:
        f.write('{"comment": "Written by tools/stage_prefabs.py: a stage taken out of its tables.", "name": "Stage_Gone"}\n')

    code, out = check(copy)
    if code == 0:
        fail("the check passed a hand-edited tree", out)
    for named in ["assets/prefabs/MainMenu.json differs", "assets/fonts/interface.ttf differs",
                  "assets/fonts/interface.chars differs", "assets/prefabs/Stage_Yard.json: tools/stage_prefabs.py writes it, but it is not checked in",
                  "assets/prefabs/Stage_Gone.json says tools/stage_prefabs.py wrote it"]:
        if named not in out:
            fail("the check did not name: " + named, out)
    if "5 fault(s)" not in out:
        fail("the check found other faults than the five made", out)
print("the check passes the generators' own output and names each of five hand edits")
