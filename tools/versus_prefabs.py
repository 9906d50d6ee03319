#!/usr/bin/env python3
"""Writes the versus screens (assets/prefabs/Versus.json) for the 1280 x 720 reference layout: the join
screen, the round's captions, the scoreboard with the match winner's buttons, the two touch-screen
halves' own walking, jump and attack buttons, and one player controller per fighter slot for the
keyboard halves and pads.

Its texts are the source texts of assets/text/ (zh.json, en.json, vi.json): a text added or changed here
is added to all three tables, and the font cut again (tools/font_subset.py)."""
import os

from prefab_kit import GREY, YELLOW, click, label, obj, ref, sprite
from prefab_kit import output_folder
from prefab_kit import write as write_prefab

# Run from anywhere: the prefabs land in the repository's assets (or under --out DIR).
OUT = output_folder("assets", "prefabs")

SEATS = 4
SEAT_X = (-450, -150, 150, 450)
HUD_X = (-480, -240, 240, 480)
SCORE_Y = (90, 30, -30, -90)
# The touch halves: the same four buttons on each, the right half's 640 units further right.
HALF_SHIFT = 640
TOUCH_BUTTONS = (  # name, x in the left half, y, picture, size, icon, icon size, press, release
    ("Left", -570, -260, "button_walk_left", 120, None, 0, "LeftPress", "LeftRelease"),
    ("Right", -430, -260, "button_walk_right", 120, None, 0, "RightPress", "RightRelease"),
    ("Jump", -210, -275, "button_round", 110, "icon_jump", 56, "Jump", None),
    ("Attack", -80, -230, "button_round", 140, "icon_attack", 76, "OnHoldButtonAttack", "OnReleaseButtonAttack"),
)
KEY_HELP = (
    "键盘左：A D 移动   W/G 跳   F 攻击   R 丢武器",
    "键盘右：← → 移动   ↑/L 跳   K 攻击   O 丢武器",
    "手柄：摇杆/方向键 移动   A 跳   X 攻击   B 丢武器",
)


def button(name, pos, w, h, depth, method, text=None, size=32, spr="bt_select", lid=None, color=None):
    kids = []
    if text is not None:
        kids.append(obj("Label", (0, 0), [label(text, w - 24, h - 16, size, depth + 2, bold=True, id=lid, color=color)]))
    return obj(name, pos, [sprite(spr, w, h, depth, sliced=30), {"type": "UIBoxCollider"}, click("root", method)], kids,
               id=name)


def seat_card(i):
    return obj(f"Seat{i}", (SEAT_X[i], 95), [sprite("bt_select", 270, 150, 12, sliced=30, id=f"seatCard{i}")], [
        obj("Name", (0, 30), [label(f"玩家 {i + 1}", 240, 50, 36, 14, bold=True, id=f"seatName{i}")]),
        obj("Device", (0, -30), [label("按键加入", 240, 44, 28, 14, color=GREY, id=f"seatDevice{i}")]),
    ])


