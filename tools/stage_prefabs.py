#!/usr/bin/env python3
"""Writes the quick-play stages, assets/prefabs/Stage_<Name>.json, and the match controller's stage
list, assets/prefabs/StageList.json (a Game with only its "mapTemplates": the scene Gameplay.json
copies it as its Game object and sets the rest of the controller there), from the tables below. It
reads Gameplay.json (the backgrounds, the weapon drops' points) and never writes it. Edit the tables
and run:  python3 tools/stage_prefabs.py  (--out DIR writes into DIR/assets/prefabs instead)

A stage is a floor, two side walls, platforms and blocks, all tagged "Ground" (the fighters' sensors
stand on it and jump off it), hazards, four spawn points and a slide-in tween on its root. Stages
sharing a background form a group of the rotation; each group has its own look (background, the
colour of its stone and of the lit top edges) and its own mix of hazards.

Units: the arena is the plane x = 0, y up, z across (+z is the screen's left). The camera shows
y from -2 to 10 and, at 16:9, z from -10.67 to 10.67; at 4:3 only z from -8 to 8. The arena is
walled in at z = +-7.85 so that it is the same, and wholly in view, at both: beyond the walls, seen
only on wide screens, the floor just runs on to the screen's edge (a phone's 20:9 shows z to 13.3:
the floor's picture runs on farther than its collider). On screens narrower than 4:3 the camera
(ArenaFraming) shows more sky, so the walls' pictures reach higher than their colliders. The HUD covers the view above
y = 8.3, so nothing to stand on is higher than 6.4.

The rules the tables keep (the generator refuses a stage that breaks one):
- A ground jump lifts the feet 3.0, so no surface needs a climb of more than 2.6 from the one it is
  reached from, taken within 1.5 of its edge (a drop or a hop across may span 3.0); the air jump is
  the margin. Every solid surface is reached from the floor over solid surfaces; a platform that
  gives way is never the only way up.
- A platform over a walkable surface leaves 2.3 or more of head room (a fighter is 2.0 tall), so
  there are no pockets to get stuck in; low ledges are blocks down to the floor.
- A saw runs sunk in solid ground or riding a platform, and no blade shows under what carries it
  (a blade under a thin platform would cut the heads of those walking beneath).
- Spawn points are where a fighter's root goes when a match starts and where its hip goes at a
  wave change, and the match lowers any above y = 2.5 to 2.5: each stands 1.15 above solid ground
  whose top is no higher than 1.35, with 3.2 of head room, clear of every hazard's reach and out
  of the fall of the match's weapon drops (a weapon that lands on a fighter is its own).
"""
import json
import math
import os
import sys

from prefab_kit import output_folder, write_json

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
GAMEPLAY = os.path.join(ROOT, "assets", "scenes", "Gameplay.json")
# The prefab of the match controller's stage list, which Gameplay.json copies.
STAGE_LIST = "StageList"

# --- the frame every stage shares ---------------------------------------------------------------
INNER = 7.85           # the walls' inner faces: 4:3 shows z up to 8
WALL_THICKNESS = 0.4
WALL_TOP = 12.0        # above the arena's invisible top edge (11.5), so nobody gets over
OUTER = 10.9           # the floor runs on to the edge of a 16:9 view (10.67)
# What is drawn reaches farther than what is solid, for the screens that show more: the floor's
# picture runs on to the edge of any view up to 5:1 (the camera's half width there is 30), the
# walls' up to the top of the view on screens narrow enough for the camera to show more sky.
LOOK_OUTER = 30.0
LOOK_TOP = 24.0
FLOOR_BOTTOM = -2.6    # below the view's bottom (-2)
PLATFORM_THICKNESS = 0.3
EDGE_HEIGHT = 0.07     # the lit top edge of walkable surfaces
SLIDE_SECONDS = 0.6    # a stage slides in over this long at a wave change; the match waits 0.8 s
SPAWN_ABOVE = 1.15     # spawn point height above its ground: the standing hip's height
SPAWN_CEILING = 2.5    # the match never places a fighter higher

# --- playability limits ---------------------------------------------------------------------------
CLIMB = 2.6            # the highest climb from one surface to the next (a ground jump lifts 3.0)
CLIMB_REACH = 1.5      # how far beside a surface's edge a climb may start
HOP_REACH = 3.0        # how far across a hop or a drop may go
LEVEL = 0.5            # a climb no higher than this counts as a hop
HEAD_ROOM = 2.3        # clearance under a platform over a walkable surface
STAND_ROOM = 2.2       # room above a surface to stand up and jump
SPAWN_ROOM = 3.2       # head room above a spawn point's ground
SPAWN_GROUND_MAX = SPAWN_CEILING - SPAWN_ABOVE
MIN_FOOTING = 0.6      # the narrowest stretch a fighter stands on
TOP_SURFACE = 6.4      # a fighter standing higher would be under the HUD
SAW_RADIUS = 0.6       # Saw.json's sphere
SAW_SUNK = 0.2         # a saw runs with its hub this near the top of what it is sunk in, or above it
SAW_RISE = 0.3         # ...by at most this much: a saw on a platform rides this high, so that no blade
                       # shows under a thin platform to cut the heads of those walking beneath
