#!/usr/bin/env python3
"""Writes the guided first battle and the showcase fight behind the main menu:

  assets/prefabs/TutorialUI.json   the tutorial's controller with its panels, dialogs, hints, battle
                                   button, end panel and touch controls (a widget root of its own)
  assets/scenes/Tutorial.json      the tutorial scene: camera, background, arena edges, the tutorial
                                   stage, the interface above, the damage numbers and the music
  assets/prefabs/Showcase.json     the showcase: its controller, the demo stickmen and the showcase
                                   stage; the scene Gameplay.json copies it and links it there

Edit the tables and run:  python3 tools/tutorial_scene.py  (--out DIR writes under DIR instead)

Both stages are described with the stage generator's own tables and must pass its playability
checks (tools/stage_prefabs.py); they have no hazards, so a first fight is about the controls. The
tutorial puts a stickman's root on its spawn point and holds it there until the battle starts, so
its spawn points lie on the ground; the showcase stands a stickman's central body on its point, so
its points are at a standing hip's height, as a match stage's are.

The panels that silence the showcase are every full-screen panel of the main scene but the menu
and the HUD; Gameplay.json lists them on its copy of the showcase (its "topPanel"), and this tool
refuses to write while that list is not that set: it names the list to put there.
"""
import json
import os
import sys

TOOLS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, TOOLS)
import stage_prefabs as stages  # noqa: E402

ROOT = os.path.join(TOOLS, "..")
PREFABS = os.path.join(ROOT, "assets", "prefabs")
SCENES = os.path.join(ROOT, "assets", "scenes")
GAMEPLAY = os.path.join(SCENES, "Gameplay.json")

from prefab_kit import FILL, GREY, YELLOW, label, obj, output_folder, ref, sprite
from prefab_kit import write_json as write_file
from prefab_kit import tween as kit_tween
# Slot colours: the player's green, the opponents' red, then blue and yellow, as in a match.
COLORS = ["#22D61F", "#DA3735", "#3A8DFF", "#FFEA00"]

# The camera both scenes share: y from -2 to 10 in view, the fight centred.
CAMERA_Y = 4
CAMERA_SIZE = 6

# A frozen stickman's feet this far above its ground: standing, not sunk in.
ROOT_ABOVE_GROUND = 0.03

# --- the two stages ---------------------------------------------------------------------------------
TUTORIAL_STAGE = (stages.Stage("Tutorial", 100, "city")
                  .ground("StepLeft", 5.2, stages.INNER, 1.2).ground("StepRight", -5.2, -stages.INNER, 1.2)
                  .platform("Middle", 0, 2.6, 4.0)
                  # The player starts left of centre, in front of its first opponent.
                  .spawn((2.4, 0), (-2.4, 0), (6.6, 1.2), (-6.6, 1.2)))

SHOWCASE_STAGE = (stages.Stage("Showcase", 101, "city")
                  .ground("LedgeLeft", 5.0, stages.INNER, 1.2).ground("LedgeRight", -5.0, -stages.INNER, 1.2)
                  .platform("Middle", 0, 2.6, 4.4)
                  .platform("PerchLeft", 4.4, 5.0, 2.6).platform("PerchRight", -4.4, 5.0, 2.6)
                  .spawn((2.8, 0), (-2.8, 0), (6.4, 1.2), (-6.4, 1.2)))

# --- the tutorial's texts ---------------------------------------------------------------------------
FIRST_TITLE = "新手教程"
FIRST_TEXT = "欢迎来到 RAGBRAWL！四个火柴人同台乱斗，\n最后站着的就是赢家。绿色的那个就是你。"
NEXT_TEXT = "下一步"
SECOND_TITLE = "操作方法"
SECOND_TEXT = "按住左下角的箭头走动，右下角跳跃和攻击。\n空手出拳，捡起武器就能开火！"
COUNTDOWN_FIRST = "继续... 5"   # what the battle button shows before its count-down starts
END_TITLE = "教程完成！"
END_TEXT = "你已经掌握了战斗的基本操作。"
# ... when the player's stickman fell in the battle.
END_LOST_TITLE = "差一点！"
END_LOST_TEXT = "教程完成，进入游戏再战一场吧。"
END_REWARD = "+500"
FINISH_TEXT = "进入游戏"

