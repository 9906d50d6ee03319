"""The pieces every interface generator writes prefabs with: objects, references, widgets, tweens and
the file writer. A field left at its default is left out of the JSON, so the files stay small and
read like the scenes written by hand."""
import argparse
import json
import os

REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


def output_root():
    """Where a generator writes: the repository, or the folder given with --out, laid out as the
    repository is (<folder>/assets/prefabs/...). tools/generated.py regenerates every file that way
    into a temporary folder and compares it with the checked-in copy."""
    ap = argparse.ArgumentParser(add_help=False)
    ap.add_argument("--out")
    known, _ = ap.parse_known_args()
    return known.out or REPOSITORY


def output_folder(*parts):
    """The folder generated files land in: its path in the repository under output_root(), made
    when missing."""
    path = os.path.join(output_root(), *parts)
    os.makedirs(path, exist_ok=True)
    return path


def written_by(tool, data):
    """`data` (a prefab or a scene) opening with the comment that names the tool that wrote it,
    ahead of any comment of its own: "Written by tools/ui_prefabs.py. The main menu ...". The data
    readers skip a "comment" wherever it stands; a prefab keeps its name first."""
    own = data.get("comment")
    stamp = "Written by tools/%s." % tool + (" " + own if own else "")
    out = {}
    if "name" in data:
        out["name"] = data["name"]
    out["comment"] = stamp
    for k, v in data.items():
        if k not in out:
            out[k] = v
    return out

YELLOW = "#FFEA00"
GREEN = "#22D61F"
GREY = "#C8C8C8"
ORANGE = "#FF9228"

# A dimmer or backdrop covers the whole screen, whatever its shape (the widget is sized each frame).
FILL = {"type": "UIAnchor", "fillScreen": True}


def ref(path, sub=None):
    r = {"ref": path}
    if sub:
        r["path"] = sub
    return r


def obj(name, pos=(0, 0), comps=(), children=(), id=None, active=True, scale=None, comment=None):
    o = {"name": name}
    if comment:
        o["comment"] = comment
    if id:
        o["id"] = id
    if not active:
        o["active"] = False
    t = {"position": [pos[0], pos[1], 0]}
    if scale is not None:
        t["scale"] = [scale, scale, 1]
    o["transform"] = t
    o["components"] = list(comps)
    if children:
        o["children"] = list(children)
    return o


def sprite(name, w, h, depth, color=None, sliced=0, pivot=None, filled=False, fill=1, id=None):
    c = {"type": "UISprite", "spriteName": name, "width": w, "height": h, "depth": depth}
    if id:
        c["id"] = id
    if color:
        c["color"] = color
    if sliced:
        c["spriteType"] = "Sliced"
        c["border"] = sliced
    if filled:
        c["spriteType"] = "Filled"
        c["fillAmount"] = fill
    if pivot:
        c["pivot"] = pivot
    return c


def label(text, w, h, size, depth, bold=False, color=None, align=None, pivot=None, outline=True, id=None,
          overflow=None, lines=0, translate=True):
    """A label of `text`, its source text: drawn in the player's language through assets/text/ (add a
    new text there in all three languages); translate=False shows it as it stands in every language."""
    c = {"type": "UILabel", "text": text, "width": w, "height": h, "fontSize": size, "depth": depth}
    if not translate:
        c["translate"] = False
    if id:
        c["id"] = id
    if bold:
        c["bold"] = True
    if color:
        c["color"] = color
    if align:
        c["alignment"] = align
    if pivot:
        c["pivot"] = pivot
    if outline:
        c["effect"] = "Outline"
        c["effectDistance"] = 2
    if overflow:
        c["overflow"] = overflow
    if lines:
        c["maxLineCount"] = lines
    return c


# A video button: the plain green face ("bt_video", sliced to any size) and the round play icon as a
# picture of its own at the face's left end, so the icon stays round however the face stretches.
def video_face(w, h, depth, id=None):
    return sprite("bt_video", w, h, depth, sliced=30, id=id)


def play_icon(w, h, depth):
    d = round(h * 0.58)
    return obj("PlayIcon", (round(-w / 2 + h / 2), 0), [sprite("icon_play_round", d, d, depth + 1)])


# The action Return, Space and a pad's A press (the scene's binding table): a screen's main button
# carries it.
CONFIRM = "confirm"


def confirm(button_object):
    """Marks a button object as its screen's main button: the confirm keys press it."""
    for c in button_object["components"]:
        if c.get("type") == "UIButton":
            c["action"] = CONFIRM
    return button_object


def click(target, method, argument=None):
    d = {"target": ref(target), "method": method}
    if argument is not None:
        d["argument"] = str(argument)
    return {"type": "UIButton", "onClick": [d]}


def tween(kind, fr, to, dur, method="EaseOut", id=None, real=False, style=None, finished=None):
    c = {"type": kind, "enabled": False, "from": fr, "to": to, "duration": dur, "method": method}
    if id:
        c["id"] = id
    if real:
        c["ignoreTimeScale"] = True
    if style:
        c["style"] = style
    if finished:
        c["onFinished"] = [{"target": ref(finished[0]), "method": finished[1]}]
    return c


def write_json(path, data):
    """Writes a generated scene or prefab as every generator does: one space of indent, texts as
    they are (not escaped), a line break at the end."""
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)
        f.write("\n")


def write(folder, name, data, tool):
    """Writes prefab `name` into `folder`, saying that `tool` (its file name in tools/) wrote it."""
    write_json(os.path.join(folder, name + ".json"), written_by(tool, data))
