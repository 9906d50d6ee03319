#!/usr/bin/env python3
"""Writes the HUD, main-menu, options, continue-offer and pause prefabs (assets/prefabs/IngameUI.json,
MainMenu.json, Options.json, ContinueOffer.json, PausePanel.json) for the 1280 x 720 reference layout."""
import os

from prefab_kit import FILL, GREEN, GREY, ORANGE, YELLOW, click, confirm, label, obj, play_icon, ref, sprite, tween, video_face
from prefab_kit import output_folder
from prefab_kit import write as write_prefab

# Run from anywhere: the prefabs land in the repository's assets (or under --out DIR).
OUT = output_folder("assets", "prefabs")


def button(name, pos, spr, w, h, depth, target, method, text=None, size=34, icon=None, active=True, id=None,
           text_color=None, children=()):
    kids = []
    if icon:
        kids.append(obj("Icon", (icon[1], 0), [sprite(icon[0], icon[2], icon[2], depth + 1)]))
    if text is not None:
        dx = icon[3] if icon else 0
        kids.append(obj("Label", (dx, 0), [label(text, w - 30 - abs(dx) * 2, h - 20, size, depth + 2, bold=True,
                                                  color=text_color)]))
    kids.extend(children)
    return obj(name, pos, [sprite(spr, w, h, depth, sliced=30 if spr.startswith("bt") else 0),
                           {"type": "UIBoxCollider"}, click(target, method)], kids, id=id, active=active)


def tween(kind, fr, to, dur, method="EaseOut", id=None, real=False):
    c = {"type": kind, "enabled": False, "from": fr, "to": to, "duration": dur, "method": method}
    if id:
        c["id"] = id
    if real:
        c["ignoreTimeScale"] = True
    return c


def write(name, data):
    write_prefab(OUT, name, data, "ui_prefabs.py")


# ------------------------------------------------------------------------------------------------
# IngameUI
# ------------------------------------------------------------------------------------------------

def weapon_row():
    return obj("WeaponRow", (0, 0), [
        sprite("khung_nho", 190, 220, 20, sliced=24, id="rowFrame"),
        {"type": "UIBoxCollider"},
        {"type": "SelectWeaponEntry", "id": "rowEntry",
         "sprIcon": ref("WeaponRow/Icon"), "sprNen": ref("WeaponRow"), "lbName": ref("WeaponRow/Name"),
         "lbLevel": ref("WeaponRow/Badge/Level"), "ingameUI": ref("root")},
        {"type": "UIButton", "onClick": [{"target": ref("WeaponRow"), "method": "ClickItem"}]},
    ], [
        obj("Icon", (0, 22), [sprite("no_weapon_sprite", 110, 110, 21)]),
        obj("Name", (0, -74), [label("No Weapon", 176, 40, 26, 22, bold=True)]),
        obj("Badge", (0, 94), [sprite("panel", 120, 34, 22, sliced=12)], [
            obj("Level", (0, 0), [label("关卡 1", 112, 30, 20, 23, bold=True, color=YELLOW)]),
        ]),
    ], id="WeaponRow", active=False)


def pregame():
    return obj("PreGame", (0, 0), [], [
        obj("Title", (0, 262), [label("选择武器", 700, 80, 56, 30, bold=True, color=YELLOW)]),
        obj("SelectWeapon", (0, 30), [
            sprite("panel", 1180, 300, 10, sliced=24),
            tween("TweenScale", [0.85, 0.85, 1], [1, 1, 1], 0.25, id="selectWeaponTweener"),
        ], [
            obj("ScrollView", (0, 0), [
                {"type": "UIPanel", "clipping": True, "clipSize": [1140, 270], "depth": 1},
                {"type": "UIScrollView", "id": "scrView", "movement": "Horizontal"},
                {"type": "UIBoxCollider", "autoSize": False, "size": [1140, 270]},
            ], [
                obj("Grid", (-460, 0), [{"type": "UIGrid", "id": "grid", "arrangement": "Horizontal",
                                          "cellWidth": 205, "cellHeight": 230}]),
            ], id="ScrollView"),
            weapon_row(),
        ], id="SelectWeapon"),
        confirm(button("ButtonStart", (0, -235), "bt", 340, 110, 30, "root", "StartPlayGame", "开始战斗", size=44,
                       icon=("icon_play", -110, 44, 22))),
        obj("FreeTrial", (430, -235), [], [
            obj("Weapon", (0, 70), [sprite("no_weapon_sprite", 120, 60, 31, id="sprWeapon")]),
            button("ButtonTryFreeWeapon", (0, 0), "bt_video", 250, 90, 30, "root", "TryFreeWeaponAndStart",
                   "试用", size=34, children=[play_icon(250, 90, 30)]),
        ], id="FreeTrial", active=False),
    ], id="PreGame")


