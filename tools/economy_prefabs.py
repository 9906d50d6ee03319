#!/usr/bin/env python3
"""Writes the economy's and the daily features' panels for the 1280 x 720 reference layout:
assets/prefabs/Shop.json, CoinCounter.json, Backpack.json, DailyReward.json and DailyMissions.json.

The backpack gets one button per catalogue weapon, read from Catalogue.json and the weapon prefabs,
so run this again after the catalogue changes. Button objects are named for what they do
("ButtonBuy", "ButtonCollect", ...): input scripts and the autopilot press them by name."""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "assets")
from prefab_kit import FILL, GREEN, GREY, ORANGE, YELLOW, click, confirm, label, obj, play_icon, ref, sprite, video_face
from prefab_kit import tween as kit_tween
from prefab_kit import output_folder
from prefab_kit import write as write_prefab

# Run from anywhere: the prefabs land in the repository's assets (or under --out DIR).
OUT = output_folder("assets", "prefabs")

DIM = "#07080CE0"        # the backdrop that dims what a panel covers
BAR_BACK = "#00000090"


def tween(kind, fr, to, dur, method="EaseOut", id=None, real=True, style=None, finished=None):
    # The panels open over a paused or slowed game: their tweens run in real time.
    return kit_tween(kind, fr, to, dur, method, id, real, style, finished)


def backdrop(depth):
    # Dims what the panel covers and takes the touches meant for it.
    return obj("Backdrop", (0, 0), [sprite("white", 2600, 1600, depth, color=DIM), {"type": "UIBoxCollider"}, FILL])


def write(name, data):
    write_prefab(OUT, name, data, "economy_prefabs.py")


def catalogue_weapons():
    """(id, picture) of every catalogue weapon, in catalogue order."""
    with open(os.path.join(ASSETS, "prefabs", "Catalogue.json"), encoding="utf-8") as f:
        storage = next(c for c in json.load(f)["components"] if c["type"] == "Storage")
    out = []
    for w in storage["weapons"]:
        with open(os.path.join(ASSETS, "prefabs", w["prefab"] + ".json"), encoding="utf-8") as f:
            rec = next(c for c in json.load(f)["components"] if c["type"] == "Weapon")
        out.append((rec["id"], rec["sprName"]))
    return out


def svg_size(name):
    import re
    with open(os.path.join(ASSETS, "sprites", name + ".svg"), encoding="utf-8") as f:
        head = f.read(400)
    m = re.search(r'width="(\d+)" height="(\d+)"', head)
    return int(m.group(1)), int(m.group(2))


# ------------------------------------------------------------------------------------------------
# Shop
# ------------------------------------------------------------------------------------------------

D = 40  # the shop's widget depths start here, above its backdrop

LIST_X, LIST_W = -312, 600        # the list column's centre and width
DETAIL_X, DETAIL_W = 318, 594     # the detail column's
TOP = 300                         # the tab row
CELL_W, CELL_H, PER_LINE = 200, 196, 3


def tab(name, x, method, text, icon, id):
    return obj(name, (x, TOP), [sprite("bt_select", 200, 80, D + 2, sliced=30, id=id), {"type": "UIBoxCollider"},
                                click("root", method)], [
        obj("Icon", (-58, 0), [sprite(icon, 40, 40, D + 3)]),
        # From the icon's right edge to the button's: room for "Power-ups" and "Trang phục".
        obj("Label", (29, 0), [label(text, 130, 56, 32, D + 4, bold=True)]),
    ], id=name)


def shop_entry_template():
    return obj("ItemTemplate", (0, 0), [
        sprite("khung_nho", 194, 188, D + 6, sliced=24, id="entryFrame"),
        {"type": "UIBoxCollider"},
        {"type": "ShopItemEntry", "id": "entry", "shopItemUI": ref("root"), "sprIcon": ref("ItemTemplate/Icon"),
         "sprNen": ref("ItemTemplate"), "lbName": ref("ItemTemplate/Name")},
        click("ItemTemplate", "ClickItem"),
    ], [
        obj("Icon", (0, 20), [sprite("outfit_0", 100, 100, D + 7)]),
        obj("Name", (0, -68), [label("", 180, 36, 26, D + 8, bold=True)]),
    ], id="ItemTemplate", active=False)


