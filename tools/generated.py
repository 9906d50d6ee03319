#!/usr/bin/env python3
"""Runs every generator of the repository: the files they write (prefabs, scenes, the font cut) are
changed by editing the generator and running this, and both are committed.

    tools/generated.py             every generator, in place, in the order they read each other's files
    tools/generated.py --out DIR   the same into DIR, laid out as the repository (DIR/assets/...)
    tools/generated.py --check     each generator into a temporary folder of its own; fails (exit 1),
                                   naming the file, when a checked-in copy differs from what its
                                   generator writes today or is missing, when two generators write one
                                   file, when a generated file does not name its generator, and when a
                                   checked-in file names a generator that no longer writes it

./test runs the check (tests/generated/). A hand edit of a generated file fails it: put the change
into the generator instead. `--check --against DIR` compares with the files under DIR in place of
this repository's (the check's own test uses it).

The generators read their inputs (hand-written data, and files other generators wrote) from this
repository whatever --out says, so a tree that passes the check is one that regenerates into itself.
"""
import argparse
import difflib
import json
import os
import subprocess
import sys
import tempfile

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(TOOLS, ".."))

# In the order that lets each read what the ones before it wrote: the tutorial's generator reads the
# interface prefabs, and the font cut reads every text of every file.
GENERATORS = [
    "ui_prefabs.py",
    "economy_prefabs.py",
    "versus_prefabs.py",
    "stickman_template.py",
    "lab_scene.py",
    "stage_prefabs.py",
    "tutorial_scene.py",
    "font_subset.py",
]
# Where generated files may stand: a checked-in file there that names a generator must be one it writes.
GENERATED_AREAS = ["assets"]
# A generator that runs longer is stuck.
TIME_LIMIT_SECONDS = 300
# Lines of a difference shown per file.
SHOWN_DIFF_LINES = 24


def interpreter(tool):
    """The interpreter a generator asks for on its first line (the font cut needs Debian's python3,
    which has fontTools), or this one for "#!/usr/bin/env python3"."""
    with open(os.path.join(TOOLS, tool), encoding="utf-8") as f:
        first = f.readline().strip()
    if first.startswith("#!") and "/env " not in first:
        return first[2:].split()[0]
    return sys.executable


def run(tool, out):
    """Runs one generator writing under `out`; the fault text when it fails, else None."""
    try:
        done = subprocess.run([interpreter(tool), os.path.join(TOOLS, tool), "--out", out], cwd=ROOT,
                              capture_output=True, text=True, timeout=TIME_LIMIT_SECONDS)
    except (OSError, subprocess.TimeoutExpired) as e:
        return "tools/%s did not run: %s" % (tool, e)
    if done.returncode != 0:
        return "tools/%s failed (exit %d):\n%s" % (tool, done.returncode, (done.stderr or done.stdout).strip())
    return None


def files_under(folder):
    """Every file under `folder`, as paths relative to it with forward slashes, sorted."""
    found = []
    for top, _, names in os.walk(folder):
        for n in names:
            found.append(os.path.relpath(os.path.join(top, n), folder).replace(os.sep, "/"))
    return sorted(found)


def names_its_generator(path, tool):
    """Whether a generated file says which tool wrote it: a JSON file in its top-level comment, any
    other (the font and its character list) anywhere in its bytes."""
    stamp = "Written by tools/" + tool
    if path.endswith(".json"):
        with open(path, encoding="utf-8") as f:
            comment = json.load(f).get("comment", "")
        return isinstance(comment, str) and comment.startswith(stamp)
    with open(path, "rb") as f:
        return ("tools/" + tool).encode() in f.read()


def claimed_generator(path):
    """The generator a checked-in JSON file says wrote it, or None."""
    try:
        with open(path, encoding="utf-8") as f:
            comment = json.load(f).get("comment", "")
    except (OSError, ValueError, AttributeError):
        return None
    prefix = "Written by tools/"
    if not isinstance(comment, str) or not comment.startswith(prefix):
        return None
    return comment[len(prefix):].split()[0].rstrip(".:,") or None


def difference(checked_in, written, rel):
    """A few lines of what differs, for text; the sizes for anything else."""
    try:
        with open(checked_in, encoding="utf-8") as f:
            a = f.read().splitlines()
        with open(written, encoding="utf-8") as f:
            b = f.read().splitlines()
    except UnicodeDecodeError:
        return "    (%d bytes checked in, %d written)" % (os.path.getsize(checked_in), os.path.getsize(written))
    lines = list(difflib.unified_diff(a, b, "checked in: " + rel, "written: " + rel, n=1, lineterm=""))
    shown = ["    " + l[:160] for l in lines[:SHOWN_DIFF_LINES]]
    if len(lines) > SHOWN_DIFF_LINES:
        shown.append("    ... %d more lines" % (len(lines) - SHOWN_DIFF_LINES))
    return "\n".join(shown)


def check(against):
    faults = []
    written_by = {}
    failed = set()  # generators that did not run: what they would write is unknown
    with tempfile.TemporaryDirectory(prefix="ragbrawl-generated-") as tmp:
        for tool in GENERATORS:
            out = os.path.join(tmp, tool)
            os.makedirs(out)
            fault = run(tool, out)
            if fault:
                faults.append(fault)
                failed.add(tool)
                continue
            written = files_under(out)
            if not written:
                faults.append("tools/%s wrote nothing" % tool)
            for rel in written:
                if rel in written_by:
                    faults.append("%s is written by both tools/%s and tools/%s: a file has one generator"
                                  % (rel, written_by[rel], tool))
                    continue
                written_by[rel] = tool
                path = os.path.join(out, rel)
                if not names_its_generator(path, tool):
                    faults.append("%s: tools/%s writes it without saying so (\"Written by tools/%s...\")" % (rel, tool, tool))
                mine = os.path.join(against, rel)
                if not os.path.isfile(mine):
                    faults.append("%s: tools/%s writes it, but it is not checked in" % (rel, tool))
                    continue
                with open(mine, "rb") as a, open(path, "rb") as b:
                    same = a.read() == b.read()
                if not same:
                    faults.append("%s differs from what tools/%s writes: edit the generator, not the file, and run "
                                  "tools/generated.py\n%s" % (rel, tool, difference(mine, path, rel)))
    for area in GENERATED_AREAS:
        if not os.path.isdir(os.path.join(against, area)):
            continue
        for rel in files_under(os.path.join(against, area)):
            rel = area + "/" + rel
            if rel.endswith(".json") and rel not in written_by:
                claimed = claimed_generator(os.path.join(against, rel))
                if claimed and claimed not in failed:
                    faults.append("%s says tools/%s wrote it, but no generator writes it any more: remove it, or "
                                  "the generator's claim" % (rel, claimed))
    return faults, len(written_by)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--check", action="store_true", help="compare what the generators write with the checked-in copies")
    ap.add_argument("--against", default=ROOT, help="with --check: the folder holding the copies (default: this repository)")
    ap.add_argument("--out", default=ROOT, help="without --check: where to write (default: this repository)")
    args = ap.parse_args()
    if args.check:
        faults, count = check(os.path.abspath(args.against))
        if faults:
            print("\n".join(faults), file=sys.stderr)
            print("%d fault(s): generated files out of step with their generators" % len(faults), file=sys.stderr)
            sys.exit(1)
        print("%d generated files, each what its generator writes" % count)
        return
    for tool in GENERATORS:
        fault = run(tool, os.path.abspath(args.out))
        if fault:
            sys.exit(fault)
        print("ran tools/" + tool)


if __name__ == "__main__":
    main()
