#!/usr/bin/env python3
"""Writes the quick-play stages, assets/prefabs/Stage_<Name>.json, from the tables below.

A stage is a floor, two side walls and platforms, all tagged "Ground" (the fighters' sensors stand
on it and jump off it), with four spawn points and a slide-in tween on its root. Stages sharing a
background form a group of the rotation. Edit the tables and run:  python3 tools/stage_prefabs.py

Units: the arena is the plane x = 0, y up, z across (+z is the screen's left). The floor's top is at
y = 0 and the walls' inner faces at z = +-10.4, inside the view of the Gameplay camera (half width
10.67) and around every place an exploding box can fall (z from -10 to 9).

Spawn points are where a fighter's root goes when a match starts and where its hip goes at a wave
change, and the match lowers any above y = 2.5 to 2.5: keep them 1.15 or more above the surface
under them, with no platform within 2 units above.
"""
import json
import os

PREFABS = os.path.join(os.path.dirname(__file__), "..", "assets", "prefabs")

# The view's floor and walls, the same on every stage.
FLOOR = ("Floor", 0.0, -0.5, 21.4, 1.0)
WALL_HEIGHT = 9.5
WALL_THICKNESS = 0.3
WALL_Z = 10.55
WALLS = [("WallLeft", WALL_Z, WALL_HEIGHT / 2 - 0.5, WALL_THICKNESS, WALL_HEIGHT),
         ("WallRight", -WALL_Z, WALL_HEIGHT / 2 - 0.5, WALL_THICKNESS, WALL_HEIGHT)]
PLATFORM_THICKNESS = 0.3
# A stage slides in over this long at a wave change; the match waits 0.8 s for it.
SLIDE_SECONDS = 0.6


def platform(name, z, top, width):
    return (name, z, top - PLATFORM_THICKNESS / 2, width, PLATFORM_THICKNESS)


# name, id, backgroundID (index into the match's backgrounds, also the group), tint,
# blocks (name, z centre, y centre, z size, y size), spawn points (x, y, z) in slot order.
STAGES = [
    ("Yard", 0, 0, "#FFFFFF", [
        platform("LowLeft", 6.5, 1.3, 3.0),
        platform("LowRight", -6.5, 1.3, 3.0),
        platform("Middle", 0.0, 3.0, 4.0),
        platform("HighLeft", 4.0, 4.8, 2.4),
        platform("HighRight", -4.0, 4.8, 2.4),
    ], [(0, 1.15, 3.5), (0, 2.5, 6.5), (0, 2.5, -6.5), (0, 4.0, -9.0)]),
    ("Steps", 1, 0, "#FFFFFF", [
        platform("StepLeftLow", 6.5, 1.0, 3.0),
        platform("StepLeftHigh", 3.5, 2.0, 3.0),
        platform("StepRightHigh", -3.5, 2.0, 3.0),
        platform("StepRightLow", -6.5, 1.0, 3.0),
        platform("Bar", 0.0, 4.2, 3.0),
    ], [(0, 1.15, 0.0), (0, 2.5, 6.5), (0, 2.5, -6.5), (0, 1.15, 9.3)]),
    ("Dunes", 2, 1, "#FFFFFF", [
        ("Mound", 0.0, 0.4, 6.0, 0.8),
        platform("SideLeft", 7.0, 2.4, 3.0),
        platform("SideRight", -7.0, 2.4, 3.0),
        platform("Crest", 0.0, 4.6, 3.0),
        platform("PerchLeft", 4.0, 6.0, 1.6),
        platform("PerchRight", -4.0, 6.0, 1.6),
    ], [(0, 1.15, -5.0), (0, 1.15, 5.0), (0, 2.0, 0.0), (0, 4.0, 9.4)]),
]


def block(name, z, y, size_z, size_y, tint):
    return {
        "name": name,
        "tag": "Ground",
        "transform": {"position": [0, y, z]},
        "components": [{"type": "BoxCollider", "size": [1, size_y, size_z], "friction": 0.7}],
        "children": [{
            "name": "Look",
            "transform": {"rotation": [0, 90, 0]},
            "components": [{"type": "SpriteRenderer", "sprite": "block", "size": [size_z, size_y],
                            "color": tint, "sortingOrder": -1}],
        }],
    }


def stage(name, stage_id, background, tint, platforms, spawns):
    blocks = [block(*FLOOR, tint)] + [block(*w, tint) for w in WALLS] + [block(*p, tint) for p in platforms]
    points = [{"name": "Spawn%d" % i, "id": "spawn%d" % i, "transform": {"position": list(p)}}
              for i, p in enumerate(spawns)]
    return {
        "comment": "Written by tools/stage_prefabs.py.",
        "name": "Stage_" + name,
        "id": "root",
        "components": [
            {"type": "Map", "id": stage_id, "backgroundID": background,
             "spawnPosition": [{"ref": p["id"]} for p in points], "tweener": {"ref": "slide"}},
            {"type": "TweenPosition", "id": "slide", "enabled": False, "duration": SLIDE_SECONDS,
             "method": "EaseOut"},
        ],
        "children": blocks + points,
    }


def main():
    for s in STAGES:
        path = os.path.join(PREFABS, "Stage_%s.json" % s[0])
        with open(path, "w", encoding="utf-8") as f:
            json.dump(stage(*s), f, indent=1, ensure_ascii=False)
            f.write("\n")
        print("wrote", os.path.normpath(path))


if __name__ == "__main__":
    main()