def anchor(side, x=0, y=0):
    return {"type": "UIAnchor", "side": side, "offset": [x, y]}


# The fight's bars keep to the band over the arena's highest footing (the view above y = 8.3, the
# top 100 reference units at 16:9), so nothing covers where a fighter stands.
# The bars' tracks along the top edge let a fighter flying past show through (the fighters' colours
# on the scoreboard stay solid). The player's own heart and fills, in the top-left corner a fighter
# climbing the left wall reaches, are drawn a little translucent for the same reason.
TRACK = "#FFFFFFA0"
SEE_THROUGH = "#FFFFFFA8"
GREEN_SEE_THROUGH = GREEN + "A8"
YELLOW_SEE_THROUGH = YELLOW + "A8"
# The top-right corner stays free for one small button of the fight (pause).
CORNER_BUTTON = 104


def fighter_tag(i, x, text):
    # A fighter's name over its health; dead, the tag dims and a cross strikes it (IngameUI).
    return obj(f"Fighter{i}", (x, 0), [], [
        obj("Name", (0, 11), [label(text, 96, 26, 20, 22, bold=True, id=f"name{i}")]),
        obj("Back", (0, -12), [sprite("white", 92, 12, 20, color="#00000070")]),
        obj("Bar", (-44, -12), [sprite("white", 88, 8, 21, pivot="Left", filled=True, id=f"bar{i}")]),
        # The cross sits on the name, up against the top edge, and no bigger than the name's height:
        # the fighters still alive jump past it.
        obj("Dead", (0, 6), [sprite("icon_close", 20, 20, 23)], id=f"dead{i}", active=False),
    ])


def inplay():
    top = -18  # the bars close under the top edge, clear of the band a jump from the top footing reaches
    return obj("InPlay", (0, 0), [], [
        # The top left holds the player's own bars, health over the level's progress; the middle of
        # the top edge stays free, for that is where fighters fly when they jump off the highest
        # footing.
        obj("PlayerHealth", (0, 0), [anchor("TopLeft", 28, top)], [
            # The heart keeps near the screen's edge: on a 4:3 screen that is over the wall, clear of a
            # fighter climbing its inner face.
            obj("Heart", (-7, 0), [sprite("heart", 30, 30, 22, color=SEE_THROUGH)]),
            obj("Back", (114, 0), [sprite("bar_bg", 184, 24, 20, sliced=12, color=TRACK)]),
            obj("Fill", (28, 0), [sprite("bar_fill", 172, 16, 21, color=GREEN_SEE_THROUGH, pivot="Left", filled=True,
                                         id="sprHealth")]),
            obj("Outfit", (218, 0), [label("", 200, 28, 20, 22, color=GREY, align="Left", pivot="Left",
                                            id="lbOutfit")]),
        ]),
        obj("LevelBar", (0, 0), [anchor("TopLeft", 28, top - 29)], [
            obj("Caption", (-20, 0), [label("关卡 1", 100, 28, 22, 22, bold=True, align="Left", pivot="Left",
                                            id="lbCLevel")]),
            obj("Back", (150, 0), [sprite("bar_bg", 120, 16, 20, sliced=8, color=TRACK)]),
            obj("Fill", (95, 0), [sprite("bar_fill", 110, 10, 21, color=YELLOW_SEE_THROUGH, pivot="Left", filled=True,
                                         fill=0, id="sprLevelProgress")]),
            obj("Next", (226, 0), [sprite("level_badge", 26, 26, 22, color=SEE_THROUGH)], [
                obj("Number", (0, 0), [label("2", 26, 24, 16, 23, bold=True, color=YELLOW, id="lbNLevel")]),
            ]),
        ]),
        obj("Fighters", (0, 0), [anchor("TopRight", -CORNER_BUTTON, top)], [
            fighter_tag(0, -348, "You"),
            fighter_tag(1, -248, "Enemy 2"),
            fighter_tag(2, -148, "Enemy 3"),
            fighter_tag(3, -48, "Enemy 4"),
        ]),
        obj("CentreText", (0, 110), [
            dict(label("", 1000, 170, 128, 40, bold=True, color="#FFFFFF00", id="lbTime"), effectDistance=5),
            tween("TweenScale", [1.8, 1.8, 1], [1, 1, 1], 0.25),
            tween("TweenAlpha", 1, 0, 0.5, method="EaseIn"),
        ], id="CentreText"),
    ], id="InPlay")