SAW_CLEAR = 0.8        # room between a fighter on a spawn point and a saw's blade
HAZARD_CLEAR = 1.0     # how far a spawn point stays from a beam or a hot surface
DROP_CLEAR = 1.2       # how far a spawn point stays from a weapon drop's fall, unless a surface catches it
DROP_CATCH = 0.6       # ...that far in from its edge, or the weapon (a unit long, spinning) tips off onto it
FIGHTER_HEIGHT = 2.05    # feet to the top of the head, standing
FIGHTER_HALF_WIDTH = 0.35
TURRET_DROP = 0.3      # a turret's centre hangs this far under what holds it
TURRET_SIZE = (0.8, 0.6)  # LaserTurret.json's box across and up

# Groups: background sprite (its index in the match's bgSprites is the group), the stone's colour
# and the colour of the lit edges: near-black with a cast of the group's mood.
GROUPS = {
    "city":    ("bg_city",    "#1B1E27", "#8A94AB"),
    "desert":  ("bg_desert",  "#221E19", "#C2A77C"),
    "forest":  ("bg_forest",  "#191F1B", "#86A876"),
    "snow":    ("bg_snow",    "#1C212B", "#E4ECF5"),
    "volcano": ("bg_volcano", "#221919", "#D06A4C"),
}
SAW_TRACK = "#3E4250"   # the slot a saw runs in
HEAT_HEIGHT = 0.7       # the glow over a hot pool
CABLE = "#2A2C36"       # what a hanging turret hangs on


# --- stage description ------------------------------------------------------------------------------
class Stage:
    def __init__(self, name, stage_id, group):
        self.name, self.id, self.group = name, stage_id, group
        self.floor = []       # (name, z0, z1, top): raised ground on the floor
        self.blocks = []      # (name, z0, z1, bottom, top): solid pieces
        self.unstable = []    # (name, z, top, width)
        self.hot = []         # (name, z0, z1): hot pools sunk into the floor
        self.saws = []        # (name, (y0, z0), (y1, z1))
        self.turrets = []     # (name, z, y, cable)
        self.spawns = []      # (z, ground top), slot order

    # Raised ground standing on the floor (which runs under the whole view), from z0 to z1 (either
    # order) up to `top`.
    def ground(self, name, z0, z1, top):
        self.floor.append((name, min(z0, z1), max(z0, z1), top))
        return self

    def platform(self, name, z, top, width):
        self.blocks.append((name, z - width / 2, z + width / 2, top - PLATFORM_THICKNESS, top))
        return self

    def block(self, name, z0, z1, bottom, top):
        self.blocks.append((name, min(z0, z1), max(z0, z1), bottom, top))
        return self

    def falling(self, name, z, top, width):
        self.unstable.append((name, z, top, width))
        return self

    # A pool that hurts: the floor dips and a hot surface lies in the dip.
    def hot_pool(self, name, z0, z1):
        self.hot.append((name, min(z0, z1), max(z0, z1)))
        return self

    def saw(self, name, a, b):
        self.saws.append((name, a, b))
        return self

    # A turret hanging at (z, y), its beam straight down; `cable`: it hangs from above the view.
    def turret(self, name, z, y, cable=False):
        self.turrets.append((name, z, y, cable))
        return self

    def spawn(self, *points):
        self.spawns += list(points)
        return self


HOT_TOP = -0.15  # a hot pool's surface, a little below the floor around it