# The hints of the second panel, in the order they pop up: name, where it stands (the screen corner
# or edge its buttons keep to, and the offset from it, as the control panel's own anchors), text,
# width, where the arrow points from the hint (down, right) and how far along the hint's edge it
# sits. Each sits over the control panel's buttons it names (walking bottom left, jump and attack
# bottom right, the power-ups in the middle of the bottom edge), never on one.
HINTS = [
    ("HintWalk", ("BottomLeft", (109, 188)), "按住走动", 190, "down", 0),
    ("HintJump", ("BottomRight", (-208, 188)), "跳跃，空中再跳", 230, "down", 31),
    ("HintAttack", ("BottomRight", (-125, 252)), "攻击 · 丢枪", 200, "down", 70),
    ("HintPowerUps", ("Bottom", (0, 183)), "道具", 160, "down", 0),  # room for "Power-ups"
]

# Motion: the dialog slides down into place, the hints and the end dialog grow in.
DIALOG_AT = (0, 172)
DIALOG_FROM = (0, 560)
DIALOG_SLIDE = 0.45
HINT_POP = 0.25
END_POP = 0.35


# --- widget helpers ---------------------------------------------------------------------------------
def tween(kind, fr, to, dur, id=None):
    return kit_tween(kind, fr, to, dur, id=id)


# Every tutorial button answers the confirm keys too, when it is the one up and pressable.
CONFIRM = "tutorial_confirm"


def button(name, pos, spr, w, h, depth, method, text, size=34, text_at=(0, 0), text_width=None, sliced=True,
           sprite_id=None, label_id=None):
    return obj(name, pos, [
        sprite(spr, w, h, depth, sliced=30 if sliced else 0, id=sprite_id),
        {"type": "UIBoxCollider"},
        {"type": "UIButton", "onClick": [{"target": ref("root"), "method": method}], "action": CONFIRM},
    ], [obj("Label", text_at, [label(text, text_width or w - 40, h - 20, size, depth + 2, bold=True, id=label_id)])],
        id=name)


# --- the tutorial's interface -----------------------------------------------------------------------
def panel(name, title, text, btn):
    return obj(name, (0, 0), [], [
        obj("Title", (70, 78), [label(title, 620, 56, 44, 32, bold=True, color=YELLOW)]),
        obj("Text", (70, 6), [label(text, 640, 96, 28, 32)]),
        btn,
    ], id=name, active=name == "PanelFirst")