def stat_bar(name, y, caption, base_id, up_id, up_color, base_color=None, base_depth=D + 12, up_depth=D + 13):
    # Two fills over one back: the base figure and the figure at the stored level.
    return obj(name, (0, y), [], [
        obj("Caption", (-260, 0), [label(caption, 130, 40, 28, D + 11, align="Left", pivot="Left")]),
        obj("Back", (100, 0), [sprite("bar_bg", 340, 30, D + 11, sliced=12)]),
        obj("Base", (-66, 0), [sprite("bar_fill", 332, 22, base_depth, color=base_color or "#FFFFFF90", pivot="Left",
                                      filled=True, id=base_id)]),
        obj("Level", (-66, 0), [sprite("bar_fill", 332, 22, up_depth, color=up_color, pivot="Left", filled=True,
                                       id=up_id)]),
    ])


def weapon_detail():
    return obj("GroupWeapon", (0, 0), [], [
        obj("Picture", (0, 105), [sprite("weapon_pistol", 120, 70, D + 11, id="weaponspricon")]),
        obj("LevelRow", (0, 160), [], [
            obj("Caption", (150, 0), [label("等级", 80, 36, 26, D + 11, color=GREY, align="Right", pivot="Right")]),
            obj("Value", (160, 0), [label("1", 120, 36, 28, D + 11, bold=True, color=YELLOW, align="Left",
                                          pivot="Left", id="lbLevel")]),
        ]),
        stat_bar("Damage", 20, "伤害", "sprDamage", "sprDamageUpgr", GREEN),
        stat_bar("RateOfFire", -28, "射速", "sprROF", "sprROFUpg", GREEN),
        # The recoil pair swaps its order and colours with the level (the shop does it).
        stat_bar("Recoil", -76, "后坐力", "sprRecoil", "sprRecoilUpg", ORANGE, base_color=ORANGE,
                 base_depth=D + 13, up_depth=D + 12),
        obj("Ammo", (0, -124), [], [
            obj("Caption", (-260, 0), [label("弹药", 130, 40, 28, D + 11, align="Left", pivot="Left")]),
            obj("Value", (-70, 0), [label("", 330, 40, 30, D + 11, bold=True, align="Left", pivot="Left",
                                          id="lbAmmoCount")]),
        ]),
    ], id="GroupWeapon")


def power_up_detail():
    return obj("GroupPowerUp", (0, 0), [], [
        obj("Picture", (0, 95), [sprite("powerup_heal", 128, 128, D + 11, id="boosterspricon")]),
        obj("Stock", (150, 60), [label("x3", 140, 60, 44, D + 12, bold=True, color=YELLOW, id="lbAmount")]),
        obj("Description", (0, -60), [label("", 520, 100, 30, D + 11, lines=2, id="lbDesc")]),
    ], id="GroupPowerUp", active=False)


def outfit_detail():
    return obj("GroupOutfit", (0, 0), [], [
        obj("Picture", (0, 95), [sprite("outfit_0", 128, 128, D + 11, id="outfitspricon")]),
        obj("Health", (0, -40), [], [
            obj("Caption", (-260, 0), [label("生命", 130, 40, 28, D + 11, align="Left", pivot="Left")]),
            obj("Back", (100, 0), [sprite("bar_bg", 340, 30, D + 11, sliced=12)]),
            obj("Fill", (-66, 0), [sprite("bar_fill", 332, 22, D + 12, color=GREEN, pivot="Left", filled=True,
                                          id="sprHealth")]),
        ]),
        obj("Speed", (0, -90), [], [
            obj("Caption", (-260, 0), [label("速度", 130, 40, 28, D + 11, align="Left", pivot="Left")]),
            obj("Back", (100, 0), [sprite("bar_bg", 340, 30, D + 11, sliced=12)]),
            obj("Fill", (-66, 0), [sprite("bar_fill", 332, 22, D + 12, color="#6AB8FF", pivot="Left", filled=True,
                                          id="sprSpeed")]),
        ]),
    ], id="GroupOutfit", active=False)