def join_screen():
    return obj("Join", (0, 0), [], [
        obj("Backdrop", (0, 0), [sprite("white", 2600, 1600, 1, color="#07080CC8")]),
        obj("Title", (0, 292), [label("对战", 600, 100, 76, 10, bold=True, color=YELLOW)]),
        obj("Hint", (0, 222), [label("每人按自己的按键加入", 1000, 44, 30, 10)]),
        obj("Seats", (0, 0), [], [seat_card(i) for i in range(SEATS)]),
        obj("Keys", (0, -80), [sprite("panel", 1180, 150, 10, sliced=24)], [
            obj(f"Line{i}", (0, 44 - 44 * i), [label(t, 1140, 40, 27, 12)])
            for i, t in enumerate(KEY_HELP)]),
        button("ButtonJoinTouchLeft", (-500, -205), 240, 80, 12, "JoinTouchLeft", "触屏左 点击加入", 24, lid="touchJoin0"),
        button("ButtonVersusFill", (-215, -205), 250, 80, 12, "ToggleFill", "空位：电脑", 28, lid="lbFill"),
        button("ButtonFewerWins", (-20, -205), 70, 80, 12, "FewerWins", "－", 36),
        obj("Wins", (95, -205), [label("胜场：5", 150, 60, 30, 12, bold=True, color=YELLOW, id="lbWins")]),
        button("ButtonMoreWins", (210, -205), 70, 80, 12, "MoreWins", "＋", 36),
        button("ButtonJoinTouchRight", (500, -205), 240, 80, 12, "JoinTouchRight", "触屏右 点击加入", 24, lid="touchJoin1"),
        button("ButtonVersusBack", (-470, -300), 200, 80, 12, "BackToMenu", "返回", 32),
        button("ButtonVersusClear", (-240, -300), 200, 80, 12, "ClearSeats", "清空", 32),
        button("ButtonVersusStart", (350, -300), 320, 100, 12, "StartMatch", "开始", 44, spr="bt"),
    ], id="Join", active=False)


def hud_seat(i):
    return obj(f"Seat{i}", (HUD_X[i], 318), [], [
        obj("Name", (-20, 0), [label(f"玩家 {i + 1}", 150, 40, 28, 22, bold=True, id=f"hudName{i}")]),
        obj("Star", (72, 0), [sprite("icon_star", 30, 30, 22)]),
        obj("Wins", (104, 0), [label("0", 40, 40, 30, 22, bold=True, color=YELLOW, id=f"hudWins{i}")]),
    ], id=f"hudSeat{i}")


def hud():
    return obj("Hud", (0, 0), [], [
        obj("Round", (0, 318), [label("第 1 回合", 220, 40, 28, 22, bold=True, color=GREY, id="lbRound")]),
    ] + [hud_seat(i) for i in range(SEATS)] + [
        obj("CentreText", (0, 110), [dict(label("", 1100, 170, 104, 40, bold=True, id="lbCentre"), effectDistance=5)]),
    ], id="Hud", active=False)


def score_row(i):
    return obj(f"Row{i}", (0, SCORE_Y[i]), [], [
        obj("Colour", (-310, 0), [sprite("white", 36, 36, 32, id=f"scoreColor{i}")]),
        obj("Name", (-280, 0), [label(f"玩家 {i + 1}", 480, 50, 32, 32, align="Left", pivot="Left", id=f"scoreName{i}")]),
        obj("Wins", (310, 0), [label("0", 120, 50, 40, 32, bold=True, color=YELLOW, align="Right", pivot="Right",
                                      id=f"scoreWins{i}")]),
    ], id=f"scoreRow{i}")


def scoreboard():
    return obj("Scoreboard", (0, 0), [], [
        obj("Backdrop", (0, 0), [sprite("white", 2600, 1600, 28, color="#07080C90")]),
        obj("Window", (0, 10), [sprite("panel", 780, 470, 30, sliced=24)], [
            obj("Title", (0, 180), [label("比分", 740, 80, 54, 32, bold=True, color=YELLOW, id="lbScoreTitle")]),
        ] + [score_row(i) for i in range(SEATS)] + [
            obj("Note", (0, -168), [label("", 740, 44, 26, 32, color=GREY, id="lbScoreNote")]),
        ]),
        obj("WinnerButtons", (0, -290), [], [
            button("ButtonVersusAgain", (-170, 0), 300, 100, 40, "PlayAgain", "再来一局", 38, spr="bt"),
            button("ButtonVersusMenu", (170, 0), 300, 100, 40, "ToMenu", "菜单", 38),
        ], id="WinnerButtons", active=False),
    ], id="Scoreboard", active=False)