def result_line(name, y, mission_id, coin_id):
    return obj(name, (0, y), [], [
        obj("Text", (-340, 0), [label("", 500, 50, 32, 32, align="Left", pivot="Left", id=mission_id)]),
        obj("Coins", (286, 0), [label("0", 200, 50, 34, 32, bold=True, color=YELLOW, align="Right",
                                       pivot="Right", id=coin_id)]),
        obj("Coin", (320, 0), [sprite("coin", 36, 36, 32)]),
    ])


# Over the arena but under the results window (depth 30), so the bursts frame the coin figures
# without crossing them.
FIREWORK_DEPTH = 25


def firework(i, color, end):
    return obj(f"Firework{i}", (0, 0), [{
        "type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.1,
        "rateOverTime": 0, "bursts": [{"time": 0, "count": 90}, {"time": 0.08, "count": 30}], "shape": "Sphere",
        "startLifetimeMin": 0.8, "startLifetimeMax": 1.2, "startSpeedMin": 160, "startSpeedMax": 400,
        "startSizeMin": 14, "startSizeMax": 24, "startColor": color, "colorEnd": end,
        "gravityModifier": 14, "drag": 2, "maxParticles": 240, "sprite": "particle", "sortingOrder": FIREWORK_DEPTH,
        "id": f"firework{i}"}])