def shop_buttons():
    buy = obj("ButtonBuy", (0, 0), [sprite("bt", 280, 92, D + 14, sliced=30), {"type": "UIBoxCollider"},
                                    click("root", "BuyWithCoin")], [
        obj("Caption", (-70, 0), [label("购买", 100, 56, 34, D + 16, bold=True)]),
        obj("Coin", (6, 0), [sprite("coin", 40, 40, D + 15)]),
        obj("Price", (30, 0), [label("0", 110, 56, 34, D + 16, bold=True, color=YELLOW, align="Left",
                                     pivot="Left", id="lbCoin")]),
    ], id="ButtonBuy")
    upgrade = obj("ButtonUpgrade", (0, 0), [sprite("bt", 300, 92, D + 14, sliced=30), {"type": "UIBoxCollider"},
                                            click("root", "UpgradeWeapon")], [
        obj("CoinFace", (0, 0), [], [
            obj("Caption", (-84, 0), [label("升级", 112, 56, 34, D + 16, bold=True)]),  # room for "Nâng cấp"
            obj("Coin", (-4, 0), [sprite("coin", 40, 40, D + 15)]),
            obj("Price", (20, 0), [label("0", 120, 56, 34, D + 16, bold=True, color=YELLOW, align="Left",
                                         pivot="Left", id="lbUpgradePrice")]),
        ]),
        obj("VideoFace", (0, 0), [], [
            obj("Icon", (-96, 0), [sprite("icon_video", 52, 52, D + 15)]),
            obj("Caption", (24, 0), [label("看视频升级", 190, 56, 32, D + 16, bold=True)]),
        ], active=False),
    ], id="ButtonUpgrade")
    equip = obj("ButtonEquip", (0, 0), [sprite("bt_select", 280, 92, D + 14, sliced=30), {"type": "UIBoxCollider"},
                                        click("root", "EquipOutfit")], [
        obj("Caption", (0, 0), [label("Equip", 240, 56, 36, D + 16, bold=True, id="lbEquip")]),
    ], id="ButtonEquip", active=False)
    return [
        obj("NotUnlocked", (0, 0), [], [
            obj("BuyGrid", (0, -258), [{"type": "UIGrid", "id": "gridBuy", "arrangement": "Horizontal",
                                        "cellWidth": 300, "cellHeight": 100}], [buy]),
        ], id="NotUnlocked"),
        obj("Unlocked", (0, -258), [], [upgrade, equip], id="Unlocked", active=False),
        # Why a purchase did not happen: shown by the shop for a moment, over the buttons.
        obj("Refused", (0, -180), [label("", 400, 62, 25, D + 18, bold=True, color=ORANGE, id="lbRefused", lines=2)], [
            obj("Back", (0, 0), [sprite("panel", 430, 66, D + 17, sliced=12)]),
        ], id="Refused", active=False),
    ]