def stages():
    out = []

    def add(name, stage_id, group):
        s = Stage(name, stage_id, group)
        out.append(s)
        return s

    # ---- city: rooftops and yards at dusk; security turrets, scaffolding that gives way, saws ----
    (add("Yard", 0, "city")
        .ground("LedgeLeft", 4.8, INNER, 1.2).ground("LedgeRight", -4.8, -INNER, 1.2)
        .platform("Middle", 0, 2.6, 4.4)
        .platform("HighLeft", 4.2, 4.9, 2.6).platform("HighRight", -4.2, 4.9, 2.6)
        .platform("Top", 0, 6.3, 3.0)
        .turret("Turret", 0, 6.0 - TURRET_DROP)
        .spawn((3.3, 0), (7.3, 1.2), (-7.3, 1.2), (-3.3, 0)))

    (add("Steps", 1, "city")
        .ground("StepLeftLow", 4.4, INNER, 1.2).ground("StepLeftHigh", 2.6, 4.4, 2.4)
        .ground("StepRightLow", -4.4, -INNER, 1.2).ground("StepRightHigh", -2.6, -4.4, 2.4)
        .platform("Bar", 0, 4.7, 3.6)
        .falling("ScaffoldLeft", 5.7, 5.0, 2.2).falling("ScaffoldRight", -5.7, 5.0, 2.2)
        .saw("Saw", (0.05, -1.4), (0.05, 1.4))
        .spawn((5.2, 1.2), (-5.2, 1.2), (7.0, 1.2), (-7.0, 1.2)))

    (add("Rooftops", 3, "city")
        .ground("RoofLeft", 4.6, INNER, 1.2).ground("TowerRight", -4.2, -INNER, 2.4)
        .block("Chimney", 0.8, 1.6, 0, 1.8)
        .platform("Crane", -1.6, 4.8, 4.8)
        .platform("Sign", 3.2, 3.8, 2.8)
        .falling("Plank", 1.3, 4.8, 1.0)
        .platform("Antenna", -6.0, 5.6, 2.4)
        .turret("Turret", -6.0, 5.3 - TURRET_DROP)
        .spawn((3.0, 0), (7.3, 1.2), (-0.4, 0), (-3.6, 0)))

    # ---- desert: dunes and mesas in the heat; buried saws, sun-baked plates ----
    (add("Dunes", 2, "desert")
        .ground("Mound", -2.0, 2.0, 0.8)
        .ground("DuneLeft", 4.4, INNER, 1.2).ground("DuneRight", -4.4, -INNER, 1.2)
        .platform("SideLeft", 3.2, 3.0, 2.4).platform("SideRight", -3.2, 3.0, 2.4)
        .platform("Crest", 0, 5.0, 3.2)
        .platform("PerchLeft", 3.8, 6.2, 2.0).platform("PerchRight", -3.8, 6.2, 2.0)
        .saw("Saw", (3.3, 2.1), (3.3, 2.9))
        .spawn((4.8, 1.2), (-4.8, 1.2), (7.3, 1.2), (-7.3, 1.2)))

    (add("Mesa", 4, "desert")
        .ground("Mesa", -2.0, 2.0, 2.4)
        .ground("StepLeft", 2.0, 3.4, 1.2).ground("StepRight", -2.0, -3.4, 1.2)
        .hot_pool("PlateLeft", 3.4, 5.0).hot_pool("PlateRight", -3.4, -5.0)
        .platform("ArchLeft", 5.9, 3.6, 3.2).platform("ArchRight", -5.9, 3.6, 3.2)
        .platform("Top", 0, 5.0, 2.6)
        .spawn((6.4, 0), (-6.4, 0), (2.4, 1.2), (-2.4, 1.2)))

    (add("Canyon", 5, "desert")
        .ground("CliffLeft", 2.6, INNER, 1.2).ground("CliffRight", -2.6, -INNER, 1.2)
        .ground("MesaRight", -6.4, -INNER, 2.4)
        .block("Boulder", 6.8, INNER, 1.2, 2.6)
        .platform("LedgeLeft", 2.6, 3.8, 1.6).platform("LedgeRight", -2.6, 3.8, 1.6)
        .falling("BridgeLeft", 0.9, 3.6, 1.8).falling("BridgeRight", -0.9, 3.6, 1.8)
        .platform("Overhang", 0, 6.2, 3.0)
        .saw("Saw", (6.5, -0.6), (6.5, 0.6))
        .spawn((4.0, 1.2), (-4.1, 1.2), (1.4, 0), (-1.4, 0)))

    # ---- forest: a grove of trunks and boughs; twigs and rope bridges that snap, a sawmill ----
    (add("Grove", 6, "forest")
        .block("TrunkLeft", 3.0, 4.0, 0, 2.2).block("TrunkRight", -3.0, -4.0, 0, 2.2)
        .platform("BoughLeft", 5.5, 2.6, 2.2).platform("BoughRight", -5.5, 2.6, 2.2)
        .falling("Twig", 0, 2.6, 2.0)
        .platform("Crown", 0, 5.2, 6.0)
        .platform("NestLeft", 6.0, 6.2, 3.0).platform("NestRight", -6.0, 6.2, 3.0)
        .saw("Saw", (5.5, -1.6), (5.5, 1.6))
        .spawn((1.8, 0), (-1.8, 0), (7.25, 0), (-7.25, 0)))

    (add("Sawmill", 7, "forest")
        .ground("LogPileLeft", 5.6, INNER, 1.2).ground("LogPileRight", -5.6, -INNER, 1.2)
        .platform("BenchLeft", 3.6, 2.6, 3.2).platform("BenchRight", -3.6, 2.6, 3.2)
        .platform("Beam", 0, 4.8, 3.6)
        .platform("LoftLeft", 5.9, 5.2, 2.6).platform("LoftRight", -5.9, 5.2, 2.6)
        .saw("SawLeft", (2.9, 2.6), (2.9, 4.0)).saw("SawRight", (2.9, -2.6), (2.9, -4.0))
        .spawn((6.6, 1.2), (-6.6, 1.2), (0.8, 0), (-0.8, 0)))

    (add("Canopy", 8, "forest")
        .ground("RootLeft", 5.6, INNER, 1.0).ground("RootRight", -5.6, -INNER, 1.0)
        .platform("LimbLeft", 3.2, 2.6, 2.4).platform("LimbRight", -3.2, 2.6, 2.4)
        .falling("RopeLeft", 1.0, 2.6, 2.0).falling("RopeRight", -1.0, 2.6, 2.0)
        .platform("Treetop", 0, 5.2, 2.8)
        .platform("BranchLeft", 5.6, 5.6, 2.4).platform("BranchRight", -5.6, 5.6, 2.4)
        .turret("Turret", 3.2, 6.8, cable=True)
        .spawn((5.0, 0), (-5.0, 0), (6.9, 1.0), (-6.9, 1.0)))

    # ---- snow: ice shelves and an outpost on the pass; ice that cracks, the outpost's turrets ----
    (add("Glacier", 9, "snow")
        .ground("ShelfLeft", 3.6, INNER, 1.2).ground("ShelfRight", -3.6, -INNER, 1.2)
        .ground("Serac", 6.4, INNER, 2.4)
        .falling("Floe", 0, 2.6, 2.4)
        .platform("IceLeft", 4.2, 3.8, 2.0).platform("IceRight", -4.2, 3.8, 2.0)
        .platform("Peak", 0, 5.2, 3.6)
        .falling("FloeHigh", 6.6, 5.6, 2.4)
        .platform("Cornice", -6.4, 5.6, 2.0)
        .spawn((2.4, 0), (-2.4, 0), (5.8, 1.2), (-6.4, 1.2)))

    (add("Outpost", 10, "snow")
        .ground("Bunker", 4.6, INNER, 1.2)
        .block("Barrier", -0.4, 0.4, 0, 2.2)
        .platform("BunkerRoof", 6.2, 3.8, 3.2)
        .platform("Catwalk", 0, 4.8, 4.0)
        .platform("MastDeck", -6.6, 2.6, 2.4)
        .platform("Lookout", -3.6, 5.0, 2.4)
        .turret("TurretLeft", 6.2, 6.6, cable=True).turret("TurretRight", -6.6, 6.6, cable=True)
        .spawn((1.2, 0), (-1.2, 0), (3.9, 0), (-4.0, 0)))

    (add("Pass", 11, "snow")
        .ground("Ridge", -2.0, 2.0, 1.2).ground("RidgeTop", -0.8, 0.8, 2.4)
        .falling("IceLeft", 3.4, 2.6, 2.0).falling("IceRight", -3.4, 2.6, 2.0)
        .platform("LedgeLeft", 6.625, 2.6, 2.45).platform("LedgeRight", -6.625, 2.6, 2.45)
        .platform("Bridge", 0, 5.0, 4.4)
        .platform("SaddleLeft", 4.6, 5.2, 2.2).platform("SaddleRight", -4.6, 5.2, 2.2)
        .saw("SawLeft", (5.5, 4.0), (5.5, 5.2)).saw("SawRight", (5.5, -4.0), (5.5, -5.2))
        .spawn((1.4, 1.2), (-1.4, 1.2), (4.9, 0), (-4.9, 0)))

    # ---- volcano: basalt over lava; hot pools, forge turrets, crust that breaks ----
    (add("Caldera", 12, "volcano")
        .hot_pool("PoolLeft", 1.0, 3.0).hot_pool("PoolRight", -1.0, -3.0)
        .block("Column", -1.0, 1.0, 0, 1.2)
        .ground("ShoulderLeft", 6.0, INNER, 1.2).ground("ShoulderRight", -6.0, -INNER, 1.2)
        .platform("BasaltLeft", 2.2, 2.6, 2.4).platform("BasaltRight", -2.2, 2.6, 2.4)
        .platform("Vent", 0, 3.8, 2.0)
        .falling("CrustLeft", 3.0, 5.2, 2.0).falling("CrustRight", -3.0, 5.2, 2.0)
        .turret("Turret", 0, 6.4, cable=True)
        .spawn((4.7, 0), (-4.7, 0), (7.3, 1.2), (-7.3, 1.2)))

    (add("Forge", 13, "volcano")
        .hot_pool("Trough", -0.8, 0.8)
        .ground("Anvil", 5.6, INNER, 1.2)
        .ground("Furnace", -5.4, -INNER, 2.4)
        .platform("GantryLeft", 3.4, 2.6, 2.4).platform("GantryRight", -3.4, 2.6, 2.4)
        .platform("Crane", 0, 5.0, 3.0)
        .platform("HoodLeft", 5.8, 4.8, 2.4).platform("HoodRight", -6.4, 5.0, 2.0)
        .saw("Saw", (5.3, -0.9), (5.3, 0.9))
        .spawn((1.8, 0), (-1.8, 0), (6.9, 1.2), (-5.0, 0)))

    (add("Magma", 14, "volcano")
        .hot_pool("LakeLeft", 2.0, 4.6).hot_pool("LakeRight", -2.0, -4.6)
        .ground("Isle", -0.8, 0.8, 0.6)
        .ground("BankLeft", 6.2, INNER, 1.2).ground("BankRight", -6.2, -INNER, 1.2)
        .falling("RaftLeft", 3.3, 2.6, 2.0).falling("RaftRight", -3.3, 2.6, 2.0)
        .platform("Spire", 0, 3.2, 1.8)
        .platform("ArchLeft", 3.3, 5.2, 2.6).platform("ArchRight", -3.3, 5.2, 2.6)
        .platform("Cap", 0, 6.2, 2.4)
        .platform("HoodLeft", 6.0, 4.0, 1.6).platform("HoodRight", -6.0, 4.0, 1.6)
        .spawn((5.6, 0), (-5.6, 0), (7.3, 1.2), (-7.3, 1.2)))
    return out