def postgame():
    buttons = obj("Buttons", (-160, -272), [{"type": "UIGrid", "id": "gridBtn", "arrangement": "Horizontal",
                                              "cellWidth": 320, "cellHeight": 110},
                                             tween("TweenPosition", [-160, -420, 0], [-160, -272, 0], 0.35,
                                                   id="buttonsIn")], [
        button("ButtonMenu", (0, 0), "bt_select", 290, 100, 40, "root", "ToMenu", "菜单", size=40),
        confirm(button("ButtonReplay", (320, 0), "bt", 290, 100, 40, "root", "Replay", "再玩一次", size=40)),
        obj("ButtonCoinVideo", (640, 0), [video_face(290, 100, 40),
                                          {"type": "UIBoxCollider"}, click("root", "GetMoreCoinEndgame")], [
            play_icon(290, 100, 40),
            obj("Multiplier", (30, 18), [label("获得 x4 金币", 210, 36, 26, 42, bold=True, id="lbGetMulti")]),
            obj("Coins", (30, -20), [label("+0", 210, 36, 28, 42, bold=True, color=YELLOW, id="lbCoinVideo")]),
        ], id="ButtonCoinVideo", active=False),
    ], id="Buttons")
    return obj("PostGame", (0, 0), [], [
        obj("Verdict", (0, 262), [label("你赢了", 800, 120, 96, 40, bold=True, color=YELLOW, id="lbWinOrLose"),
                                  tween("TweenScale", [1.6, 1.6, 1], [1, 1, 1], 0.3, id="verdictIn")]),
        obj("Window", (0, 0), [sprite("panel", 800, 390, 30, sliced=24),
                               dict(tween("TweenScale", [0.7, 0.7, 1], [1, 1, 1], 0.3, id="windowIn"),
                                    onPlay=[{"target": ref("Window"), "method": "OnStateEnter"}]),
                               {"type": "PlaySoundScript", "soundClip": "coin_tick"}], [
            result_line("Level", 135, "lbMissionLevel", "lbLevelCoin"),
            result_line("Kills", 75, "lbMissionKill", "lbKillCoin"),
            result_line("Damage", 15, "lbMissionDamage", "lbDamageCoin"),
            result_line("HeadShots", -45, "lbMissionHeadshot", "lbHeadShotCoin"),
            obj("Rule", (0, -90), [sprite("white", 720, 3, 31, color="#FFFFFF50")]),
            obj("Total", (0, -142), [], [
                obj("Amount", (286, 0), [label("+0", 400, 70, 56, 32, bold=True, color=YELLOW, align="Right",
                                               pivot="Right", id="lbTotalCoin")]),
                obj("Coin", (326, 0), [sprite("coin", 50, 50, 32)]),
            ]),
        ], id="Window"),
        buttons,
        # Right of the results window, clear of the button row: sharing on top, the rating prompt under it.
        obj("ButtonShare", (530, 235), [sprite("button_round", 100, 100, 40), {"type": "UIBoxCollider"},
                                         click("root", "ShareGame")], [
            obj("Icon", (0, 0), [sprite("icon_share", 52, 52, 41)]),
        ], id="ButtonShare"),
        obj("RateDialog", (530, 30), [sprite("panel", 200, 270, 40, sliced=24)], [
            obj("Stars", (0, 92), [], [obj(f"Star{i}", (-50 + 50 * i, 0), [sprite("icon_star", 44, 44, 41)])
                                       for i in range(3)]),
            obj("Caption", (0, 40), [label("喜欢吗？", 180, 44, 30, 42, bold=True)]),
            button("ButtonRateNow", (0, -30), "bt", 160, 70, 41, "root", "RateNow", "评分", size=30),
            button("ButtonRateLater", (0, -100), "bt_select", 150, 44, 41, "root", "CloseRateDialog", "以后再说", size=20,
                   text_color=GREY, id="ButtonRateLater"),
        ], id="RateDialog", active=False),
        obj("Fireworks", (0, 0), [], [
            firework(0, "#FFEA00", "#FF922800"),
            firework(1, "#22D61F", "#C8FFC000"),
            firework(2, "#FF5A5A", "#FFEA0000"),
            firework(3, "#6AB8FF", "#FFFFFF00"),
        ]),
    ], id="PostGame", active=False)