def shop():
    detail = obj("Detail", (DETAIL_X, 0), [
        dict(tween("TweenPosition", [DETAIL_X + 120, 0, 0], [DETAIL_X, 0, 0], 0.3, id="detailIn")),
    ], [
        obj("Plate", (0, -46), [sprite("panel", DETAIL_W, 572, D + 10, sliced=24)]),
        obj("Name", (0, 205), [label("", 420, 56, 40, D + 12, bold=True, color=YELLOW, id="lbName")]),
        weapon_detail(),
        power_up_detail(),
        outfit_detail(),
    ] + shop_buttons(), id="Detail")
    listing = obj("List", (LIST_X, 0), [tween("TweenPosition", [LIST_X - 120, 0, 0], [LIST_X, 0, 0], 0.3,
                                              id="listIn")], [
        obj("Plate", (0, -14), [sprite("panel", LIST_W, 508, D + 1, sliced=24)]),
        obj("ScrollView", (0, -14), [
            {"type": "UIPanel", "clipping": True, "clipSize": [LIST_W - 8, 496], "depth": 1},
            {"type": "UIScrollView", "id": "scrollView", "movement": "Vertical"},
            {"type": "UIBoxCollider", "autoSize": False, "size": [LIST_W - 8, 496]},
        ], [
            # The first cell at the clip's top left; the rest follow by lines of three.
            obj("Grid", (-CELL_W * (PER_LINE - 1) / 2, 248 - CELL_H / 2 - 6),
                [{"type": "UIGrid", "id": "grid", "arrangement": "Horizontal", "cellWidth": CELL_W,
                  "cellHeight": CELL_H, "maxPerLine": PER_LINE}]),
        ], id="ScrollView"),
        obj("ButtonVideoCoins", (0, -318), [video_face(330, 80, D + 2),
                                            {"type": "UIBoxCollider"},
                                            dict(click("root", "WatchVideoGet250Coins"), id="btnVideoCoins")], [
            play_icon(330, 80, D + 2),
            obj("Caption", (42, 0), [label("看视频 +250 金币", 226, 50, 28, D + 3, bold=True)]),
        ], id="ButtonVideoCoins"),
    ], id="List")
    ui = {
        "type": "ShopItemUI", "Panel": ref("Panel"), "grid": ref("grid"), "scrollView": ref("scrollView"),
        "shopItemTemplate": ref("entry"), "sprButtonOutfit": ref("tabOutfit"), "sprButtonWeapons": ref("tabWeapons"),
        "sprButtonPowerUps": ref("tabPowerUps"), "lbName": ref("lbName"), "lbCoin": ref("lbCoin"),
        "gridBuy": ref("gridBuy"), "groupWeapon": ref("GroupWeapon"), "groupPowerUp": ref("GroupPowerUp"),
        "groupOutfit": ref("GroupOutfit"), "buttonCoin": ref("ButtonBuy"), "btnUpgrade": ref("ButtonUpgrade"),
        "btnUse": ref("ButtonEquip"), "groupNotUnlocked": ref("NotUnlocked"), "groupUnlocked": ref("Unlocked"),
        "tweeners": [ref("listIn"), ref("detailIn")], "weaponspricon": ref("weaponspricon"),
        "sprDamage": ref("sprDamage"), "sprDamageUpgr": ref("sprDamageUpgr"), "sprROF": ref("sprROF"),
        "sprROFUpg": ref("sprROFUpg"), "sprRecoil": ref("sprRecoil"), "sprRecoilUpg": ref("sprRecoilUpg"),
        "lbAmmoCount": ref("lbAmmoCount"), "lbUpgradePrice": ref("lbUpgradePrice"), "lbLevel": ref("lbLevel"),
        "boosterspricon": ref("boosterspricon"), "lbAmount": ref("lbAmount"), "lbDesc": ref("lbDesc"),
        "outfitspricon": ref("outfitspricon"), "sprHealth": ref("sprHealth"), "sprSpeed": ref("sprSpeed"),
        "lbEquip": ref("lbEquip"), "btnVideoCoins": ref("btnVideoCoins"), "lbRefused": ref("lbRefused"),
    }
    return obj("Shop", (0, 0), [{"type": "UIRoot", "depth": 30}, ui], [
        obj("Panel", (0, 0), [], [
            backdrop(D - 10),
            obj("ButtonBackShop", (-588, TOP), [sprite("icon_back", 76, 76, D + 2), {"type": "UIBoxCollider"},
                                                click("root", "HideShop")], id="ButtonBackShop"),
            tab("ButtonShopWeapons", -410, "ShowWeapons", "武器", "icon_tab_weapons", "tabWeapons"),
            tab("ButtonShopOutfits", -180, "ShowOutfit", "服装", "icon_tab_outfits", "tabOutfit"),
            tab("ButtonShopPowerUps", 50, "ShowPowerUps", "道具", "icon_tab_powerups", "tabPowerUps"),
            listing,
            detail,
            shop_entry_template(),
        ], id="Panel", active=False),
    ], id="root", comment=(
        "The shop over the blurred menu: tabs for weapons, outfits and power-ups, the scrolling list of the "
        "tab, the detail area with its buy, upgrade and wear buttons, and 250 coins for a video. A top-level "
        "object of its own (it is a widget root); the menu's `shopItem` links it. The coin counter "
        "(CoinCounter) shows over it at the top right."))