def touch_half(h):
    kids = []
    for name, x, y, spr, size, icon, icon_size, press, release in TOUCH_BUTTONS:
        events = {"type": "UIButton", "onPress": [{"target": ref(f"touch{h}"), "method": press}],
                  "pressedTint": [1, 1, 1, 1]}
        if release:
            events["onRelease"] = [{"target": ref(f"touch{h}"), "method": release}]
        icon_kids = [obj("Icon", (0, 0), [sprite(icon, icon_size, icon_size, 11)])] if icon else []
        bid = f"ButtonTouch{h}{name}"
        kids.append(obj(bid, (x + HALF_SHIFT * h, y), [sprite(spr, size, size, 10, color="#FFFFFFD8"),
                                                      {"type": "UIBoxCollider"}, events], icon_kids, id=bid))
    return obj(f"Touch{h}", (0, 0), [
        {"type": "Controller", "id": f"touch{h}", "panel": ref(f"touchButtons{h}"),
         "LeftButton": ref(f"ButtonTouch{h}Left"), "RightButton": ref(f"ButtonTouch{h}Right"),
         "attackButton": ref(f"ButtonTouch{h}Attack")},
    ], [obj("Buttons", (0, 0), [], kids, id=f"touchButtons{h}", active=False)])


def versus():
    lobby = {
        "type": "VersusLobby", "Panel": ref("Join"), "match": ref("root"),
        "sprSeats": [ref(f"seatCard{i}") for i in range(SEATS)],
        "lbSeatNames": [ref(f"seatName{i}") for i in range(SEATS)],
        "lbSeatDevices": [ref(f"seatDevice{i}") for i in range(SEATS)],
        "lbTouchJoin": [ref("touchJoin0"), ref("touchJoin1")],
        "lbFill": ref("lbFill"), "lbWins": ref("lbWins"), "btnStart": ref("ButtonVersusStart"),
    }
    match = {
        "type": "VersusMatch", "lobby": ref("root"),
        "seatControllers": [ref(f"seat{i}") for i in range(SEATS)],
        "touchControllers": [ref("touch0"), ref("touch1")],
        "hudPanel": ref("Hud"), "hudSeats": [ref(f"hudSeat{i}") for i in range(SEATS)],
        "lbHudNames": [ref(f"hudName{i}") for i in range(SEATS)],
        "lbHudWins": [ref(f"hudWins{i}") for i in range(SEATS)],
        "lbRound": ref("lbRound"), "lbCentre": ref("lbCentre"),
        "scorePanel": ref("Scoreboard"), "lbScoreTitle": ref("lbScoreTitle"), "lbScoreNote": ref("lbScoreNote"),
        "scoreRows": [ref(f"scoreRow{i}") for i in range(SEATS)],
        "lbScoreNames": [ref(f"scoreName{i}") for i in range(SEATS)],
        "lbScoreWins": [ref(f"scoreWins{i}") for i in range(SEATS)],
        "sprScoreColors": [ref(f"scoreColor{i}") for i in range(SEATS)],
        "winnerButtons": ref("WinnerButtons"),
        "fighterHealth": 100, "computerLevel": 3, "roundSeconds": 90, "roundEndPause": 1.5, "scoreSeconds": 3,
    }
    return obj("Versus", (0, 0), [{"type": "UIRoot", "depth": 25}, lobby, match], [
        join_screen(), hud(), scoreboard(), touch_half(0), touch_half(1),
        obj("Seats", (0, 0), [], [obj(f"Seat{i}", (0, 0), [{"type": "Controller", "id": f"seat{i}"}]) for i in range(SEATS)]),
    ], id="root", comment=(
        "Versus on one screen: the join screen (pads, keyboard halves, touch halves), the round's captions, the "
        "scoreboard and the winner's buttons, the touch halves' own buttons and a player controller per fighter "
        "slot. A widget root of its own; the scene puts it under the match controller's object (whose pieces it "
        "plays with), links `game` on both components and the main menu's `versus` to it. Fighter health, the computer opponents' level and the round's times are "
        "the match's tuning."))


write_prefab(OUT, "Versus", versus(), "versus_prefabs.py")
