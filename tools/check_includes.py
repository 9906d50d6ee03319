#!/usr/bin/env python3
"""Holds the game folders to the layer table at the top of CMakeLists.txt (RB_GAME_LAYERS).

    tools/check_includes.py [--root CHECKOUT]      check every include line of game code
    tools/check_includes.py --graph FILE.dot       print the game folders' graph from `cmake --graphviz`
    tools/check_includes.py --self-test            show that each kind of fault is caught

A game file (any folder of src/ but platform, engine, app, labs and autopilot) may include
  - "platform/..." and "<its folder>/...",
  - "<folder>/..." of a folder the table lets its folder build on, directly or through another,
  - <...> headers of the C++ standard library;
and nothing else: no relative path ("../engine/...", "./x.h", a bare "x.h"), no engine, app, labs
or autopilot header, no third-party header (SDL2, nlohmann/json, Bullet, sqlite3, curl, ...). The
table itself must name every game folder once, each building only on folders listed before it.
Exit status 0 when all holds, 1 with one line per fault otherwise, 2 on a usage fault.
"""
import argparse
import os
import re
import sys
import tempfile

OUTSIDE_GAME = {"platform", "engine", "app", "labs", "autopilot"}
SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]*)[>"]')

# The C++ standard library's headers, and the C library's in their C++ names: the only <...>
# headers game code may name. Anything else in angle brackets is a third-party library, which game
# code reaches through platform/ only.
STANDARD_HEADERS = set("""
algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts
condition_variable coroutine deque exception execution expected filesystem format forward_list
fstream functional future initializer_list iomanip ios iosfwd iostream istream iterator latch limits
list locale map memory memory_resource mutex new numbers numeric optional ostream print queue random
ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span spanstream sstream
stack stacktrace stdexcept stop_token streambuf string string_view syncstream system_error thread
tuple type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
version cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg
cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype
""".split())


def read_table(cmakelists):
    """The table as [(folder, [folders it builds on])], in its order; faults as strings."""
    text = open(cmakelists, encoding="utf-8").read()
    m = re.search(r"set\(RB_GAME_LAYERS\b(.*?)\n\)", text, re.S)
    if not m:
        return [], [f"{cmakelists}: no set(RB_GAME_LAYERS ...) table"]
    table, faults = [], []
    for entry in re.findall(r'"([^"]*)"', m.group(1)):
        e = re.fullmatch(r"([a-z_]+):([a-z_ ]*)", entry)
        if not e:
            faults.append(f"RB_GAME_LAYERS: '{entry}' is not 'folder: folders below it'")
            continue
        table.append((e.group(1), e.group(2).split()))
    return table, faults


def reach_of(table):
    """For each folder, the folders its code may include: itself, platform and all below it."""
    reach, faults, seen = {}, [], []
    for folder, deps in table:
        if folder in reach:
            faults.append(f"RB_GAME_LAYERS: {folder} is listed twice")
        r = {folder, "platform"}
        for dep in deps:
            if dep not in seen:
                faults.append(f"RB_GAME_LAYERS: {folder} builds on {dep}, which is not listed before it")
                continue
            r |= reach[dep]
        reach[folder] = r
        seen.append(folder)
    return reach, faults


def check_tree(root):
    src = os.path.join(root, "src")
    table, faults = read_table(os.path.join(root, "CMakeLists.txt"))
    reach, more = reach_of(table)
    faults += more
    folders = sorted(d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d)) and d not in OUTSIDE_GAME)
    for d in folders:
        if d not in reach:
            faults.append(f"src/{d}: a game folder missing from RB_GAME_LAYERS")
    for d in reach:
        if d not in folders:
            faults.append(f"RB_GAME_LAYERS: {d} is not a game folder of src/")
    faults += readme_faults(os.path.join(root, "README.md"), table)
    checked = 0
    for d in folders:
        allowed = reach.get(d, {d, "platform"})
        for dirpath, _, files in os.walk(os.path.join(src, d)):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                checked += 1
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        fault = include_fault(d, allowed, m.group(1), m.group(2))
                        if fault:
                            faults.append(f"{rel}:{number}: {line.strip()}: {fault}")
    if checked == 0:
        faults.append(f"no game sources under {src}: the check would prove nothing")
    return checked, faults


def readme_faults(readme, table):
    """The README's copy of the table (between its "game layers" markers) must say what the table does."""
    if not os.path.isfile(readme):
        return []
    text = open(readme, encoding="utf-8").read()
    m = re.search(r"<!-- game layers -->\s*```\n(.*?)```\s*<!-- end of game layers -->", text, re.S)
    if not m:
        return [f"{readme}: no game-layers block (<!-- game layers --> ... <!-- end of game layers -->)"]
    copy = []
    for line in m.group(1).splitlines():
        e = re.fullmatch(r"([a-z_]+):([a-z_ ]*)", line.split("#")[0].strip())
        if e:
            copy.append((e.group(1), e.group(2).split()))
    if copy != table:
        return [f"{readme}: its layer table differs from RB_GAME_LAYERS in CMakeLists.txt: {copy} against {table}"]
    return []


def include_fault(folder, allowed, bracket, name):
    if bracket == "<":
        if name in STANDARD_HEADERS:
            return None
        return "a third-party or system header: game code reaches libraries through platform/"
    parts = name.split("/")
    if ".." in parts or parts[0] == "." or len(parts) < 2:
        return 'a relative include: name the folder from src/ ("folder/file.h")'
    top = parts[0]
    if top in OUTSIDE_GAME - {"platform"}:
        return f"{top}/ is not game code: game code sees platform/ only"
    if top not in allowed:
        return f"{folder} does not build on {top} (RB_GAME_LAYERS): tell it through an event or a base below both"
    return None