# ------------------------------------------------------------------------------------------------
# CoinCounter
# ------------------------------------------------------------------------------------------------

def coin_counter():
    # At the screen's top-right corner on any shape (at 1280 x 720 the plate's right end is 20 from the
    # edge); it slides in from above the edge.
    return obj("CoinCounter", (0, 0), [
        {"type": "UIRoot", "depth": 60},
        {"type": "ShopCoinUI", "lbCoin": ref("lbCoin"), "lbLife": ref("lbLife"), "coinTopRight": ref("CoinTopRight")},
    ], [obj("Corner", (0, 0), [{"type": "UIAnchor", "side": "TopRight", "offset": [-158, -32]}], [
        obj("CoinTopRight", (0, 0), [tween("TweenPosition", [0, 120, 0], [0, 0, 0], 0.4, id="coinIn")], [
            obj("Plate", (0, 0), [sprite("panel", 300, 62, 1, sliced=20)]),
            obj("Heart", (-122, 0), [sprite("heart", 40, 40, 2)]),
            obj("Lives", (-96, 0), [label("5", 50, 44, 30, 3, bold=True, align="Left", pivot="Left", id="lbLife")]),
            obj("Coin", (-30, 0), [sprite("coin", 42, 42, 2)]),
            obj("Coins", (-4, 0), [label("0", 150, 44, 32, 3, bold=True, color=YELLOW, align="Left", pivot="Left",
                                         id="lbCoin")]),
        ], id="CoinTopRight"),
    ])], id="root", comment=(
        "The coin and life counter at the top right of the menu, its panels and the results; hidden while a "
        "match is fought. A top-level object of its own (it is a widget root); the match controller's "
        "`shopcoin` links it and its `CoinTween` is coinIn."))


# ------------------------------------------------------------------------------------------------
# Backpack
# ------------------------------------------------------------------------------------------------

def backpack():
    weapons = catalogue_weapons()
    item_w, item_h, per_line = 100, 78, 8
    # From the screen's bottom-left corner: the button beside the walking buttons, in the band under the
    # floor's top. The weapons open in a row beside it in the same band, over the power-ups (a ninth
    # weapon starts a row above), so an open backpack hides no fighter; only its guide's text stands
    # over the arena.
    x0, y0 = 280, 52
    items = []
    for wid, spr in weapons:
        w, h = svg_size(spr)
        k = min(80 / w, 48 / h)  # the picture fits inside its frame
        items.append(obj(f"ButtonPack{wid}", (0, 0), [
            sprite("khung_nho", 94, 70, 32, sliced=18), {"type": "UIBoxCollider"},
            {"type": "BackPackItemEntry", "id": wid, "backpack": ref("root")},
            click(f"ButtonPack{wid}", "ClickThisItem"),
        ], [obj("Icon", (0, 0), [sprite(spr, round(w * k), round(h * k), 33)])], id=f"ButtonPack{wid}"))
    return obj("Backpack", (0, 0), [
        {"type": "BackpackUI", "backpackTweener": ref("backpackFade"), "backpackGrid": ref("backpackGrid"),
         "backPackGroup": ref("Group"), "lbGuide": ref("lbGuide"),
         "listItems": [ref(f"ButtonPack{wid}") for wid, _ in weapons]},
    ], [
        obj("Group", (0, 0), [{"type": "UIAnchor", "side": "BottomLeft"}], [
            obj("ButtonBackpack", (x0, y0), [sprite("button_round", 96, 96, 30), {"type": "UIBoxCollider"},
                                             click("root", "ClickBackPack")], [
                obj("Icon", (0, 2), [sprite("icon_backpack", 60, 60, 31)]),
            ], id="ButtonBackpack"),
            obj("Guide", (x0 + 58, y0 + 74), [
                label("选一把武器拿在手中", 560, 44, 28, 34, bold=True, color=YELLOW, align="Left", pivot="Left",
                      id="lbGuide"),
            ]),
            obj("Items", (x0 + 58 + item_w / 2, y0), [
                {"type": "UIPanel", "alpha": 0, "depth": 2},
                tween("TweenAlpha", 0, 1, 0.2, method="Linear", id="backpackFade",
                      finished=("root", "OnFadeFinished")),
                {"type": "UIGrid", "id": "backpackGrid", "arrangement": "Horizontal", "cellWidth": item_w,
                 "cellHeight": -item_h, "maxPerLine": per_line},
            ], items),
        ], id="Group", active=False),
    ], id="root", comment=(
        "The match's backpack: the opening button at the bottom-left corner beside the walking buttons, and rows of one button per catalogue weapon "
        "(ButtonPack<id>), of which the owned weapons still available in this wave show. No widget root of "
        "its own: it goes under the control panel, so it shows only while the match's controls do. The "
        "match controller's `backpackUI` links it."))


