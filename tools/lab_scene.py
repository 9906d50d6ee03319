#!/usr/bin/env python3
"""Writes assets/scenes/labs/StickmanLab.json: a floor, two walls and a raised platform under a
ceiling, four stickmen in the fighter colours on layers 9-12, a weapon lying free, and the lab driver
with its key bindings."""
import json
import os

from prefab_kit import output_folder

def block(name, y, z, height, width, tag="Ground"):
    return {"name": name, "tag": tag, "transform": {"position": [0, y, z]},
            "components": [{"type": "BoxCollider", "size": [1, height, width], "friction": 0.7}],
            "children": [{"name": "Look", "transform": {"rotation": [0, 90, 0]},
                          "components": [{"type": "SpriteRenderer", "sprite": "block",
                                          "size": [width, height], "sortingOrder": -1}]}]}

FIGHTERS = [(0.0, "#22D61F"), (-1.0, "#DA3735"), (-5.8, "#3A8DFF"), (-7.2, "#FFEA00")]

objects = [
    {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [-10, 3.0, 0], "rotation": [0, 90, 0]},
     "components": [{"type": "Camera", "orthographicSize": 4.6, "backgroundColor": "#3A4050"}]},
    block("Floor", -0.5, 0, 1.0, 17),
    # The walls and the ceiling reach far above the view: wall jumps and the air jump climb 6.5 units.
    block("WallLeft", 6.0, 8.25, 13.0, 0.5),
    block("WallRight", 6.0, -8.25, 13.0, 0.5),
    block("Ceiling", 12.75, 0, 0.5, 17, tag="Untagged"),
    # Its top at 2.5, on the open side of stickman 0 (the others stand toward -z).
    block("Platform", 2.35, 3.5, 0.3, 2.2),
]
for i, (z, colour) in enumerate(FIGHTERS):
    objects.append({"prefab": "Stickman", "id": "p%d" % i, "name": "Stickman %d" % i, "layer": 9 + i,
                    "transform": {"position": [0, 0.02, z]}})
objects.append({"prefab": "Weapon_Pistol", "id": "pistol", "name": "Pistol", "transform": {"position": [0, 0.6, -3.4],
                                                                                     "rotation": [0, 90, 0]}})
objects.append({"name": "Lab", "components": [
    {"type": "StickmanLab", "stickmen": [{"ref": "p%d" % i} for i in range(4)],
     "colors": [c for _, c in FIGHTERS],
     "outfit": {"id": 0, "name": "lab", "hpModifier": 0, "speedModifier": 0, "price": 0, "spriteName": ""},
     "outfitIds": [0, 1, 3, 6], "health": 100, "respawnAfter": 3},
    {"type": "InputBindings", "bindings": [
        {"key": "a", "action": "walk_left"}, {"key": "left", "action": "walk_left"},
        {"key": "d", "action": "walk_right"}, {"key": "right", "action": "walk_right"},
        {"key": "w", "action": "jump"}, {"key": "up", "action": "jump"}, {"key": "space", "action": "jump"},
        {"key": "j", "action": "attack"}, {"key": "f", "action": "attack"},
        {"key": "k", "action": "kill"}, {"key": "r", "action": "respawn"},
        {"key": "stick_left", "action": "walk_left"}, {"key": "pad_left", "action": "walk_left"},
        {"key": "stick_right", "action": "walk_right"}, {"key": "pad_right", "action": "walk_right"},
        {"key": "pad_a", "action": "jump"}, {"key": "pad_x", "action": "attack"}, {"key": "pad_b", "action": "attack"}]}]})

# The repository's assets, or the same place under --out DIR (tools/generated.py).
out = os.path.join(output_folder("assets", "scenes", "labs"), "StickmanLab.json")
with open(out, "w", encoding="utf-8") as f:
    f.write(json.dumps({"comment": "Written by tools/lab_scene.py.", "objects": objects}, ensure_ascii=False, indent=1) + "\n")
print("wrote", os.path.normpath(out))
