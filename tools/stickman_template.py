#!/usr/bin/env python3
"""Writes assets/prefabs/Stickman.json, the fighter template, from the tables below.

The template is data; this script is how it is authored, so that a change to a body's size or a
joint's limit moves every dependent number (anchors, collider heights, line points) with it.
Run it after editing a table: tools/stickman_template.py
"""
import json
import os

from prefab_kit import output_folder

# Feet at y = 0; the figure stands in the arena plane x = 0 and faces +z.
# name: (shape, radius, bottom y, top y, mass)  -- for spheres bottom == top == centre
BODIES = {
    "Head":   ("sphere", 0.15, 1.87, 1.87, 1.0),
    "Torso":  ("capsule", 0.10, 1.20, 1.70, 3.0),
    "Hip":    ("capsule", 0.10, 1.00, 1.20, 2.0),
    "ArmL":   ("capsule", 0.05, 1.35, 1.65, 0.6),
    "ArmR":   ("capsule", 0.05, 1.35, 1.65, 0.6),
    "ElbowL": ("capsule", 0.05, 1.10, 1.35, 0.5),
    "ElbowR": ("capsule", 0.05, 1.10, 1.35, 0.5),
    "HandL":  ("sphere", 0.06, 1.04, 1.04, 0.3),
    "HandR":  ("sphere", 0.06, 1.04, 1.04, 0.3),
    "LegL":   ("capsule", 0.06, 0.50, 1.00, 1.2),
    "LegR":   ("capsule", 0.06, 0.50, 1.00, 1.2),
    "KneeL":  ("capsule", 0.06, 0.00, 0.50, 1.0),
    "KneeR":  ("capsule", 0.06, 0.00, 0.50, 1.0),
}

# Joints: (body, connected body, pivot y, low, high) -- bending about x, the axis across the arena.
# Positive angles swing the lower end toward +z (the way the figure faces).
JOINTS = [
    ("Head",   "Torso",  1.70, -15, 15),
    ("Torso",  "Hip",    1.20, -15, 25),
    ("ArmL",   "Torso",  1.65, -170, 170),
    ("ArmR",   "Torso",  1.65, -170, 170),
    ("ElbowL", "ArmL",   1.35, 0, 140),
    ("ElbowR", "ArmR",   1.35, 0, 140),
    ("HandL",  "ElbowL", 1.10, -30, 30),
    ("HandR",  "ElbowR", 1.10, -30, 30),
    ("LegL",   "Hip",    1.00, -45, 45),
    ("LegR",   "Hip",    1.00, -45, 45),
    ("KneeL",  "LegL",   0.50, -130, 0),
    ("KneeR",  "LegR",   0.50, -130, 0),
]