# ------------------------------------------------------------------------------------------------
# DailyReward
# ------------------------------------------------------------------------------------------------

REWARDS = [100, 200, 300, 400, 500, 750, 1000]


def reward_cell(i, x):
    return obj(f"Day{i + 1}", (x, 30), [
        sprite("khung-1", 150, 200, 52, sliced=24, id=f"cellBG{i}"),
        {"type": "DailyRewardEntry", "id": f"cell{i}", "lbDay": ref(f"Day{i + 1}/Day"),
         "lbAmount": ref(f"Day{i + 1}/Amount"), "spriteBG": ref(f"Day{i + 1}")},
        tween("TweenPosition", [x, -570, 0], [x, 30, 0], 0.5, id=f"dayRise{i}"),
    ], [
        obj("Day", (0, 66), [label("天 1", 136, 44, 30, 54, bold=True, id=f"dayLabel{i}")]),
        obj("Coin", (0, 4), [sprite("coin", 64, 64, 53)]),
        obj("Amount", (0, -62), [label("+0", 136, 44, 30, 54, bold=True, id=f"amountLabel{i}")]),
    ], id=f"Day{i + 1}")


def daily_reward():
    gap = 160
    cells = [reward_cell(i, (i - 3) * gap) for i in range(len(REWARDS))]
    collect = confirm(obj("ButtonCollect", (-170, -215), [
        sprite("bt_select", 300, 96, 56, sliced=30), {"type": "UIBoxCollider"}, click("root", "Collect"),
        tween("TweenPosition", [-170, -415, 0], [-170, -215, 0], 0.4, id="collectRise"),
    ], [obj("Caption", (0, 0), [label("领取", 240, 60, 40, 57, bold=True)])], id="ButtonCollect"))
    doubled = obj("ButtonCollectX2", (170, -215), [
        video_face(300, 96, 56), {"type": "UIBoxCollider"},
        dict(click("root", "CollectX2"), id="btnCollectX2"),
        tween("TweenPosition", [170, -415, 0], [170, -215, 0], 0.4, id="doubleRise"),
    ], [play_icon(300, 96, 56), obj("Caption", (30, 0), [label("双倍领取", 200, 60, 38, 57, bold=True)])], id="ButtonCollectX2")
    return obj("DailyReward", (0, 0), [
        {"type": "UIRoot", "depth": 50},
        {"type": "DailyRewardUI", "Panel": ref("Panel"), "rewards": REWARDS,
         "rewardItems": [ref(f"cell{i}") for i in range(len(REWARDS))],
         "DayTweener": [ref(f"dayRise{i}") for i in range(len(REWARDS))],
         "ClaimButtonTweener": [ref("collectRise"), ref("doubleRise")], "btnCollectX2": ref("btnCollectX2")},
    ], [
        obj("Panel", (0, 0), [], [
            backdrop(48),
            obj("Window", (0, -10), [sprite("panel", 1200, 560, 50, sliced=24)]),
            obj("Title", (0, 215), [label("每日奖励", 600, 80, 56, 54, bold=True, color=YELLOW)]),
            obj("Hint", (0, 160), [label("每天登录领取金币，连续领取奖励更多", 900, 40, 26, 54, color=GREY)]),
        ] + cells + [collect, doubled], id="Panel", active=False),
    ], id="root", comment=(
        "The daily-reward calendar: seven days of coins, today's highlighted, collected once or, after a "
        "rewarded video, twice. It opens by itself over the menu when a reward is due. A top-level object of "
        "its own (it is a widget root)."))


