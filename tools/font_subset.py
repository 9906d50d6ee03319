#!/usr/bin/python3
"""Writes assets/fonts/interface.ttf, the interface font cut down to the characters Ragbrawl can show,
and assets/fonts/interface.chars, those characters sorted (one text line under a line naming this
tool, so a change shows in a diff). The font says it too, at the end of its description (name 10).

The characters: every string value of the JSON files under assets/ (scenes, prefabs, the catalogue, the
configuration, and the texts of every language in assets/text/: Chinese, English and Vietnamese with its
stacked diacritics, all of which the font has), every non-ASCII character of the string literals under src/ (the texts the code shows),
and all of printable ASCII, which holds every digit and sign the number and time formats use.

The glyphs come from the first face of WenQuanYi Micro Hei (Debian's fonts-wqy-microhei), TrueType
outlines as they are, with the font's names (copyright and licence among them), its kerning and the
characters FreeType's auto-hinter measures the font on, so a text draws as it does in the full font. Run it
again after adding or changing a text (tools/generated.py runs every generator); the check of generated
files in ./test fails until then, and tests/render/interface_font_test.cpp while the cut draws a text
otherwise than the full font.

    /usr/bin/python3 tools/font_subset.py [--font FILE.ttc] [--out DIR]

--out DIR writes into DIR/assets/fonts instead (tools/generated.py compares that with the checked-in
copy); the texts are always read from this repository.

fontTools comes from Debian's python3-fonttools (scripts/deps installs it), hence /usr/bin/python3.
"""

import argparse
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SYSTEM_FONTS = [
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/wqy-microhei/wqy-microhei.ttc",
    "/usr/local/share/fonts/wqy-microhei.ttc",
]
# Printable ASCII: Latin texts, digits and the signs of numbers, times and prices ("1,250", "0:45", "+5%").
ASCII = [chr(c) for c in range(0x20, 0x7F)]
SOURCE_SUFFIXES = {".cpp", ".h", ".cc", ".hpp"}
RAW_PREFIXES = {"R", "u8R", "uR", "UR", "LR"}
# FreeType's auto-hinter, which the game's light hinting uses, measures the height and stem widths of
# Chinese text on these characters (its blue-zone strings and 田 囗); without them small Chinese text
# snaps differently from the full font. About 11 kB.
AUTOHINTER_REFERENCE = (
    "田囗"
    "他们你來們到和地对對就席我时時會来為能舰說说这這齊军同已愿既星是景民照现現理用置要軍那配里開雷露面顾"
    "个为人他以们你來個們到和大对對就我时時有来為要說说主些因它想意理生當看着置者自著裡过还进進過道還里面"
)
# The first face of the collection is the proportional one; the second is its monospaced twin.
FACE = 0
# What the cut says of itself: after the font's own description, and above the listed characters.
MADE_BY = "Cut down to the characters Ragbrawl shows by tools/font_subset.py."
CHARS_HEADER = "Written by tools/font_subset.py: the characters of interface.ttf, sorted, on the next line."
DESCRIPTION = 10  # the name record of the font's description


def shown(c):
    """Whether a character is drawn: control characters (line breaks, tabs) are not glyphs."""
    return not (ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F)


def json_strings(value):
    """Every string value of a parsed JSON document (keys name fields; they are never shown)."""
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for v in value.values():
            yield from json_strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from json_strings(v)


def _decode_escapes(body):
    """The characters of a literal's body with \\u, \\U, \\x and octal escapes resolved; byte escapes
    are gathered and read as UTF-8, as the compiler's bytes would be."""
    out = bytearray()
    i = 0
    simple = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}
    while i < len(body):
        ch = body[i]
        if ch != "\\" or i + 1 >= len(body):
            out += ch.encode("utf-8")
            i += 1
            continue
        e = body[i + 1]
        if e in "uU":
            n = 4 if e == "u" else 8
            digits = body[i + 2:i + 2 + n]
            try:
                out += chr(int(digits, 16)).encode("utf-8")
            except ValueError:
                pass
            i += 2 + n
        elif e == "x":
            j = i + 2
            while j < len(body) and body[j] in "0123456789abcdefABCDEF":
                j += 1
            if j > i + 2:
                out.append(int(body[i + 2:j], 16) & 0xFF)
            i = j
        elif e in "01234567":
            j = i + 1
            while j < len(body) and j < i + 4 and body[j] in "01234567":
                j += 1
            out.append(int(body[i + 1:j], 8) & 0xFF)
            i = j
        else:
            out += simple.get(e, e).encode("utf-8")
            i += 2
    return out.decode("utf-8", errors="ignore")


def _token_before(text, i):
    """The identifier or number that ends right before text[i]: a literal's prefix, or a number."""
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] in "_."):
        j -= 1
    return text[j:i]