TUNING = {
    "solver": {"linearDrag": 2.0, "angularDrag": 0.05},
    # Fighters rub on nothing of their own: the floor's friction alone (0.7, averaged with 0) holds
    # their feet, and bodies slide off each other, so a heap of fighters comes apart by itself. At
    # 0.7 (feet 0.1) limbs hooked into each other and held heaps for minutes: the living fighters of
    # 20-minute brawls stood 56-89 % of the time, against 92-96 % without.
    "friction": {"default": 0.0, "KneeL": 0.0, "KneeR": 0.0},
    # Lift on the torso, over the head's distance to the ground contact (world units -> lift),
    # straight from point to point. It climbs steeply just below the standing distance (1.85), so
    # the lift's share of the step time (it is an acceleration times the step) matters little: at
    # the wave change's 1/120 step the figure sinks a few centimetres instead of sitting down. Lying
    # (the head within 1.5 of the ground) it pulls the chest up at seven times what carries the
    # figure, and a bent one (the head at 1.7) is caught at four: at 8000 throughout a
    # knocked-down fighter took 0.5 s (median) to 2-3 s (p90) to stand in the fight lab, at 14000
    # and 8000 0.3-0.4 s and 0.8-1.3 s, now 0.27-0.3 s and 0.7-1.0 s. From 1.8 up it is as it
    # was: more there lifts a standing fighter onto its toes (its feet lose the ground now and
    # then), and 10000 at 1.75 sets it swaying.
    "standForceCurve": [[0, 20000], [1.5, 20000], [1.7, 10000], [1.8, 4000], [1.9, 2000], [2.1, 0]],
    # Steady pulls on the shins while the fighter is on (or just off) the ground: its feet stay
    # under it, so a shove or a landing tips it less. Over 36 fight-lab seeds the living fighters
    # stood 0.86 of the time at 20, 0.88 at 40, 0.89-0.90 at 60; at 70 an idle fighter shuffles
    # off (1.7 units in a minute) and at 80 the legs no longer take turns.
    "kneeForce": [0, -60, 0],
    "rotationForce": 10000,
    # The knee push along the legs' lean (x 10000 x balanceForce): at 1 an idle fighter shuffled
    # 1.8 units in 20 s; at 0.1 it stands its ground (0.2) and still walks and recovers.
    "balanceForce": 0.1,
    # The legs' swing, an acceleration on the thighs: 2000 spread them by 2 degrees against their
    # weight and the knee forces, so they never switched; 40000 with a 15-degree switch spread swung
    # them 2.5-3 times a second (the switch time caps it at 3.3), but against the shins' pull of 60
    # only half a time: 60000 swings them 2.9 times a second again.
    "stepTorque": 60000,
    "legAngle": 15,
    "armPull": 300,
    # The walking push on every body (the hip gets 700 more): the shins' pull drags the feet, and
    # at 200 the lab's walk fell from 2.44 to 2.0-2.2 units/s; at 250 it is 2.33.
    "forceMultiplier": 250,
    # The jump: 14 lifts the feet 3.2 units (the lab's platform is 2.5 up). The air's growing gravity
    # pulls only the legs (see noAirGravity); at 1700 it brings them down 1.27 s after take-off
    # and rights a fighter tumbling in the air (at 700: 1.27 s with every body pulled, 1.43 with the
    # legs alone; a third of the fight lab's fighters' time was spent down, half of it after a fall
    # in the air, against a sixth at 1700). Much more and the legs drop before a walking jump has
    # carried the body over a ledge: at 1800 the lab's platform jump ends hanging from its edge.
    "jumpForceMultiplier": 14,
    "gravityForceMultiplayer": 1700,
    # Every jump starts the air's growing gravity at half of this. A jump from the ground starts it
    # again at 0 (the fighter is still grounded at the next step), so this shapes only the air jump:
    # from 0.75 on the legs are pulled down at once, where at the usual 0.25 a fighter jumping again
    # in the air was left doubled up or tilted half the time. Over twelve 600 s autoplay runs the
    # opponents spent 0.19 of their time down at 0.5 (seeds 1-3: 0.19 / 0.21 / 0.16), 0.15 at 1.5
    # (0.12 / 0.17 / 0.14; at most 0.20), the player 0.11 and 0.09; the fight lab is the same.
    "jumpTime": 1.5,
    # The swing: fast enough that a hand meets a body above the 5-unit hit speed inside the first
    # 0.2 s; the hit's push (aim x 15 x 75 x limbForce, halved, as an impulse) knocks a fighter
    # back a step without throwing it across the arena: at 0.03 (17 units/s on a one-kilogram head)
    # every other punch floored its target.
    "punchForce": 12000,
    "punchTime": 0.25,
    "punchCurve": [[0, 0.5, 0, 0], [0.1, 1, 0, 0], [0.6, 1, 0, 0], [1, 0, 0, 0]],
    # The held weapon (a one-kilogram gun): the turn toward the aim grows with the square of a small
    # error (angle times its sine), so it must be this large to hold the barrel within a degree or two
    # against the arm hanging from the grip; the gun's 15 rad/s cap bounds the turns it asks for.
    # The pull toward the point ahead of the shoulder carries the gun and the arm at chest height.
    "rotationHoldForce": 300000,
    "positionHoldForce": 2000,
    "limbForce": 0.015,
    "kneeRunSpring": [40, 5],
    # The bodies whose contacts tell ground and walls. The core too: a fighter lying on a ledge with
    # its shins hanging over the edge touched no ground, so nothing lifted it (44 s in one fight).
    "sensorParts": ["KneeL", "KneeR", "Hip", "Torso"],
    # Joint springs toward a rest angle, by the joint's body: (spring, damper, target degrees). The
    # physics caps a spring at what its lighter body can take in one step (about 1 at a shoulder), so
    # these are gentle: standing, the left arm hangs a little forward with its forearm raised, so a
    # fighter side-on shows two arms rather than one line along its body (facing either way: the far
    # arm is drawn darker). The right arm, the one that holds a weapon, is left to the weapon's hold.
    "jointSprings": {"ArmL": [10, 0.2, 35], "ElbowL": [10, 0.1, 60]},
    # The limbs of the side away from the camera are drawn at this brightness.
    "farShade": 0.65,
    # The bodies the air's growing gravity leaves alone (grouped under a node tagged
    # "IgnoreRigidbody"): the upper body. The legs alone are pulled down harder the longer a fighter
    # is in the air, so a tumbling fighter swings feet first, as a shuttlecock does, and lands on them.
    "noAirGravity": ["Head", "Torso", "ArmL", "ArmR", "ElbowL", "ElbowR", "HandL", "HandR"],
}