# --- geometry the checks and the writer share --------------------------------------------------------
class Box:
    def __init__(self, name, z0, z1, y0, y1, kind):
        self.name, self.z0, self.z1, self.y0, self.y1, self.kind = name, z0, z1, y0, y1, kind

    def overlap(self, z0, z1):
        return min(self.z1, z1) - max(self.z0, z0)


def boxes(s):
    """Every collider of the stage as an axis-aligned box; kind: floor, wall, solid, falling, hot,
    turret."""
    out = [Box("WallLeft", INNER, INNER + WALL_THICKNESS, FLOOR_BOTTOM, WALL_TOP, "wall"),
           Box("WallRight", -INNER - WALL_THICKNESS, -INNER, FLOOR_BOTTOM, WALL_TOP, "wall")]
    # One floor from screen edge to screen edge, with the hot pools' dips cut out of it; raised
    # ground stands on it.
    pieces = subtract(-OUTER, OUTER, [(a, b) for _, a, b in s.hot], 1e-6)
    for k, (a, b) in enumerate(pieces):
        out.append(Box("Floor" if len(pieces) == 1 else "Floor%d" % (k + 1), a, b, FLOOR_BOTTOM, 0, "floor"))
    for name, z0, z1, top in s.floor:
        out.append(Box(name, z0, z1, 0, top, "floor"))
    for name, z0, z1 in s.hot:
        out.append(Box(name + "Bed", z0, z1, FLOOR_BOTTOM, HOT_TOP - PLATFORM_THICKNESS, "floor"))
        out.append(Box(name, z0, z1, HOT_TOP - PLATFORM_THICKNESS, HOT_TOP, "hot"))
    for name, z0, z1, y0, y1 in s.blocks:
        out.append(Box(name, z0, z1, y0, y1, "solid"))
    for name, z, top, w in s.unstable:
        out.append(Box(name, z - w / 2, z + w / 2, top - PLATFORM_THICKNESS, top, "falling"))
    for name, z, y, _ in s.turrets:
        across, up = TURRET_SIZE[0] / 2, TURRET_SIZE[1] / 2
        out.append(Box(name, z - across, z + across, y - up, y + up, "turret"))
    return out