def cpp_string_literals(text):
    """The contents of the string literals of a C++ source, comments and character literals skipped."""
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            i = text.find("*/", i + 2)
            i = n if i < 0 else i + 2
        elif c == "'" and _token_before(text, i)[:1].isdigit():
            i += 1  # a digit separator: 1'000'000
        elif c == "'":
            j = i + 1
            while j < n and text[j] not in "'\n":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
        elif c == '"':
            raw = _token_before(text, i) in RAW_PREFIXES
            if raw:
                open_paren = text.find("(", i)
                delim = text[i + 1:open_paren]
                close = text.find(")" + delim + '"', open_paren)
                if open_paren < 0 or close < 0:
                    return
                yield text[open_paren + 1:close]
                i = close + len(delim) + 2
            else:
                j = i + 1
                while j < n and text[j] not in '"\n':
                    j += 2 if text[j] == "\\" else 1
                yield _decode_escapes(text[i + 1:j])
                i = j + 1
        else:
            i += 1


def gather(root):
    """Every character the game can show, each with the first file it was found in."""
    found = {c: "printable ASCII" for c in ASCII}
    for path in sorted((root / "assets").rglob("*.json")):
        try:
            doc = json.loads(path.read_text(encoding="utf-8"))
        except (OSError, UnicodeDecodeError, json.JSONDecodeError) as e:
            sys.exit(f"font_subset: cannot read {path.relative_to(root)}: {e}")
        for s in json_strings(doc):
            for c in s:
                if shown(c):
                    found.setdefault(c, str(path.relative_to(root)))
    for path in sorted((root / "src").rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        try:
            text = path.read_text(encoding="utf-8")
        except (OSError, UnicodeDecodeError) as e:
            sys.exit(f"font_subset: cannot read {path.relative_to(root)}: {e}")
        for s in cpp_string_literals(text):
            for c in s:
                if ord(c) > 0x7E and shown(c):
                    found.setdefault(c, str(path.relative_to(root)))
    return found


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--font", help="the source font collection (default: the system's wqy-microhei.ttc)")
    ap.add_argument("--out", help="write into OUT/assets/fonts (default: this repository's)")
    args = ap.parse_args()

    try:
        from fontTools import subset
        from fontTools.ttLib import TTCollection, TTLibError
    except ImportError:
        sys.exit("font_subset: fontTools is missing: install python3-fonttools (scripts/deps does) "
                 "and run this with /usr/bin/python3")

    source = args.font or next((p for p in SYSTEM_FONTS if pathlib.Path(p).is_file()), None)
    if not source:
        sys.exit("font_subset: WenQuanYi Micro Hei is not installed (fonts-wqy-microhei); give --font FILE.ttc")
    chars = gather(ROOT)
    try:
        font = TTCollection(source, lazy=False).fonts[FACE]
    except (OSError, TTLibError, IndexError) as e:
        sys.exit(f"font_subset: cannot read {source} as a font collection: {e}")

    cmap = font.getBestCmap()
    missing = sorted(c for c in chars if ord(c) not in cmap)
    if missing:
        lines = "\n".join(f"  U+{ord(c):04X} {c}  ({chars[c]})" for c in missing)
        sys.exit(f"font_subset: {source} has no glyph for:\n{lines}")

    options = subset.Options()
    options.name_IDs = ["*"]           # every name: copyright, licence and its address included
    options.name_languages = ["*"]
    options.name_legacy = True
    options.notdef_outline = True      # a text from outside still shows a box where a glyph is missing
    # Light hinting goes through the auto-hinter, never the font's own instructions: 13% of the file.
    options.hinting = False
    options.layout_features = ["*"]
    options.drop_tables += ["FFTM"]    # the font editor's time stamps
    sub = subset.Subsetter(options)
    sub.populate(unicodes=[ord(c) for c in set(chars) | set(AUTOHINTER_REFERENCE)])
    sub.subset(font)

    names = font["name"]
    for record in [n for n in names.names if n.nameID == DESCRIPTION]:
        own = record.toUnicode()
        names.setName(own + " " + MADE_BY if own else MADE_BY, DESCRIPTION, record.platformID, record.platEncID,
                      record.langID)

    out_dir = (pathlib.Path(args.out) if args.out else ROOT) / "assets" / "fonts"
    out_dir.mkdir(parents=True, exist_ok=True)
    font.recalcTimestamp = False       # the original's date, so the same texts give the same bytes
    font.save(str(out_dir / "interface.ttf"))
    listed = "".join(sorted(chars))
    (out_dir / "interface.chars").write_text(CHARS_HEADER + "\n" + listed + "\n", encoding="utf-8")
    size = (out_dir / "interface.ttf").stat().st_size
    print(f"{out_dir / 'interface.ttf'}: {len(chars)} characters, {font['maxp'].numGlyphs} glyphs, {size} bytes")


if __name__ == "__main__":
    main()