# The limb lines' distance to the side of the hip (their drawing order only; see build()).
SIDE_OFFSET = 0.1

# Outfit accessories on the head, by outfit id (0 wears nothing).
# (The catalogue's outfit_N pictures are the shop's icons; wear_N are drawn over the head picture.)
OUTFITS = ["", "wear_1", "wear_2", "wear_3", "wear_4", "wear_5", "wear_6"]


def linear(points):
    """Curve keys that run straight from point to point (each key's tangents are its segments' slopes)."""
    keys = []
    for i, (t, v) in enumerate(points):
        slope_in = (v - points[i - 1][1]) / (t - points[i - 1][0]) if i > 0 else 0
        slope_out = (points[i + 1][1] - v) / (points[i + 1][0] - t) if i + 1 < len(points) else 0
        keys.append([t, v, round(slope_in, 3), round(slope_out, 3)])
    return keys


def centre(name):
    shape, r, lo, hi, m = BODIES[name]
    return (lo + hi) / 2


def body(name):
    shape, r, lo, hi, mass = BODIES[name]
    y = centre(name)
    comps = [{
        "type": "Rigidbody", "id": name + "Body", "mass": mass,
        "drag": TUNING["solver"]["linearDrag"], "angularDrag": TUNING["solver"]["angularDrag"],
        "maxAngularVelocity": 20, "sleepThreshold": 0,
        "collisionDetectionMode": "Discrete",
    }]
    friction = TUNING["friction"].get(name, TUNING["friction"]["default"])
    if shape == "sphere":
        comps.append({"type": "SphereCollider", "radius": r, "friction": friction})
    else:
        comps.append({"type": "CapsuleCollider", "radius": r, "height": max(hi - lo, 2 * r),
                      "direction": 1, "friction": friction})
    comps.append({"component": "CharacterStayInDimension", "type": "position"})
    return {"name": name, "id": name, "transform": {"position": [0, y, 0]}, "components": comps,
            "children": []}