def surfaces(all_boxes):
    """The walkable tops: for each box, the parts of its top not buried under another box."""
    out = []
    for b in all_boxes:
        if b.kind in ("wall", "turret"):
            continue
        buried = [(o.z0, o.z1) for o in all_boxes if o is not b and o.y0 <= b.y1 + 1e-6 < o.y1]
        parts = subtract(b.z0, b.z1, buried, 0)
        for a, c in parts:
            if c - a >= MIN_FOOTING - 1e-6:
                out.append((b, a, c))
    return out


def covered(all_boxes, z0, z1, y, room):
    """The stretches of [z0, z1] with a box's underside less than `room` above height y."""
    out = []
    for o in all_boxes:
        if y + 1e-6 < o.y0 < y + room and o.overlap(z0, z1) > 1e-6:
            out.append((max(o.z0, z0), min(o.z1, z1)))
    return out


def subtract(z0, z1, cuts, narrowest=MIN_FOOTING):
    parts = [(z0, z1)]
    for c0, c1 in cuts:
        nxt = []
        for a, b in parts:
            if c1 <= a or c0 >= b:
                nxt.append((a, b))
                continue
            if a < c0:
                nxt.append((a, c0))
            if c1 < b:
                nxt.append((c1, b))
        parts = nxt
    return [(a, b) for a, b in parts if b - a >= narrowest - 1e-6]


def gap(a0, a1, b0, b1):
    return max(0.0, max(a0, b0) - min(a1, b1))