def ingame():
    ui = {
        "type": "IngameUI",
        "Panel": ref("Panel"),
        "panelPregame": ref("PreGame"),
        "panelInplay": ref("InPlay"),
        "panelPostGame": ref("PostGame"),
        "panelSelectWeapon": ref("SelectWeapon"),
        "x2CoinButton": ref("ButtonCoinVideo"),
        "lbCLevel": ref("lbCLevel"),
        "lbTime": ref("lbTime"),
        "lbNLevel": ref("lbNLevel"),
        "lbOutfit": ref("lbOutfit"),
        "scrView": ref("scrView"),
        "grid": ref("grid"),
        "selectWeaponTemplate": ref("rowEntry"),
        "selectWeaponTweener": ref("selectWeaponTweener"),
        "tweenItems": [ref("verdictIn"), ref("windowIn"), ref("buttonsIn")],
        "sprLevelProgress": ref("sprLevelProgress"),
        "sprHealth": ref("sprHealth"),
        "lbMissionLevel": ref("lbMissionLevel"),
        "lbMissionKill": ref("lbMissionKill"),
        "lbMissionDamage": ref("lbMissionDamage"),
        "lbMissionHeadshot": ref("lbMissionHeadshot"),
        "lbLevelCoin": ref("lbLevelCoin"),
        "lbKillCoin": ref("lbKillCoin"),
        "lbDamageCoin": ref("lbDamageCoin"),
        "lbHeadShotCoin": ref("lbHeadShotCoin"),
        "lbWinOrLose": ref("lbWinOrLose"),
        "lbTotalCoin": ref("lbTotalCoin"),
        "lbCoinVideo": ref("lbCoinVideo"),
        "lbGetMulti": ref("lbGetMulti"),
        "gridBtn": ref("gridBtn"),
        "RateDialog": ref("RateDialog"),
        "particles": [ref(f"firework{i}") for i in range(4)],
        "sprWeapon": ref("sprWeapon"),
        "sprHealthBar": [ref(f"bar{i}") for i in range(4)],
        "lbName": [ref(f"name{i}") for i in range(4)],
        "deadMark": [ref(f"dead{i}") for i in range(4)],
    }
    return obj("IngameUI", (0, 0), [{"type": "UIRoot", "depth": 10}, ui], [
        obj("Panel", (0, 0), [], [pregame(), inplay(), postgame()], id="Panel", active=False),
    ], id="root", comment=(
        "The match screen over the arena: the weapon choice, the fight's bars, captions and centre text, and "
        "the results. A top-level object of its own (it is a widget root). The scene links `game` and, in "
        "`lbPowerUpCount` and `gridPowerUps`, the count labels and the grid of the control panel's power-up "
        "buttons. The coin video shows when a rewarded video is ready, the rating prompt until the player "
        "rated; the weapon trial stays hidden."))


# ------------------------------------------------------------------------------------------------
# MainMenu
# ------------------------------------------------------------------------------------------------

def menu_button(name, pos, method, text, icon, active=True, id=None, children=()):
    wiring = [click("root", method)] if method else []
    return obj(name, pos, [sprite("bt_select", 240, 96, 20, sliced=30), {"type": "UIBoxCollider"}] + wiring + [
                           tween("TweenPosition", [pos[0], pos[1] - 200, 0], [pos[0], pos[1], 0], 0.5,
                                 id=(id or name) + "Rise", real=True)], [
        obj("Icon", (-72, 0), [sprite(icon, 48, 48, 21)]),
        obj("Label", (24, 0), [label(text, 140, 60, 36, 22, bold=True)]),
    ] + list(children), id=id or name, active=active)


def mission_badge():
    # Shown by the daily missions while a finished mission waits to be collected; it keeps pulsing.
    return obj("Badge", (108, 36), [
        sprite("badge", 40, 40, 24),
        dict(tween("TweenScale", [1, 1, 1], [1.25, 1.25, 1], 0.45, id="missionBadgePop", real=True),
             style="PingPong", method="EaseInOut"),
    ], [obj("Mark", (0, 1), [label("!", 30, 34, 28, 25, bold=True)])], id="MissionBadge", active=False)