def hint(name, place, text, width, arrow, along):
    # The arrow sits on the hint's edge toward what it points at.
    arrow_at, picture = {"down": ((along, -58), "hint_arrow"),
                         "right": ((width // 2 + 34, along), "hint_arrow_right")}[arrow]
    arrow_obj = obj("Arrow", arrow_at, [sprite(picture, 52, 52, 42)])
    side, offset = place
    return obj(name, (0, 0), [{"type": "UIAnchor", "side": side, "offset": list(offset)},
                              tween("TweenScale", [0, 0, 1], [1, 1, 1], HINT_POP)], [
        obj("Box", (0, 0), [sprite("panel", width, 64, 40, sliced=18)]),
        obj("Text", (0, 0), [label(text, width - 24, 52, 28, 41, bold=True, color=YELLOW)]),
        arrow_obj,
    ], id=name, active=False)


def tutorial_ui():
    first = panel("PanelFirst", FIRST_TITLE, FIRST_TEXT,
                  button("ButtonNext", (255, -118), "bt", 230, 78, 33, "ShowSecondPanel", NEXT_TEXT))
    # The battle button's pictures carry a round icon on their left: drawn whole, the text beside it.
    second = panel("PanelSecond", SECOND_TITLE, SECOND_TEXT,
                   button("ButtonToBattle", (255, -118), "bt_free_video", 250, 90, 33, "ToBattle", COUNTDOWN_FIRST,
                          text_at=(24, 0), text_width=176, sliced=False, sprite_id="battleSprite",
                          label_id="battleLabel"))
    # Out of view until its slide-in, half a second after the start.
    dialog = obj("Dialog", DIALOG_FROM, [tween("TweenPosition", [DIALOG_FROM[0], DIALOG_FROM[1], 0],
                                              [DIALOG_AT[0], DIALOG_AT[1], 0], DIALOG_SLIDE, id="dialogSlide")], [
        obj("Box", (0, 0), [sprite("panel", 880, 250, 30, sliced=24)]),
        obj("Guide", (-350, 18), [sprite("tutorial_guide", 128, 128, 31)]),
        first,
        second,
    ], id="Dialog")
    hints = [hint(*h) for h in HINTS]
    controls = {"prefab": "ControlPanel", "id": "ControlPanel", "active": False,
                "comment": "Hidden until the second panel; the battle hands the player its controls. On a "
                           "desktop the controls page shows each button's key from the start.",
                "components": [{"type": "KeyHints", "showBeforeKeys": True}]}
    start = obj("PanelStart", (0, 0), [], [controls, dialog] + hints, id="PanelStart")
    end = obj("PanelPost", (0, 0), [], [
        # Dims the fight, which goes on behind the end panel.
        obj("Backdrop", (0, 0), [sprite("white", 2600, 1600, 45, color="#07080C80"), FILL]),
        obj("EndDialog", (0, 10), [tween("TweenScale", [0.3, 0.3, 1], [1, 1, 1], END_POP, id="endPop")], [
            obj("Box", (0, 0), [sprite("panel", 640, 400, 50, sliced=24)]),
            obj("Won", (0, 0), [], [
                obj("Title", (0, 140), [label(END_TITLE, 560, 70, 54, 52, bold=True, color=YELLOW)]),
                obj("Text", (0, 66), [label(END_TEXT, 580, 50, 30, 52)]),
            ], id="EndWon"),
            obj("Lost", (0, 0), [], [
                obj("Title", (0, 140), [label(END_LOST_TITLE, 560, 70, 54, 52, bold=True, color=YELLOW)]),
                obj("Text", (0, 66), [label(END_LOST_TEXT, 580, 50, 30, 52)]),
            ], id="EndLost", active=False),
            obj("Reward", (0, -14), [], [
                obj("Coin", (-78, 0), [sprite("coin", 64, 64, 52)]),
                obj("Amount", (32, 0), [label(END_REWARD, 180, 70, 52, 53, bold=True, color=YELLOW)]),
            ]),
            button("ButtonFinish", (0, -130), "bt", 300, 96, 53, "CompleteTutorial", FINISH_TEXT, size=40),
        ], id="EndDialog"),
    ], id="PanelPost", active=False)
    return obj("TutorialUI", (0, 0), [
        {"type": "UIRoot", "depth": 20},
        {"type": "InputBindings", "bindings": [{"key": "return", "action": CONFIRM},
                                               {"key": "space", "action": CONFIRM},
                                               {"key": "pad_a", "action": CONFIRM},
                                               {"key": "pad_start", "action": CONFIRM}]},
        {"type": "TutorialController", "id": "root",
         "panelStart": ref("PanelStart"), "panelFirst": ref("PanelFirst"), "panelSecond": ref("PanelSecond"),
         "panelPost": ref("PanelPost"), "endWon": ref("EndWon"), "endLost": ref("EndLost"),
         "dialogPanel": ref("dialogSlide"), "dialogEndScore": ref("endPop"),
         "playerController": ref("ControlPanel"), "toBattleButton": ref("battleSprite"),
         "lbToBattle": ref("battleLabel"), "HintToShow": [ref(h[0]) for h in HINTS], "playerColors": COLORS},
    ], [start, end], comment=(
        "Written by tools/tutorial_scene.py: the tutorial's controller and everything it shows: the dialog "
        "with its two instruction panels, the hints, the battle button, the touch controls and the end panel. "
        "Return, Space (or a pad's A or Start) press the button that is up. The scene gives it the stickman template, "
        "the stage and the damage numbers."))


# --- scenes -----------------------------------------------------------------------------------------
def camera(extra=()):
    return {"id": "camera", "name": "Main Camera", "tag": "MainCamera",
            "transform": {"position": [-10, CAMERA_Y, 0], "rotation": [0, 90, 0]},
            "components": [{"type": "Camera", "orthographicSize": CAMERA_SIZE}, {"type": "CameraShakeController"},
                           framing()] + list(extra)}


# Keeps the arena between its walls in view on narrow screens, the view's bottom under the floor.
def framing():
    return {"type": "ArenaFraming", "halfWidth": stages.INNER + stages.WALL_THICKNESS,
            "viewBottom": CAMERA_Y - CAMERA_SIZE, "minSize": CAMERA_SIZE}


def stage_object(stage, name, sid, root_on_ground, backgrounds):
    faults = stages.check(stage, [])
    if faults:
        sys.exit("\n".join("%s: %s" % (name, f) for f in faults))
    o = stages.prefab(stage, backgrounds)
    o["name"] = name
    o["id"] = sid
    o["comment"] = "Written by tools/tutorial_scene.py from the stage generator's tables."
    if root_on_ground:
        for point, (_, top) in zip([c for c in o["children"] if c["name"].startswith("Spawn")], stage.spawns):
            point["transform"]["position"][1] = stages.r(top + ROOT_ABOVE_GROUND)
    # Refs inside the stage name its own objects: give them the scene-wide prefix of this object.
    text = json.dumps(o)
    for i in range(len(stage.spawns)):
        text = text.replace('"spawn%d"' % i, '"%s_spawn%d"' % (sid, i))
    text = text.replace('"slide"', '"%s_slide"' % sid)
    return json.loads(text)


def tutorial_scene(backgrounds):
    return {
        "comment": ("Written by tools/tutorial_scene.py. The guided first battle: the player's stickman and three "
                    "computer opponents on the tutorial stage, two instruction panels, the battle, the end panel "
                    "and the way back through Loader into Gameplay."),
        "objects": [
            {"prefab": "Catalogue"},
            camera(),
            {"name": "Background", "components": [{"type": "ScreenBackground", "sprite": "bg_city"}]},
            {"name": "Edges", "comment": "At the view's centre: the arena's invisible frame.",
             "transform": {"position": [0, CAMERA_Y, 0]}, "components": [{"type": "CreateEdge"}]},
            stage_object(TUTORIAL_STAGE, "TutorialStage", "stage", True, backgrounds),
            {"prefab": "TutorialUI", "id": "tutorial", "components": [
                {"type": "TutorialController", "playerTemplate": {"prefab": "MatchFighter"},
                 "tutorialMap": ref("stage"), "damageDisplay": ref("damage")}]},
            {"name": "DamageNumbers", "comment": "Floating damage numbers over the fighters.",
             "components": [{"type": "UIRoot", "depth": 8},
                            {"type": "ShowDamage", "id": "damage", "sampleLabel": ref("damageSample"),
                             "gameMainCamera": ref("camera")}],
             "children": [{"name": "Sample", "id": "damageSample", "active": False, "components": [
                 {"type": "UILabel", "fontSize": 30, "bold": True, "effect": "Outline", "width": 200, "height": 60},
                 {"type": "TweenPosition", "enabled": False},
                 {"type": "TweenAlpha", "enabled": False, "from": 1, "to": 0}]}]},
            {"name": "Music", "components": [{"type": "AudioSource"},
                                             {"type": "MusicBox", "clips": ["fight_drive", "fight_push"]}]},
        ],
    }


def silencing_panels(scene):
    """Every full-screen panel of the scene but the menu and the HUD, as references to their Panel
    objects: the top-level objects copied from a prefab whose root component names a Panel."""
    out = []
    for o in scene["objects"]:
        if "prefab" not in o or "id" not in o:
            continue
        path = os.path.join(PREFABS, o["prefab"] + ".json")
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as f:
            tpl = json.load(f)
        for c in tpl.get("components", []):
            if c.get("type") in ("MenuUI", "IngameUI") or not isinstance(c.get("Panel"), dict):
                continue
            path = path_of(tpl, c["Panel"].get("ref", ""))
            if path is None:
                sys.exit("%s: the Panel of %s names no object of the prefab" % (o["prefab"], c["type"]))
            out.append(ref(o["id"], path) if path else ref(o["id"]))
            break
    return out


def path_of(tree, wanted, trail=None):
    """The path of names from a prefab's root down to the object whose id (or whose component's id)
    is `wanted`: "" for the root itself, None when there is none."""
    ids = [tree.get("id")] + [c.get("id") for c in tree.get("components", [])]
    if wanted in ids:
        return "/".join(trail or [])
    for child in tree.get("children", []):
        found = path_of(child, wanted, (trail or []) + [child.get("name", "")])
        if found is not None:
            return found
    return None


def showcase(backgrounds):
    """The showcase prefab. What it plays for lies outside it: Gameplay.json's copy sets the match
    controller ("game") and the panels that silence it ("topPanel")."""
    demo = []
    for i in range(len(SHOWCASE_STAGE.spawns)):
        z, top = SHOWCASE_STAGE.spawns[i]
        demo.append({"prefab": "MatchFighter", "name": "DemoPlayer%d" % i, "id": "demo%d" % i,
                     "transform": {"position": [0, stages.r(top + ROOT_ABOVE_GROUND), z]},
                     "components": [{"type": "CharacterInformation", "isDemo": True,
                                     "menuVisual": ref("showcaseController")}]})
    return {
        "name": "Showcase", "id": "showcase",
        "comment": ("Written by tools/tutorial_scene.py: the demo fight behind the main menu. The match controller "
                    "shows it with every menu and packs it away when a match starts; Gameplay.json's copy links "
                    "the controller and the panels that silence it."),
        "components": [{"type": "MenuVisualEffectController", "id": "showcaseController",
                        "visualObject": ref("showcaseFight"), "demoPlayers": [ref(d["id"]) for d in demo],
                        "demoMap": ref("showcaseStage"), "playerColors": COLORS}],
        "children": [{"name": "Fight", "id": "showcaseFight",
                      "children": [stage_object(SHOWCASE_STAGE, "ShowcaseStage", "showcaseStage", False, backgrounds)]
                      + demo}],
    }


def check_silencing_panels(scene):
    """Gameplay.json's copy of the showcase must name every panel that silences it, and only those."""
    copy = next((o for o in scene["objects"] if o.get("prefab") == "Showcase"), None)
    if copy is None:
        sys.exit("%s: no copy of the Showcase prefab" % os.path.relpath(GAMEPLAY, ROOT))
    controller = next((c for c in copy.get("components", []) if c.get("type") == "MenuVisualEffectController"), {})
    want = silencing_panels(scene)
    if controller.get("topPanel") != want:
        sys.exit("%s: the Showcase copy's MenuVisualEffectController \"topPanel\" is not every full-screen panel "
                 "of the scene but the menu and the HUD; it should read:\n%s"
                 % (os.path.relpath(GAMEPLAY, ROOT), json.dumps(want, ensure_ascii=False)))


def write_json(path, data):
    write_file(path, data)
    print("wrote", os.path.relpath(path, output_folder()))


def main():
    with open(GAMEPLAY, encoding="utf-8") as f:
        scene = json.load(f)
    game = next(c for o in scene["objects"] for c in o.get("components", []) if c.get("type") == "Game")
    backgrounds = game["bgSprites"]

    # Everything is built (and the stages and the scene's links checked) before anything is written.
    ui = tutorial_ui()
    tutorial = tutorial_scene(backgrounds)
    show = showcase(backgrounds)
    check_silencing_panels(scene)
    write_json(os.path.join(output_folder("assets", "prefabs"), "TutorialUI.json"), ui)
    write_json(os.path.join(output_folder("assets", "scenes"), "Tutorial.json"), tutorial)
    write_json(os.path.join(output_folder("assets", "prefabs"), "Showcase.json"), show)


if __name__ == "__main__":
    main()