def joint_component(child, parent, pivot, lo, hi):
    anchor_local = [0, round(pivot - centre(child), 4), 0]
    if child.startswith("Knee"):
        return {"type": "CharacterJoint", "id": child + "Joint", "connectedBody": {"ref": parent + "Body"},
                "anchor": anchor_local, "axis": [1, 0, 0], "swingAxis": [0, 1, 0],
                "lowTwistLimit": {"limit": lo}, "highTwistLimit": {"limit": hi},
                "swing1Limit": {"limit": 0}, "swing2Limit": {"limit": 0},
                "twistLimitSpring": {"spring": 4, "damper": 0}, "springMode": "TowardRest"}
    hinge = {"type": "HingeJoint", "connectedBody": {"ref": parent + "Body"}, "anchor": anchor_local,
             "axis": [1, 0, 0], "useLimits": True, "limits": {"min": lo, "max": hi}}
    if child in TUNING["jointSprings"]:
        spring, damper, target = TUNING["jointSprings"][child]
        hinge.update({"useSpring": True, "spring": {"spring": spring, "damper": damper, "targetPosition": target}})
    return hinge


def marker(name, y_world, of_body):
    return {"name": name, "id": name, "transform": {"position": [0, round(y_world - centre(of_body), 4), 0]}}


def line(name, points, colour="#FFFFFF"):
    return {"name": name, "components": [
        {"type": "LineRenderer", "id": name + "Line", "startWidth": 0.12, "endWidth": 0.12,
         "startColor": colour, "endColor": colour, "sortingLayerName": "默认", "sortingOrder": 1},
        {"type": "PartRenderer", "transforms": [{"ref": p} for p in points]},
    ]}


def effect(name, **fields):
    base = {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "rateOverTime": 0,
            "sortingLayerName": "Top", "sortingOrder": 5}
    base.update(fields)
    return {"name": name, "id": name, "components": [base]}