def check(s, drops):
    """Every rule of the header that a stage breaks, as messages. `drops`: the match's weapon drop
    points (z, y)."""
    faults = []
    all_boxes = boxes(s)
    # Beyond the walls the floor is only seen, never stood on.
    tops = [t for t in surfaces(all_boxes) if -INNER - 1e-6 <= t[1] and t[2] <= INNER + 1e-6]
    # Room to stand and to take off: where a box hangs lower than that over a surface, it is no
    # footing (and a platform lower than the head room over it makes a pocket).
    standing = []
    for b, z0, z1 in tops:
        free = subtract(z0, z1, covered(all_boxes, z0, z1, b.y1, STAND_ROOM))
        if not free:
            if b.kind not in ("floor",):
                faults.append("%s has no room to stand on" % b.name)
            continue
        standing.append((b, free))
    for b in all_boxes:
        if b.kind in ("solid", "falling", "turret") and b.y0 > 1e-6:
            for o, z0, z1 in tops:
                if o is b or o.y1 >= b.y0:
                    continue
                if b.overlap(z0, z1) > 1e-6 and b.y0 - o.y1 < HEAD_ROOM - 1e-6:
                    faults.append("%s leaves only %.2f of head room over %s" % (b.name, b.y0 - o.y1, o.name))
        # Only the floor itself runs on beyond the walls.
        inside = -INNER - 1e-6 <= b.z0 and b.z1 <= INNER + 1e-6
        if b.kind != "wall" and not inside and not (b.kind == "floor" and b.y1 <= 0):
            faults.append("%s reaches past the walls" % b.name)
        if b.kind in ("solid", "falling") and b.y1 > TOP_SURFACE + 1e-6:
            faults.append("%s is higher than %.1f, under the HUD" % (b.name, TOP_SURFACE))
    # Reach: from the floor over solid surfaces; then the ones that give way, from solid ones.
    def reachable(frm, to):
        (fb, ffree), (tb, tfree) = frm, to
        climb = tb.y1 - fb.y1
        if climb > CLIMB + 1e-6:
            return False
        reach = CLIMB_REACH if climb > LEVEL else HOP_REACH
        for a0, a1 in ffree:
            for b0, b1 in tfree:
                if gap(a0, a1, b0, b1) <= reach + 1e-6:
                    return True
        return False
    start = [t for t in standing if t[0].kind == "floor" and t[0].y1 == 0]
    if not start:
        faults.append("no floor at height 0")
    seen = set(id(t) for t in start)
    grow = list(start)
    while grow:
        cur = grow.pop()
        for t in standing:
            if id(t) not in seen and t[0].kind in ("floor", "solid", "hot") and reachable(cur, t):
                seen.add(id(t))
                grow.append(t)
    solid_seen = [t for t in standing if id(t) in seen]
    for t in standing:
        if t[0].kind == "falling" and any(reachable(f, t) for f in solid_seen):
            seen.add(id(t))
    for t in standing:
        if id(t) not in seen:
            faults.append("%s cannot be reached" % t[0].name)
    # Spawn points.
    if len(s.spawns) < 4:
        faults.append("fewer than four spawn points")
    for i, (z, top) in enumerate(s.spawns):
        y = top + SPAWN_ABOVE
        if y > SPAWN_CEILING + 1e-6:
            faults.append("spawn %d: ground at %.2f is higher than %.2f" % (i, top, SPAWN_GROUND_MAX))
        under = [b for b in all_boxes if b.z0 + 0.3 <= z <= b.z1 - 0.3 and abs(b.y1 - top) < 1e-6]
        if not under or any(b.kind != "floor" and b.kind != "solid" for b in under):
            faults.append("spawn %d: not on solid ground at %.2f" % (i, top))
        if covered(all_boxes, z - 0.4, z + 0.4, top, SPAWN_ROOM):
            faults.append("spawn %d: less than %.1f of head room" % (i, SPAWN_ROOM))
        # The fighter put there spans from its ground (its hip on the point, at a wave change) to
        # a body's height above the point (its feet on it, when a match starts).
        body = [(z, top + k * (SPAWN_ABOVE + FIGHTER_HEIGHT) / 10) for k in range(11)]
        for name, (y0, z0), (y1, z1) in s.saws:
            d = min(dist_to_segment(bz, by, (z0, y0), (z1, y1)) for bz, by in body)
            if d < SAW_RADIUS + FIGHTER_HALF_WIDTH + SAW_CLEAR:
                faults.append("spawn %d: within %.2f of %s's run" % (i, d, name))
        for name, tz, ty, _ in s.turrets:
            if abs(tz - z) < HAZARD_CLEAR and ty > top:
                faults.append("spawn %d: under %s's beam" % (i, name))
        for name, z0, z1 in s.hot:
            if gap(z0, z1, z, z) < HAZARD_CLEAR:
                faults.append("spawn %d: by the hot pool %s" % (i, name))
        # A weapon dropped straight onto a fighter is its own at once: each match starts with a drop.
        for dz, dy in drops:
            caught = any(b.z0 + DROP_CATCH <= dz <= b.z1 - DROP_CATCH and top + FIGHTER_HEIGHT < b.y1 <= dy
                         for b in all_boxes)
            if abs(dz - z) < DROP_CLEAR and not caught:
                faults.append("spawn %d: a weapon dropped at z %.1f falls onto it" % (i, dz))
        for j, (z2, top2) in enumerate(s.spawns[:i]):
            if abs(z2 - z) < 1.2 and abs(top2 - top) < 2:
                faults.append("spawn %d: on top of spawn %d" % (i, j))
    # Saws run clear of every piece but the one they are sunk in (they are drawn behind blocks).
    for name, (y0, z0), (y1, z1) in s.saws:
        hosts = [b for b in all_boxes if b.kind in ("floor", "solid") and -SAW_SUNK < y0 - b.y1 < SAW_RISE + 1e-6
                 and b.z0 <= min(z0, z1) and max(z0, z1) <= b.z1]
        if not hosts:
            faults.append("%s runs on nothing" % name)
        for b in hosts:
            if min(y0, y1) - SAW_RADIUS < b.y0 - 1e-6:
                faults.append("%s's blade shows under %s" % (name, b.name))
        for b in all_boxes:
            if b in hosts:
                continue
            zlo, zhi = min(z0, z1) - SAW_RADIUS, max(z0, z1) + SAW_RADIUS
            ylo, yhi = min(y0, y1) - SAW_RADIUS, max(y0, y1) + SAW_RADIUS
            below = b.kind == "floor" and b.y1 <= y0 + 1e-6  # sunk in it, as meant
            if b.overlap(zlo, zhi) > 1e-6 and min(b.y1, yhi) - max(b.y0, ylo) > 1e-6 and not below:
                faults.append("%s runs through %s" % (name, b.name))
    # Turrets hang from something, or from a cable out of the view.
    for name, z, y, cable in s.turrets:
        if not cable and not any(b.z0 <= z <= b.z1 and abs(b.y0 - (y + TURRET_DROP)) < 1e-6 for b in all_boxes):
            faults.append("%s hangs from nothing" % name)
    return faults