def mainmenu():
    return obj("MainMenu", (0, 0), [
        {"type": "UIRoot", "depth": 20},
        {"type": "MenuUI", "Panel": ref("Panel"), "outmenu": ref("Buttons")},
    ], [
        obj("Panel", (0, 0), [], [
            # The title and the level caption belong to the menu's own face: they go with its buttons
            # when the shop, the options or the missions open over it.
            obj("Buttons", (0, 0), [], [
                obj("Title", (0, 262), [label("RAGBRAWL", 900, 130, 110, 10, bold=True, color=YELLOW)]),
                obj("Level", (0, 178), [label("关卡 1", 400, 60, 44, 10, bold=True, id="lbLevelOutMenu")]),
                confirm(obj("ButtonPlay", (0, -250), [
                    sprite("bt", 340, 120, 20, sliced=30), {"type": "UIBoxCollider"}, click("root", "PlayGame"),
                    dict(tween("TweenScale", [0, 0, 1], [1, 1, 1], 0.35, id="playButtonPop", real=True),
                         onPlay=[{"target": ref("ButtonPlay"), "method": "OnStateEnter"}]),
                    {"type": "PlaySoundScript", "soundClip": "swing"},
                ], [
                    obj("Icon", (-105, 0), [sprite("icon_play", 56, 56, 21)]),
                    obj("Label", (30, 0), [label("开始", 180, 80, 56, 22, bold=True)]),
                ], id="ButtonPlay")),
                # One column on the right: the bottom-left corner is the cross promotion's.
                menu_button("ButtonShop", (460, -150), "OpenShop", "商店", "coin"),
                menu_button("ButtonOptions", (460, -258), "ShowOptions", "设置", "icon_gear"),
                menu_button("ButtonDailyMission", (460, -42), "ShowDailyMission", "任务", "icon_missions",
                            children=[mission_badge()]),
                # People against each other on one screen ("Versus"): at the top of the column, away
                # from the play button.
                menu_button("ButtonVersus", (460, 66), "PlayVersus", "对战", "icon_attack"),
            ], id="Buttons"),
        ], id="Panel", active=False),
    ], id="root", comment=(
        "The main menu over the showcase fight: title, level caption and the menu's buttons. A top-level "
        "object of its own (it is a widget root). The scene links `game`, `shopItem`, `options`, "
        "`achievements` and `versus` (the versus join screen), gives the match controller lbLevelOutMenu, the buttons' rise tweens "
        "(ButtonOptionsRise, ...) and playButtonPop, and the daily missions the badge's pop, missionBadgePop."))


# ------------------------------------------------------------------------------------------------
# Options
# ------------------------------------------------------------------------------------------------

# The languages' names, in the order of the stored language index.
LANGUAGES = ["中文", "English", "Tiếng Việt"]


# A caption and an on/off switch; the depth is the switch's, the caption and knob one above.
def switch_row(name, y, caption, method, knob_id, depth=51, caption_x=-230, switch_x=150, track=(160, 64), knob=60,
               size=38):
    return obj(name + "Row", (0, y), [], [
        obj("Caption", (caption_x, 0), [label(caption, 200, 60, size, depth + 1, bold=True, align="Left",
                                               pivot="Left")]),
        obj(name, (switch_x, 0), [sprite("switch_track", track[0], track[1], depth), {"type": "UIBoxCollider"},
                                  click("root", method)], [
            obj("Knob", (45, 0), [sprite("switch_knob", knob, knob, depth + 1)], id=knob_id),
        ], id=name),
    ])


def options():
    return obj("Options", (0, 0), [
        {"type": "UIRoot", "depth": 30},
        {"type": "OptionsUI", "Panel": ref("Panel"), "soundTransform": ref("SoundKnob"),
         "musicTransform": ref("MusicKnob"), "lbLanguage": ref("lbLanguage"),
         "allLanguages": LANGUAGES, "tweener": ref("windowPop")},
    ], [
        obj("Panel", (0, 0), [], [
            # Dims the showcase fight behind the options.
            obj("Backdrop", (0, 0), [sprite("white", 2600, 1600, 45, color="#07080CB4"), FILL]),
            obj("Window", (0, -62), [sprite("panel", 620, 430, 50, sliced=24),
                                   tween("TweenScale", [0.6, 0.6, 1], [1, 1, 1], 0.25, id="windowPop",
                                         real=True)], [
                obj("Title", (0, 158), [label("设置", 400, 70, 50, 52, bold=True, color=YELLOW)]),
                switch_row("ButtonSound", 68, "音效", "SoundButton", "SoundKnob"),
                switch_row("ButtonMusic", -30, "音乐", "MusicButton", "MusicKnob"),
                obj("LanguageRow", (0, -132), [], [
                    obj("Caption", (-230, 0), [label("语言", 200, 60, 38, 52, bold=True, align="Left",
                                                     pivot="Left")]),
                    obj("ButtonLanguage", (110, 0), [sprite("bt_select", 240, 80, 51, sliced=30),
                                                     {"type": "UIBoxCollider"}, click("root", "NextLanguageButton")],
                        [obj("Name", (0, 0), [label("中文", 210, 56, 34, 53, bold=True, id="lbLanguage", translate=False)])],
                        id="ButtonLanguage"),
                ]),
                confirm(obj("ButtonCloseOptions", (290, 195), [sprite("icon_close", 84, 84, 55), {"type": "UIBoxCollider"},
                                                               click("root", "ClickHide")], id="ButtonCloseOptions")),
            ]),
        ], id="Panel", active=False),
    ], id="root", comment=(
        "The options panel: sound and music switches and the language, over the blurred menu. A top-level "
        "object of its own (it is a widget root); the menu's `options` links it."))