# ------------------------------------------------------------------------------------------------
# DailyMissions
# ------------------------------------------------------------------------------------------------

SLOTS = 3


def mission_row(i, y):
    row = f"Row{i}"
    return obj(row, (0, y), [
        sprite("khung_nho", 1000, 120, 42, sliced=24),
        {"type": "DailyMissionEntry", "id": f"row{i}", "missionDesc": ref(f"{row}/Description"),
         "missionReward": ref(f"{row}/Reward/Amount"), "missionProgress": ref(f"ButtonMission{i}/Progress"),
         "sprMission": ref(f"{row}/Icon"), "sprButton": ref(f"ButtonMission{i}"), "misionOrder": i,
         "controller": ref("missionController")},
    ], [
        obj("Icon", (-430, 0), [sprite(f"mission{i}", 72, 72, 43)]),
        obj("Description", (-370, 16), [label("", 440, 48, 32, 44, bold=True, align="Left", pivot="Left")]),
        obj("Reward", (-370, -28), [], [
            obj("Coin", (14, 0), [sprite("coin", 30, 30, 43)]),
            obj("Amount", (36, 0), [label("0", 200, 36, 26, 44, bold=True, color=YELLOW, align="Left",
                                          pivot="Left")]),
        ]),
        obj(f"ButtonMission{i}", (360, 0), [
            sprite("bt", 240, 84, 43, sliced=30), {"type": "UIBoxCollider"},
            click(row, "CollectPrize"),
        ], [obj("Progress", (0, 0), [label("", 210, 56, 32, 45, bold=True)])], id=f"ButtonMission{i}"),
    ], id=row)


def daily_missions():
    rows = [mission_row(i, 110 - i * 135) for i in range(SLOTS)]
    return obj("DailyMissions", (0, 0), [
        {"type": "UIRoot", "depth": 30},
        {"type": "DailyMissionController", "id": "missionController",
         "todayMissions": [{"missionOrder": i} for i in range(SLOTS)]},
        {"type": "DailyMissionUI", "Panel": ref("Panel"), "controller": ref("missionController"),
         "items": [ref(f"row{i}") for i in range(SLOTS)], "tweener": ref("missionsPop")},
    ], [
        obj("Panel", (0, 0), [], [
            backdrop(38),
            obj("Window", (0, -20), [sprite("panel", 1100, 560, 40, sliced=24),
                                     tween("TweenScale", [0.85, 0.85, 1], [1, 1, 1], 0.25, id="missionsPop")], [
                obj("Title", (0, 225), [label("每日任务", 600, 80, 54, 44, bold=True, color=YELLOW)]),
                obj("ButtonBackMissions", (-500, 225), [sprite("icon_back", 76, 76, 44), {"type": "UIBoxCollider"},
                                                        click("root", "HidePanel")], id="ButtonBackMissions"),
            ] + rows),
        ], id="Panel", active=False),
    ], id="root", comment=(
        "The daily missions: the controller that draws and counts the day's three missions, and the panel "
        "with one row each (progress, or the collect button). A top-level object of its own (it is a widget "
        "root); the menu's `achievements` links it, the controller listens to the stickmen and the match, "
        "and the scene gives the controller's `tweener` the pop of the menu's mission badge."))


if __name__ == "__main__":
    write("Shop", shop())
    write("CoinCounter", coin_counter())
    write("Backpack", backpack())
    write("DailyReward", daily_reward())
    write("DailyMissions", daily_missions())