def print_graph(dot):
    """The game folders' links as `cmake --graphviz` wrote them, lowest folder first; 1 on a cycle."""
    edges = {}
    for line in open(dot, encoding="utf-8"):
        m = re.search(r"//\s*rb_game_(\w+)\s*->\s*rb_game_(\w+)", line)
        if m:
            edges.setdefault(m.group(1), set()).add(m.group(2))
            edges.setdefault(m.group(2), set())
    if not edges:
        print(f"{dot}: no links between game libraries (rb_game_*)", file=sys.stderr)
        return 1
    order, state = [], {}

    def visit(node, path):
        if state.get(node) == "done":
            return True
        if state.get(node) == "open":
            print("cycle: " + " -> ".join(path + [node]), file=sys.stderr)
            return False
        state[node] = "open"
        for dep in sorted(edges[node]):
            if not visit(dep, path + [node]):
                return False
        state[node] = "done"
        order.append(node)
        return True

    for node in sorted(edges):
        if not visit(node, []):
            return 1
    width = max(len(n) for n in order)
    for node in order:
        print(f"{node:<{width}} -> {' '.join(sorted(edges[node])) or '(nothing)'}")
    print("no cycle")
    return 0


def self_test():
    """Writes a small checkout with one of each fault and shows that each is reported."""
    cases = [
        ("a relative path into the engine", "stickman/a.cpp", '#include "../engine/core/runtime.h"\n'),
        ("an engine header", "stickman/b.cpp", '#include "engine/core/runtime.h"\n'),
        ("SDL", "stickman/c.cpp", "#include <SDL2/SDL.h>\n"),
        ("nlohmann/json", "match/d.cpp", "#include <nlohmann/json.hpp>\n"),
        ("a bare name", "match/e.cpp", '#include "game.h"\n'),
        ("a folder above", "stickman/f.cpp", '#include "match/game.h"\n'),
        ("a folder beside", "weapons/g.cpp", '#include "menu/menu_ui.h"\n'),
    ]
    clean = [("stickman/ok.cpp", '#include <vector>\n#include "platform/core.h"\n#include "stickman/x.h"\n'),
             ("match/ok.cpp", '#include "stickman/x.h"\n#include "weapons/y.h"\n')]
    cmake = 'set(RB_GAME_LAYERS\n  "stickman:"\n  "weapons: stickman"\n  "match: weapons"\n  "menu: match"\n)\n'
    failed = 0
    with tempfile.TemporaryDirectory() as root:
        def write(rel, text):
            path = os.path.join(root, "src", rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        for d in ("stickman", "weapons", "match", "menu", "platform", "engine/core"):
            os.makedirs(os.path.join(root, "src", d), exist_ok=True)
        with open(os.path.join(root, "CMakeLists.txt"), "w", encoding="utf-8") as f:
            f.write(cmake)
        for rel, text in clean:
            write(rel, text)
        _, faults = check_tree(root)
        if faults:
            print("self-test: a clean tree reported faults:\n  " + "\n  ".join(faults))
            failed += 1
        for what, rel, text in cases:
            write(rel, text)
            _, faults = check_tree(root)
            os.remove(os.path.join(root, "src", rel))
            hit = [f for f in faults if f.startswith(f"src/{rel}:")]
            print(f"self-test: {what}: {'caught: ' + hit[0] if hit else 'NOT CAUGHT'}")
            failed += not hit
        # The table's own direction: a folder building on one listed after it.
        with open(os.path.join(root, "CMakeLists.txt"), "w", encoding="utf-8") as f:
            f.write(cmake.replace('"stickman:"', '"stickman: match"'))
        _, faults = check_tree(root)
        hit = [f for f in faults if "not listed before it" in f]
        print(f"self-test: a table pointing up: {'caught: ' + hit[0] if hit else 'NOT CAUGHT'}")
        failed += not hit
        # A README whose copy of the table says another thing.
        with open(os.path.join(root, "README.md"), "w", encoding="utf-8") as f:
            f.write("<!-- game layers -->\n```\nstickman:\nweapons:  stickman\nmatch:    stickman\nmenu: match\n```\n"
                    "<!-- end of game layers -->\n")
        _, faults = check_tree(root)
        os.remove(os.path.join(root, "README.md"))
        hit = [f for f in faults if "differs from RB_GAME_LAYERS" in f]
        print(f"self-test: a README table that differs: {'caught: ' + hit[0][:90] if hit else 'NOT CAUGHT'}")
        failed += not hit
        # A game folder the table does not name.
        with open(os.path.join(root, "CMakeLists.txt"), "w", encoding="utf-8") as f:
            f.write(cmake)
        os.makedirs(os.path.join(root, "src", "extra"))
        _, faults = check_tree(root)
        hit = [f for f in faults if f.startswith("src/extra")]
        print(f"self-test: a folder left out of the table: {'caught: ' + hit[0] if hit else 'NOT CAUGHT'}")
        failed += not hit
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="the checkout (default: the one holding this tool)")
    parser.add_argument("--graph", metavar="FILE.dot", help="print the game libraries' links from cmake --graphviz")
    parser.add_argument("--self-test", action="store_true", help="show that every kind of fault is caught")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    if args.graph:
        return print_graph(args.graph)
    root = os.path.abspath(args.root)
    if not os.path.isfile(os.path.join(root, "CMakeLists.txt")) or not os.path.isdir(os.path.join(root, "src")):
        print(f"{root} is not a checkout (no CMakeLists.txt and src/)", file=sys.stderr)
        return 2
    checked, faults = check_tree(root)
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} include fault(s) in game code; the layers are the table at the top of CMakeLists.txt")
        return 1
    print(f"{checked} game source files follow the layer table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