# ------------------------------------------------------------------------------------------------
# ContinueOffer
# ------------------------------------------------------------------------------------------------

def continue_offer():
    return obj("ContinueOffer", (0, 0), [
        {"type": "UIRoot", "depth": 30},
        {"type": "WatchVideoContinue", "panel": ref("Panel"), "nothanksbutton": ref("ButtonNoThanks"),
         "sprBar": ref("sprBar"), "lbTimeCount": ref("lbTimeCount"), "payButton": ref("ButtonPayToContinue")},
    ], [
        obj("Panel", (0, 0), [tween("TweenScale", [0.6, 0.6, 1], [1, 1, 1], 0.25, id="offerPop")], [
            obj("Backdrop", (0, 0), [sprite("white", 2600, 1600, 1, color="#07080CA0"), FILL]),
            obj("Window", (0, 0), [sprite("panel", 660, 440, 2, sliced=24)], [
                obj("Title", (0, 165), [label("继续战斗？", 560, 70, 50, 4, bold=True, color=YELLOW)]),
                obj("Count", (0, 88), [label("9", 160, 90, 80, 4, bold=True, id="lbTimeCount")]),
                obj("BarBack", (0, 28), [sprite("white", 368, 24, 3, color="#00000080")]),
                obj("Bar", (-180, 28), [sprite("white", 360, 16, 4, color=YELLOW, pivot="Left", id="sprBar")]),
                obj("ButtonWatchToContinue", (-152, -62), [video_face(280, 100, 4),
                                                          {"type": "UIBoxCollider"}, click("root", "WatchAdsToRevive")], [
                    play_icon(280, 100, 4),
                    obj("Label", (30, 0), [label("看视频复活", 190, 60, 32, 6, bold=True)]),
                ], id="ButtonWatchToContinue"),
                obj("ButtonPayToContinue", (152, -62), [sprite("bt", 280, 100, 4, sliced=30),
                                                       {"type": "UIBoxCollider"}, click("root", "PayGoldToRevive")], [
                    obj("Coin", (-62, 0), [sprite("coin", 52, 52, 5)]),
                    obj("Label", (30, 0), [label("1000", 150, 60, 38, 6, bold=True, color=YELLOW)]),
                ], id="ButtonPayToContinue"),
                button("ButtonNoThanks", (0, -165), "bt_select", 220, 70, 4, "root", "NoThanks", "不用了", size=30,
                       text_color=GREY, active=False, id="ButtonNoThanks"),
            ]),
        ], id="Panel", active=False),
    ], id="root", comment=(
        "The continue offer after the player's fall: a ten-second count-down, a rewarded video or 1000 coins to "
        "revive, and a decline button in the last five seconds. A top-level object of its own (a widget root) "
        "over the match screen; the match controller's `watchToContinue` links it."))


# ------------------------------------------------------------------------------------------------
# PausePanel
# ------------------------------------------------------------------------------------------------