def dist_to_segment(z, y, a, b):
    az, ay = a
    bz, by = b
    dz, dy = bz - az, by - ay
    length2 = dz * dz + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((z - az) * dz + (y - ay) * dy) / length2))
    return math.hypot(z - (az + t * dz), y - (ay + t * dy))


# --- writing ------------------------------------------------------------------------------------------
def look(name, w, h, color, order=-1, x=0.0, y=0.0, z=0.0):
    return {"name": name, "transform": {"position": [x, y, z], "rotation": [0, 90, 0]},
            "components": [{"type": "SpriteRenderer", "sprite": "white", "size": [w, h], "color": color,
                            "sortingOrder": order}]}


def drawn(b):
    """The part of the view a box's picture covers: the box, but the floor's outer ends run on to
    LOOK_OUTER and the walls up to LOOK_TOP."""
    z0, z1, y1 = b.z0, b.z1, b.y1
    if b.kind == "floor" and b.y1 <= 0:
        z0 = -LOOK_OUTER if z0 <= -OUTER + 1e-6 else z0
        z1 = LOOK_OUTER if z1 >= OUTER - 1e-6 else z1
    if b.kind == "wall":
        y1 = LOOK_TOP
    return z0, z1, b.y0, y1


def solid(b, stone, edge, tops):
    w, h = b.z1 - b.z0, b.y1 - b.y0
    zc = (b.z0 + b.z1) / 2
    lz0, lz1, ly0, ly1 = drawn(b)
    children = [look("Look", r(lz1 - lz0), r(ly1 - ly0), stone, y=r((ly0 + ly1) / 2 - (b.y0 + h / 2)),
                     z=r((lz0 + lz1) / 2 - zc))]
    # The lit edge on the parts of the top that are open to stand on, nearer the camera than the
    # stone so that it draws over it; it runs on with the picture.
    spans = [(lz0 if z0 <= b.z0 + 1e-6 else z0, lz1 if z1 >= b.z1 - 1e-6 else z1) for o, z0, z1 in tops if o is b]
    for k, (z0, z1) in enumerate(spans):
        children.append(look("Edge" if len(spans) == 1 else "Edge%d" % (k + 1), r(z1 - z0), EDGE_HEIGHT, edge,
                             x=-0.01, y=r(h / 2 - EDGE_HEIGHT / 2), z=r((z0 + z1) / 2 - zc)))
    return {
        "name": b.name,
        "tag": "Ground",
        "transform": {"position": [0, r(b.y0 + h / 2), r(zc)]},
        "components": [{"type": "BoxCollider", "size": [1, r(h), r(w)], "friction": 0.7}],
        "children": children,
    }


def r(v):
    return round(v, 4)


def sized(prefab, name, b):
    w = b.z1 - b.z0
    return {"prefab": prefab, "name": name,
            "transform": {"position": [0, r((b.y0 + b.y1) / 2), r((b.z0 + b.z1) / 2)]},
            "components": [{"type": "BoxCollider", "size": [1, PLATFORM_THICKNESS, r(w)]},
                           {"type": "SpriteRenderer", "path": "Look", "size": [r(w), PLATFORM_THICKNESS]}]}