def build():
    objects = {n: body(n) for n in BODIES}
    for child, parent, pivot, lo, hi in JOINTS:
        objects[child]["components"].append(joint_component(child, parent, pivot, lo, hi))
    for n in TUNING["sensorParts"]:
        objects[n]["components"].append({"type": "PartCheckCollision", "info": {"ref": "root"}})
    for side in "LR":
        objects["Knee" + side]["components"].append(
            {"type": "ConstantForce", "id": "KneeForce" + side, "force": TUNING["kneeForce"]})
    for n in BODIES:
        objects[n]["components"].append({"type": "CharacterPart", "isHead": n == "Head"})
    for n in ("HandL", "HandR", "KneeL"):
        objects[n]["components"].append({"type": "CharacterPunch", "aimHelper": {"ref": "Aim"},
                                         "forceMultiplier": TUNING["limbForce"]})

    # Joint points the limb lines run through.
    objects["Torso"]["children"] += [marker("Neck", 1.68, "Torso")]
    objects["Hip"]["children"] += [marker("Pelvis", 1.02, "Hip")]
    for side in "LR":
        objects["Arm" + side]["children"].append(marker("Elbow" + side + "Point", 1.35, "Arm" + side))
        objects["Elbow" + side]["children"].append(marker("Wrist" + side + "Point", 1.10, "Elbow" + side))
        objects["Leg" + side]["children"].append(marker("Knee" + side + "Point", 0.50, "Leg" + side))
        objects["Knee" + side]["children"].append(marker("Foot" + side + "Point", 0.02, "Knee" + side))
    objects["HandR"]["children"].append({"name": "HoldPosition", "id": "HoldPosition"})

    # The head picture, mirrored by the facing side, with one accessory per outfit.
    # The slot follows the head's position only: the head body yaws with every turn, and the
    # facing side is shown by mirroring the slot alone.
    # Its local x runs along the screen (the arena's -z), so a negative x scale mirrors the pictures.
    head_slot = {"name": "HeadSlot", "id": "HeadSlot", "transform": {"position": [0, 1.87, 0], "rotation": [0, 90, 0]},
                 "components": [{"type": "FollowTransform", "transformToFollow": {"ref": "Head"}}],
                 "children": [{"name": "HeadPicture", "transform": {},
                               "components": [{"type": "SpriteRenderer", "id": "HeadSprite", "sprite": "head",
                                               "size": [0.36, 0.36], "sortingLayerName": "默认",
                                               "sortingOrder": 1}],
                               "children": []}]}
    for i, spr in enumerate(OUTFITS):
        o = {"name": "Outfit%d" % i, "id": "Outfit%d" % i, "active": i == 0, "transform": {}}
        if spr:
            o["components"] = [{"type": "SpriteRenderer", "sprite": spr, "size": [0.36, 0.36],
                                "sortingLayerName": "默认", "sortingOrder": 2}]
        head_slot["children"].append(o)

    lines = [
        line("Spine", ["Neck", "Pelvis"]),
        line("ArmLineL", ["Neck", "ElbowLPoint", "WristLPoint", "HandL"]),
        line("ArmLineR", ["Neck", "ElbowRPoint", "WristRPoint", "HandR"]),
        line("LegLineL", ["Pelvis", "KneeLPoint", "FootLPoint"]),
        line("LegLineR", ["Pelvis", "KneeRPoint", "FootRPoint"]),
    ]

    aim = {"name": "Aim", "id": "AimNode", "components": [
        {"type": "AimHelper", "id": "Aim", "aimTarget": {"ref": "AimTarget"}, "aimPosition": {"ref": "AimPosition"},
         "aimAccuracy": 3},
        {"type": "FollowTransform", "transformToFollow": {"ref": "Torso"}}],
        "children": [{"name": "AimTarget", "id": "AimTarget", "transform": {"position": [0, 0, 3]}},
                     {"name": "AimPosition", "id": "AimPosition", "transform": {"position": [0, 0.15, 0]}}]}

    hp = {"name": "HpGroup", "id": "HpGroup", "components": [
        {"type": "FollowTransform", "transformToFollow": {"ref": "Head"}}],
        "children": [
            # Over the head, about 80 x 9 pixels at 1280 x 720 (the match scales the player's a little
            # larger): readable at a glance in the middle of a fight.
            {"name": "HpBack", "transform": {"position": [0, 0.5, 0], "rotation": [0, 90, 0]},
             "components": [{"type": "SpriteRenderer", "sprite": "bar_bg", "size": [1.42, 0.21],
                             "sortingLayerName": "Top", "sortingOrder": 1}]},
            {"name": "HpBar", "transform": {"position": [0, 0.5, 0], "rotation": [0, 90, 0],
                                            "scale": [1.9, 0.3, 1]},
             "components": [{"type": "SpriteRenderer", "id": "HpBarSprite", "sprite": "bar_fill",
                             "size": [0.7, 0.5], "sortingLayerName": "Top", "sortingOrder": 2}]}]}

    effects = {"name": "Effects", "children": [
        effect("JumpEffect", bursts=[{"time": 0, "count": 12}], startSpeedMin=1, startSpeedMax=2.5,
               startLifetimeMin=0.3, startLifetimeMax=0.5, shape="Circle", startSizeMin=0.06, startSizeMax=0.12,
               startColor="#D8D0C0C0", colorEnd="#FFFFFF00", gravityModifier=0.3, duration=0.2),
        effect("PunchEffect", bursts=[{"time": 0, "count": 8}], startSpeedMin=3, startSpeedMax=5,
               startLifetimeMin=0.1, startLifetimeMax=0.2, shapeAngle=20, startSizeMin=0.04, startSizeMax=0.08,
               startColor="#FFF0A0", colorEnd="#FFFFFF00", duration=0.1),
        effect("TakeDamageEffect", bursts=[{"time": 0, "count": 16}], startSpeedMin=2, startSpeedMax=6,
               startLifetimeMin=0.2, startLifetimeMax=0.45, shapeAngle=35, startSizeMin=0.05, startSizeMax=0.1,
               colorEnd="#FFFFFF00", gravityModifier=0.5, duration=0.1),
        effect("FallOutEffect", bursts=[{"time": 0, "count": 40}], startSpeedMin=4, startSpeedMax=9,
               startLifetimeMin=0.4, startLifetimeMax=0.8, shapeAngle=30, startSizeMin=0.1, startSizeMax=0.2,
               colorEnd="#FFFFFF00", duration=0.2),
        effect("HealEffect", bursts=[{"time": 0, "count": 20}], rateOverTime=20, startSpeedMin=0.5,
               startSpeedMax=1.5, startLifetimeMin=0.6, startLifetimeMax=1.0, shape="Circle", shapeRadius=0.3,
               startColor="#40FF60", colorEnd="#40FF6000", gravityModifier=-0.2, duration=0.6),
        effect("FreezeEffect", bursts=[{"time": 0, "count": 24}], startSpeedMin=0.5, startSpeedMax=2,
               startLifetimeMin=0.5, startLifetimeMax=1.0, shape="Sphere", startColor="#A0E0FF",
               colorEnd="#A0E0FF00", duration=0.3),
        effect("FootEffect", bursts=[{"time": 0, "count": 4}], startSpeedMin=0.5, startSpeedMax=1,
               startLifetimeMin=0.2, startLifetimeMax=0.3, shape="Circle", startColor="#C8C0B0A0",
               colorEnd="#FFFFFF00", duration=0.1),
    ]}
    immo = effect("ImmoEffect", looping=True, rateOverTime=30, startSpeedMin=0.2, startSpeedMax=0.6,
                  startLifetimeMin=0.4, startLifetimeMax=0.7, shape="Sphere", shapeRadius=0.5,
                  startColor="#FFD040", colorEnd="#FFD04000", startSizeMin=0.06, startSizeMax=0.12, duration=1)
    objects["Torso"]["children"].append(immo)

    step = {"type": "CharacterStep", "leftLeg": {"ref": "LegLBody"}, "rightLeg": {"ref": "LegRBody"},
            "leftElbow": {"ref": "ElbowLBody"}, "leftHand": {"ref": "HandLBody"},
            "rightElbow": {"ref": "ElbowRBody"}, "rightHand": {"ref": "HandRBody"},
            "leftKnee": {"ref": "KneeLJoint"}, "rightKnee": {"ref": "KneeRJoint"},
            "torque": TUNING["stepTorque"], "force": TUNING["armPull"], "info": {"ref": "root"},
            "hip": {"ref": "Hip"}, "legAngle": TUNING["legAngle"]}
    root_components = [
        {"type": "CharacterInformation", "id": "root", "headTransform": {"ref": "Head"},
         "mainRig": {"ref": "HipBody"}, "holderRig": {"ref": "TorsoBody"},
         "characterRenderer": {"ref": "Looks"}, "characterHealth": {"ref": "Health"},
         "characterMovement": {"ref": "Movement"}, "shortestDistanceFromHeadToGround": 1.87,
         "OutfitSet": [{"ref": "Outfit%d" % i} for i in range(len(OUTFITS))]},
        {"type": "CharacterHealth", "id": "Health", "info": {"ref": "root"}, "fighting": {"ref": "Fighting"},
         "hpGroup": {"ref": "HpGroup"}, "hpBar": {"ref": "HpBarSprite"}},
        {"type": "CharacterMovement", "id": "Movement", "rigsToMove": {"ref": "HipBody"},
         "rigsToDown": [{"ref": "HipBody"}, {"ref": "TorsoBody"}],
         "forceMultiplier": TUNING["forceMultiplier"], "jumpForceMultiplier": TUNING["jumpForceMultiplier"],
         "jumpTime": TUNING["jumpTime"], "standing": {"ref": "Standing"}, "info": {"ref": "root"}},
        {"type": "CharacterFighting", "id": "Fighting", "aimHelper": {"ref": "Aim"},
         "leftHand": {"ref": "HandLBody"}, "rightHand": {"ref": "HandRBody"}, "leftKnee": {"ref": "KneeLBody"},
         "rightKnee": {"ref": "KneeRBody"}, "rightElbow": {"ref": "ElbowRBody"}, "torso": {"ref": "TorsoBody"},
         "rightArm": {"ref": "ArmRBody"}, "holdPosition": {"ref": "HoldPosition"}, "info": {"ref": "root"},
         "punchForce": TUNING["punchForce"], "punchTime": TUNING["punchTime"], "punchCurve": TUNING["punchCurve"],
         "rotationHoldForce": TUNING["rotationHoldForce"], "positionHoldForce": TUNING["positionHoldForce"]},
        {"type": "CharacterStanding", "id": "Standing", "rigToLift": {"ref": "TorsoBody"},
         "standForceCurve": linear(TUNING["standForceCurve"]), "gravityForceMultiplayer": TUNING["gravityForceMultiplayer"],
         "duckRig": {"ref": "HipBody"},
         "leftKneeForce": {"ref": "KneeForceL"}, "rightKneeForce": {"ref": "KneeForceR"}, "info": {"ref": "root"}},
        {"type": "CharacterBalance", "balanceForce": TUNING["balanceForce"], "info": {"ref": "root"},
         "leftKnee": {"ref": "KneeLBody"},
         "rightKnee": {"ref": "KneeRBody"}, "leftLeg": {"ref": "LegLBody"}, "rightLeg": {"ref": "LegRBody"}},
        {"type": "CharacterRotation", "rotationForce": TUNING["rotationForce"], "hip": {"ref": "HipBody"},
         "headSlot": {"ref": "HeadSlot"}},
        step,
        {"type": "CharacterRenderer", "id": "Looks", "lines": [{"ref": l["name"] + "Line"} for l in lines],
         "headRend": {"ref": "HeadSprite"}, "facing": {"ref": "Hip"}, "farShade": TUNING["farShade"],
         "leftLines": [{"ref": "ArmLineLLine"}, {"ref": "LegLineLLine"}],
         "rightLines": [{"ref": "ArmLineRLine"}, {"ref": "LegLineRLine"}]},
        {"type": "CharacterParticles", "fallOutEffect": {"ref": "FallOutEffect"}, "footEffect": {"ref": "FootEffect"},
         "jumpEffect": {"ref": "JumpEffect"}, "punchEffect": {"ref": "PunchEffect"},
         "takeDamageEffect": {"ref": "TakeDamageEffect"}, "healEffect": {"ref": "HealEffect"},
         "immoEffect": {"ref": "ImmoEffect"}, "freezeEffect": {"ref": "FreezeEffect"}},
        # Measures only (how long the fighter spends down, how fast the player walks): report probes.
        {"type": "StanceProbe", "info": {"ref": "root"}},
    ]
    # The limb lines of each side hang off the hip a little to that side, so that the drawing, which
    # paints what is farther from the camera first, puts the near arm and leg over the far ones and
    # swaps them as the hip turns. (The lines' points are the joints' own, flattened onto the plane.)
    for l in lines:
        side = l["name"][-1] if l["name"] != "Spine" else ""
        if side:
            l["transform"] = {"position": [SIDE_OFFSET if side == "R" else -SIDE_OFFSET, 0, 0]}
            objects["Hip"]["children"].append(l)
    upper = {"name": "UpperBody", "tag": "IgnoreRigidbody",
             "children": [objects[n] for n in BODIES if n in TUNING["noAirGravity"]]}
    children = ([upper] + [objects[n] for n in BODIES if n not in TUNING["noAirGravity"]] +
                [l for l in lines if l["name"] == "Spine"] + [head_slot, aim, hp, effects])
    # Every object of a fighter lives on its layer (9 for slot 0; spawners move the whole tree).
    def on_layer(o):
        o["layer"] = 9
        for c in o.get("children", []):
            on_layer(c)
    tree = {"name": "Stickman",
            "comment": "Written by tools/stickman_template.py from its tables: the fighter's bodies, joints, "
                       "limb lines and tuning.",
            "components": root_components, "children": children}
    on_layer(tree)
    return json.dumps(tree, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    # The repository's assets, or the same place under --out DIR (tools/generated.py).
    out = os.path.join(output_folder("assets", "prefabs"), "Stickman.json")
    with open(out, "w", encoding="utf-8") as f:
        f.write(build() + "\n")
    print("wrote", os.path.normpath(out))