# The pause button: small, in the top right corner the fight's bars leave free (CORNER_BUTTON wide),
# kept there on every screen shape by its anchor; its hit area is wider than its picture, so a thumb
# finds it, and still ends short of the fighters' names.
PAUSE_BUTTON_SIZE = 38
PAUSE_BUTTON_HIT = 60
PAUSE_BUTTON_AT = (-CORNER_BUTTON // 2, -34)


def pause_switch(name, y, caption, method, knob_id):
    return switch_row(name, y, caption, method, knob_id, depth=11, caption_x=-200, switch_x=130, track=(150, 60),
                      knob=56, size=36)


def pause_panel():
    return obj("PausePanel", (0, 0), [
        {"type": "UIRoot", "depth": 25},
        {"type": "PausePanel", "Panel": ref("Panel"), "options": ref("pauseOptions"),
         "pauseButton": ref("ButtonPause")},
        # The switches and the language, as the options panel keeps them; its own Panel stays unset.
        {"type": "OptionsUI", "id": "pauseOptions", "soundTransform": ref("PauseSoundKnob"),
         "musicTransform": ref("PauseMusicKnob"), "lbLanguage": ref("lbPauseLanguage"),
         "allLanguages": LANGUAGES},
    ], [
        obj("ButtonPause", (0, 0), [
            anchor("TopRight", *PAUSE_BUTTON_AT),
            sprite("icon_pause", PAUSE_BUTTON_SIZE, PAUSE_BUTTON_SIZE, 2),
            {"type": "UIBoxCollider", "autoSize": False, "size": [PAUSE_BUTTON_HIT, PAUSE_BUTTON_HIT]},
            click("root", "Pause"),
        ], id="ButtonPause", active=False),
        obj("Panel", (0, 0), [], [
            # The frozen fight stays in view behind it, dimmed.
            obj("Backdrop", (0, 0), [sprite("white", 2600, 1600, 1, color="#07080CA0"), {"type": "UIBoxCollider"}]),
            obj("Window", (0, 0), [sprite("panel", 600, 520, 10, sliced=24)], [
                obj("Title", (0, 206), [label("暂停", 400, 70, 52, 12, bold=True, color=YELLOW)]),
                pause_switch("ButtonPauseSound", 112, "音效", "SoundButton", "PauseSoundKnob"),
                pause_switch("ButtonPauseMusic", 24, "音乐", "MusicButton", "PauseMusicKnob"),
                obj("LanguageRow", (0, -64), [], [
                    obj("Caption", (-200, 0), [label("语言", 200, 60, 36, 12, bold=True, align="Left",
                                                     pivot="Left")]),
                    obj("ButtonPauseLanguage", (95, 0), [sprite("bt_select", 220, 76, 11, sliced=30),
                                                         {"type": "UIBoxCollider"},
                                                         click("root", "NextLanguageButton")],
                        [obj("Name", (0, 0), [label("中文", 190, 54, 32, 13, bold=True, id="lbPauseLanguage", translate=False)])],
                        id="ButtonPauseLanguage"),
                ]),
                button("ButtonPauseMenu", (-140, -160), "bt_select", 220, 90, 11, "root", "ToMenu", "菜单", size=36,
                       icon=("icon_back", -66, 40, 18), id="ButtonPauseMenu",
                       children=[obj("Note", (0, -64), [label("本局算输", 220, 30, 22, 13, color=GREY)])]),
                # The label starts right of the icon: "Resume" and "Tiếp tục" fill the rest of the face.
                confirm(button("ButtonResume", (140, -160), "bt", 220, 90, 11, "root", "Resume", "继续", size=36,
                               icon=("icon_play", -72, 36, 24), id="ButtonResume")),
            ]),
        ], id="Panel", active=False),
    ], id="root", comment=(
        "The pause of a match: the small button at the HUD's top right corner (shown while a pause is possible) "
        "and the panel over the frozen fight, with the sound and music switches, the language, the way back to "
        "the menu (the match counts as lost) and the way on. Escape, P or a pad's Start pause and go on; the "
        "window losing the focus pauses. A top-level object of its own (a widget root); the scene links `game`."))


write("IngameUI", ingame())
write("MainMenu", mainmenu())
write("Options", options())
write("ContinueOffer", continue_offer())
write("PausePanel", pause_panel())