def heat(b):
    """The glow over a hot pool: the pool lies a little below the floor, and a thin hot surface
    alone would read as a line at floor level."""
    w = b.z1 - b.z0
    return {"name": b.name + "Glow",
            "transform": {"position": [-0.01, r(b.y1 + HEAT_HEIGHT / 2), r((b.z0 + b.z1) / 2)], "rotation": [0, 90, 0]},
            "components": [{"type": "SpriteRenderer", "sprite": "hot_glow", "size": [r(w), HEAT_HEIGHT],
                            "sortingOrder": -1}]}


def saw(name, a, b):
    (y0, z0), (y1, z1) = a, b
    length = math.hypot(z1 - z0, y1 - y0) + 2 * SAW_RADIUS
    angle = math.degrees(math.atan2(y1 - y0, z0 - z1))
    track = {"name": name + "Track",
             "transform": {"position": [-0.02, r((y0 + y1) / 2), r((z0 + z1) / 2)], "rotation": [angle, 90, 0]},
             "components": [{"type": "SpriteRenderer", "sprite": "white", "size": [r(length), 0.08],
                             "color": SAW_TRACK, "sortingOrder": -1}]}
    blade = {"prefab": "Saw", "name": name, "transform": {"position": [0, y0, z0]},
             "components": [{"type": "TweenPosition", "from": [0, y0, z0], "to": [0, y1, z1]}]}
    return [track, blade]


def turret(name, z, y, cable):
    out = [{"prefab": "LaserTurret", "name": name, "transform": {"position": [0, r(y), z]}}]
    if cable:
        top = LOOK_TOP
        out.insert(0, dict(look(name + "Cable", 0.08, r(top - y), CABLE, order=-1),
                           transform={"position": [0, r((top + y) / 2), z], "rotation": [0, 90, 0]}))
    return out


def prefab(s, backgrounds):
    sprite, stone, edge = GROUPS[s.group]
    if sprite not in backgrounds:
        sys.exit("the match has no background %s for the %s group" % (sprite, s.group))
    children = []
    all_boxes = boxes(s)
    tops = surfaces(all_boxes)
    for b in all_boxes:
        if b.kind in ("floor", "solid", "wall"):
            children.append(solid(b, stone, edge, tops))
        elif b.kind == "falling":
            children.append(sized("UnstablePlatform", b.name, b))
        elif b.kind == "hot":
            children.append(sized("DamageSurface", b.name, b))
            children.append(heat(b))
    for name, a, b in s.saws:
        children += saw(name, a, b)
    for t in s.turrets:
        children += turret(*t)
    points = [{"name": "Spawn%d" % i, "id": "spawn%d" % i,
               "transform": {"position": [0, r(top + SPAWN_ABOVE), z]}} for i, (z, top) in enumerate(s.spawns)]
    return {
        "comment": "Written by tools/stage_prefabs.py: the %s group." % s.group,
        "name": "Stage_" + s.name,
        "id": "root",
        "components": [
            {"type": "Map", "id": s.id, "backgroundID": backgrounds.index(sprite),
             "spawnPosition": [{"ref": p["id"]} for p in points], "tweener": {"ref": "slide"}},
            {"type": "TweenPosition", "id": "slide", "enabled": False, "duration": SLIDE_SECONDS,
             "method": "EaseOut"},
        ],
        "children": children + points,
    }


def stage_list(names):
    """The match controller's stage list, in the order of the tables: a Game with only its stages."""
    return {
        "comment": ("Written by tools/stage_prefabs.py: the match controller's stages (quick play's and versus'), "
                    "in the order of the tables. Gameplay.json copies this as its Game object "
                    "and sets every other field of the controller there."),
        "name": "Game",
        "components": [{"type": "Game", "mapTemplates": [{"prefab": "Stage_" + n} for n in names]}],
    }


def main():
    with open(GAMEPLAY, encoding="utf-8") as f:
        scene = json.load(f)
    game = next(c for o in scene["objects"] for c in o.get("components", []) if c.get("type") == "Game")
    backgrounds = game["bgSprites"]
    dropped = {w["ref"] for w in game.get("weaponSpawns", [])}
    holder = next(o for o in scene["objects"] if game in o.get("components", []))
    drops = [(c["transform"]["position"][2], c["transform"]["position"][1])
             for c in holder.get("children", []) if c.get("id") in dropped]
    all_stages = stages()
    ids = [s.id for s in all_stages]
    faults = []
    if len(set(ids)) != len(ids):
        faults.append("two stages share an id")
    for s in all_stages:
        faults += ["Stage_%s: %s" % (s.name, f) for f in check(s, drops)]
    if faults:
        sys.exit("\n".join(faults))
    prefabs = output_folder("assets", "prefabs")
    for s in all_stages:
        write_json(os.path.join(prefabs, "Stage_%s.json" % s.name), prefab(s, backgrounds))
    write_json(os.path.join(prefabs, STAGE_LIST + ".json"), stage_list([s.name for s in all_stages]))
    print("wrote %d stages and the stage list into %s" % (len(all_stages), os.path.normpath(prefabs)))


if __name__ == "__main__":
    main()
