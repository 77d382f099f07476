#!/usr/bin/env python3
"""Writes the shop page (shop.json) and the hero and hoverboard page
(heroes.json) next to this script. Run it after changing a page here; the
JSON files are what the game loads, and they stay readable by hand.

Both pages are laid out on the 480 x 800 reference screen; on a landscape
screen their WidePlacement components spread them out: the shop shows its
two lists side by side (the tabs give way to headings), the hero page puts
its display beside the controls. Prices of the shop's goods
are the numbers on their price labels (GOODS below): what a label shows is
what a purchase costs. The upgrade prices are written by the code.

Shop rows are  Row (layout element, row controller) / AllElements / parts;
the fold button is AllElements/ButDown, so the row is its grandparent.
"""
import json
import os

import style_widgets

HERE = os.path.dirname(os.path.abspath(__file__))

BG = "#16324f"
PANEL = "#1f4468"
ROW = "#25507a"
ROW_DARK = "#1b3c5c"
GOLD = "#ffd23a"
WHITE = "#ffffff"
DIM = "#9fb7d1"
GREEN = "#27ae60"
ORANGE = "#e67e22"
BLUE = "#2d8fd5"

# The goods of the buy list: code, icon, title text, detail text, price.
GOODS = [
    (2, "hoverboard", "Hoverboard", "textHoverboard", "shopHoverboard", "textHoverboardNote", 300),
    (3, "chestbox", "ChestBox", "textChestBox", "shopChestBox", "textChestBoxNote", 1500),
    (4, "headstart", "HeadStart", "textHeadStart", "shopHeadStart", "textHeadStartNote", 2000),
    (5, "scorebooster", "ScoreBooster", "textScoreBooster", "shopScoreBooster", "textScoreBoosterNote", 2500),
]
# The power-ups of the upgrade list, by their upgrade codes.
UPGRADES = [
    (0, "jetpack", "Jetpack", "textJetpack", "textJetpackNote"),
    (1, "sneaker", "SuperSneaker", "textSuperSneaker", "textSuperSneakerNote"),
    (2, "magnet", "Magnet", "textMagnet", "textMagnetNote"),
    (3, "xpoint", "Multiplier", "textMultiplier", "textMultiplierNote"),
    (4, "hoverbike", "Hoverbike", "textHoverbike", "textHoverbikeNote"),
    (5, "hoverboard", "HoverboardU", "textHoverboardU", "textHoverboardUNote"),
]
ROW_MIN, ROW_MAX = 104, 176


def rt(amin, amax, size, pivot=None):
    c = {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax), "sizeDelta": list(size)}
    if pivot:
        c["pivot"] = list(pivot)
    return c


def node(name, pos=(0, 0), comps=(), children=(), active=True):
    o = {"name": name}
    if pos != (0, 0):
        o["position"] = [pos[0], pos[1], 0]
    if not active:
        o["active"] = False
    o["components"] = list(comps)
    if children:
        o["children"] = list(children)
    return o


def text(t, size=24, color=WHITE, align="MiddleCenter", font="A", **extra):
    c = {"type": "Text", "text": t, "fontSize": size, "color": color, "alignment": align, "fontSet": font}
    c.update(extra)
    return c


def image(color=WHITE, sprite=None, **extra):
    # an image with a fill type names its component by "component"
    c = {"component": "Image", "color": color} if "type" in extra else {"type": "Image", "color": color}
    if sprite:
        c["sprite"] = sprite
    c.update(extra)
    return c


def stretch():
    return rt((0, 0), (1, 1), (0, 0))


def wide(o, amin, amax, pos, size, pivot=(0.5, 0.5), **lists):
    """Gives node o its landscape placement (a WidePlacement); lists name the
    objects shown on one shape only (tallOnly, wideOnly, showWhenWide)."""
    c = {"type": "WidePlacement", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
         "position": [pos[0], pos[1], 0], "sizeDelta": list(size)}
    for k, v in lists.items():
        c[k] = [{"ref": r} for r in v]
    o["components"].insert(0, c)
    return o


def label(name, t, size=24, color=WHITE, align="MiddleCenter", font="A", amin=(0, 0), amax=(1, 1), sz=(0, 0),
          pos=(0, 0), pivot=None, **extra):
    return node(name, pos, [rt(amin, amax, sz, pivot), text(t, size, color, align, font, **extra)])


def button(name, pos, size, color, handler, target, caption=None, caption_name="Label", amin=(0.5, 0.5),
           amax=(0.5, 0.5), caption_size=24, children=()):
    kids = list(children)
    if caption is not None:
        kids.append(label(caption_name, caption, caption_size, bestFit=True, minFontSize=12))
    return node(name, pos, [rt(amin, amax, size), image(color),
                            {"type": "Button", "onClick": [{"target": {"ref": target}, "routine": handler}]}],
                kids)


def icon(name, sprite, pos, size, amin=(0.5, 0.5), amax=(0.5, 0.5)):
    return node(name, pos, [rt(amin, amax, (size, size)), image(WHITE, sprite, preserveAspect=True,
                                                               raycastTarget=False)])


def counters(root):
    """The coin, key and best-score counters along the top of a page."""
    return node("TopBar", (0, -45), [rt((0, 1), (1, 1), (0, 90)), image("#0f2438")], [
        label("Title", "", 34, amin=(0.5, 0.5), amax=(0.5, 0.5), sz=(260, 44), pos=(0, 14)),
        node("CoinBox", (20, 0), [rt((0, 0.5), (0, 0.5), (150, 44), (0, 0.5))], [
            icon("Icon", "coin", (22, 0), 40, (0, 0.5), (0, 0.5)),
            label("TextCoin", "0", 26, GOLD, "MiddleLeft", amin=(0, 0), amax=(1, 1), sz=(-48, 0), pos=(24, 0)),
        ]),
        node("KeyBox", (-20, 0), [rt((1, 0.5), (1, 0.5), (120, 44), (1, 0.5))], [
            icon("Icon", "key", (-22, 0), 40, (1, 0.5), (1, 0.5)),
            label("TextKey", "0", 26, "#7fd8ff", "MiddleRight", amin=(0, 0), amax=(1, 1), sz=(-48, 0), pos=(-24, 0)),
        ]),
        node("Best", (0, -22), [rt((0.5, 0.5), (0.5, 0.5), (260, 30))], [
            label("TextHighScoreTitle", "", 18, DIM, "MiddleRight", amin=(0, 0), amax=(0.5, 1), sz=(-6, 0),
                  pos=(-3, 0)),
            node("TextHighScore", (3, 0), [rt((0.5, 0), (1, 1), (-6, 0)), text("0", 20, GOLD, "MiddleLeft"),
                                           {"type": "EffectUpScore"}]),
        ]),
    ])


def bottom_bar(target):
    return node("BottomBar", (0, 50), [rt((0.5, 0), (0.5, 0), (480, 100))], [
        button("ButtonHome", (-160, 0), (130, 70), GREEN, "ButtonGoHomeClick", target, "HOME", "TextHome", caption_size=24),
        button("ButtonPlay", (0, 0), (150, 76), ORANGE, "ButtonPlayClick", target, "PLAY", "TextPlay", caption_size=30),
        button("ButtonRank", (160, 0), (130, 70), BLUE, "ButtonRankClick", target, "TOP RUN", "TextRank",
               caption_size=22),
    ])


# ---------------------------------------------------------------------------
# Shop


def tab_header(root, active_buy, prefix):
    """The two tab buttons of a panel; the one of this panel is lit."""
    lit, dark = "#f39c12", "#35597d"
    buy_name = "textBuyItem" + prefix
    up_name = "textUpgrade" + prefix
    return node("Tabs", (0, -130), [rt((0.5, 1), (0.5, 1), (460, 56))], [
        button("TabBuyItems", (-116, 0), (224, 52), lit if active_buy else dark, "ButtonBuyItemClick", root,
               "BUY ITEMS", "TextBuyItem" + prefix, caption_size=24),
        button("TabUpgrades", (116, 0), (224, 52), dark if active_buy else lit, "ButtonUpgradesClick", root,
               "UPGRADES", "TextUpgrade" + prefix, caption_size=24),
    ]), buy_name, up_name


def fold_button(list_path, scroll_path, row_path):
    return node("ButDown", (-26, -30), [rt((1, 1), (1, 1), (40, 40)), image("#3d6a96"),
                                        {"type": "Button", "onClick": ["ButtonClick"]},
                                        {"type": "ButtonDownItem", "listItems": {"ref": list_path},
                                         "myScrollrect": {"ref": scroll_path},
                                         "objDetail": {"ref": row_path + "/AllElements/Detail"},
                                         "minHeightItem": ROW_MIN, "maxHeightItem": ROW_MAX, "timeRun": 10}],
                [label("Arrow", "v", 22, WHITE)])


def detail(name, t):
    return node("Detail", (0, 10), [rt((0, 0), (1, 0), (-40, 64), (0.5, 0)),
                                    text(t, 17, DIM, "UpperLeft", "B")], active=False) if name else None


def good_row(root, list_path, scroll_path, code, sprite, key, title_field, title_text, note_field, price):
    path = "%s/Row%s" % (list_path, key)
    buy_path = path + "/AllElements/ButtonBuy"
    elements = node("AllElements", (0, 0), [stretch()], [
        icon("Icon", sprite, (50, -50), 64, (0, 1), (0, 1)),
        label("Title", "", 24, WHITE, "MiddleLeft", amin=(0, 1), amax=(0, 1), sz=(176, 32), pos=(178, -34),
              bestFit=True, minFontSize=14),
        label("TextTotal", "", 17, DIM, "MiddleLeft", "B", amin=(0, 1), amax=(0, 1), sz=(176, 40), pos=(178, -70),
              bestFit=True, minFontSize=12),
        node("Price", (-122, -30), [rt((1, 1), (1, 1), (110, 30))], [
            icon("Coin", "coin", (-42, 0), 26),
            label("TextCost", str(price), 22, GOLD, "MiddleLeft", amin=(0, 0), amax=(1, 1), sz=(-30, 0), pos=(15, 0)),
        ]),
        node("ButtonBuy", (-122, -70), [rt((1, 1), (1, 1), (110, 38)), image(GREEN),
                                        {"type": "Button", "onClick": ["ButtonClick"]},
                                        {"type": "ButtonBuyItem", "codeItem": code,
                                         "textCost": {"ref": path + "/AllElements/Price/TextCost"},
                                         "textNote": {"ref": path + "/AllElements/TextTotal"},
                                         "textCoin": {"ref": root + "/TopBar/CoinBox/TextCoin"},
                                         "colorNotCoin": "#ff5a4f"}],
             [label("Caption", "BUY", 22, bestFit=True, minFontSize=12)]),
        fold_button(list_path, scroll_path, path),
        node("Detail", (0, 8), [rt((0, 0), (1, 0), (-40, 60), (0.5, 0)), text("", 17, DIM, "UpperLeft", "B")],
             active=False),
    ])
    row = node("Row" + key, (0, 0), [rt((0, 1), (1, 1), (0, ROW_MIN), (0.5, 1)), image(ROW),
                                     {"type": "LayoutElement", "preferredHeight": ROW_MIN},
                                     {"type": "BuyItemController", "codeItem": code,
                                      "textTotal": {"ref": path + "/AllElements/TextTotal"}}], [elements])
    fields = {title_field: path + "/AllElements/Title", note_field: path + "/AllElements/Detail"}
    return row, fields, path + "/AllElements/ButtonBuy/Caption"


def upgrade_row(root, list_path, scroll_path, code, sprite, key, title_field, note_field):
    path = "%s/Row%s" % (list_path, key)
    bar_path = path + "/AllElements/LevelBar"
    elements = node("AllElements", (0, 0), [stretch()], [
        icon("Icon", sprite, (50, -50), 64, (0, 1), (0, 1)),
        label("Title", "", 24, WHITE, "MiddleLeft", amin=(0, 1), amax=(0, 1), sz=(176, 32), pos=(178, -30),
              bestFit=True, minFontSize=14),
        node("LevelBar", (174, -68), [rt((0, 1), (0, 1), (170, 18)), image("#0f2438")], [
            node("Fill", (0, 0), [stretch(), image(GOLD, type="Filled", fillMethod="Horizontal", fillAmount=0)]),
        ] + [node("Tick%d" % i, (-85 + 17 * i, 0), [rt((0.5, 0.5), (0.5, 0.5), (2, 18)), image("#0f2438")])
             for i in range(1, 10)]),
        label("TextNote", "", 17, DIM, "MiddleLeft", "B", amin=(0, 1), amax=(0, 1), sz=(176, 26), pos=(178, -68),
              bestFit=True, minFontSize=12),
        node("Price", (-118, -30), [rt((1, 1), (1, 1), (120, 30))], [
            icon("Coin", "coin", (-46, 0), 26),
            label("TextCost", "", 22, GOLD, "MiddleLeft", amin=(0, 0), amax=(1, 1), sz=(-30, 0), pos=(15, 0)),
        ]),
        node("ButtonUpgrade", (-122, -70), [rt((1, 1), (1, 1), (110, 38)), image(GREEN),
                                            {"type": "Button", "onClick": ["ButtonClick"]},
                                            {"type": "ButtonUpgradesItem", "codeItem": code,
                                             "progressBox": {"ref": bar_path},
                                             "textCost": {"ref": path + "/AllElements/Price/TextCost"},
                                             "textNote": {"ref": path + "/AllElements/TextNote"},
                                             "textCoin": {"ref": root + "/TopBar/CoinBox/TextCoin"},
                                             "colorError": "#ff5a4f"}],
             [label("Caption", "BUY", 22, bestFit=True, minFontSize=12)]),
        fold_button(list_path, scroll_path, path),
        node("Detail", (0, 8), [rt((0, 0), (1, 0), (-40, 60), (0.5, 0)), text("", 17, DIM, "UpperLeft", "B")],
             active=False),
    ])
    row = node("Row" + key, (0, 0), [rt((0, 1), (1, 1), (0, ROW_MIN), (0.5, 1)), image(ROW),
                                     {"type": "LayoutElement", "preferredHeight": ROW_MIN},
                                     {"type": "UpgradesController", "codeItem": code,
                                      "progressBox": {"ref": bar_path + "/Fill"},
                                      "textCost": {"ref": path + "/AllElements/Price/TextCost"},
                                      "textNote": {"ref": path + "/AllElements/TextNote"}}], [elements])
    fields = {title_field: path + "/AllElements/Title", note_field: path + "/AllElements/Detail"}
    return row, fields, path + "/AllElements/ButtonUpgrade/Caption"


def list_panel(name, root, rows_builder, extra_top=None):
    scroll = "%s/%s/Scroll" % (root, name)
    content = scroll + "/Content"
    rows, fields, captions = [], {}, []
    for args in rows_builder:
        row, f, cap = args(root, content, scroll)
        rows.append(row)
        fields.update(f)
        captions.append(cap)
    children = []
    if extra_top:
        children.append(extra_top)
    children.append(node("Scroll", (0, -190), [rt((0.5, 1), (0.5, 1), (460, 0), (0.5, 1)), image("#00000000"),
                                               {"type": "ScrollView", "content": {"ref": content},
                                                "vertical": True, "horizontal": False}],
                         [node("Content", (0, 0), [rt((0, 1), (1, 1), (0, 400), (0.5, 1)),
                                                   {"type": "VerticalLayoutGroup", "spacing": 8}], rows)]))
    return children, fields, captions, [content + "/" + r["name"] for r in rows]


def shop():
    root = "ShopPage"
    buy_tabs, buy_a, up_a = tab_header(root, True, "A")
    up_tabs, buy_b, up_b = tab_header(root, False, "B")
    single = label("TextSingleUse", "SINGLE USE", 22, GOLD, amin=(0.5, 1), amax=(0.5, 1), sz=(460, 30),
                   pos=(0, -176))
    buy_children, buy_fields, buy_caps, buy_rows = list_panel(
        "PanelBuyItem", root,
        [lambda r, l, s, g=g: good_row(r, l, s, g[0], g[1], g[2], g[3], g[4], g[5], g[6]) for g in GOODS])
    up_children, up_fields, up_caps, up_rows = list_panel(
        "PanelUpgrades", root,
        [lambda r, l, s, u=u: upgrade_row(r, l, s, u[0], u[1], u[2], u[3], u[4]) for u in UPGRADES])
    # the scroll views reach from under the tabs to above the bottom bar
    for children in (buy_children, up_children):
        sv = children[-1]
        sv["components"][0] = rt((0.5, 0), (0.5, 1), (460, -310), (0.5, 1))
        sv["position"] = [0, -200, 0]
    buy_children.insert(0, buy_tabs)
    up_children.insert(0, up_tabs)
    buy_children.insert(1, single)
    # landscape shows both lists at once, each under its heading instead of the tabs
    for children, key, t in ((buy_children, "shopBuyItem", "BUY ITEMS"), (up_children, "shopUpgrades", "UPGRADES")):
        children.insert(1, node("Heading", (0, -130), [rt((0.5, 1), (0.5, 1), (460, 44)), text(t, 30, GOLD),
                                                       {"type": "LocalizedText", "textName": key}], active=False))
    # the buy panel lies over the upgrades: hiding it shows them
    panel_up = wide(node("PanelUpgrades", (0, 0), [stretch()], up_children), (0.5, 0), (1, 1), (0, 0), (0, 0))
    panel_buy = wide(node("PanelBuyItem", (0, 0), [stretch(), image(BG)], buy_children), (0, 0), (0.5, 1), (0, 0),
                     (0, 0))
    fields = {
        "textKey": root + "/TopBar/KeyBox/TextKey", "textCoin": root + "/TopBar/CoinBox/TextCoin",
        "textHighScore": root + "/TopBar/Best/TextHighScore", "textTitle": root + "/Title",
        "panelBuyItem": root + "/Column/PanelBuyItem", "panelUpgrades": root + "/Column/PanelUpgrades",
        "textBuyItemA": root + "/Column/PanelBuyItem/Tabs/TabBuyItems/TextBuyItemA",
        "textUpgradeA": root + "/Column/PanelBuyItem/Tabs/TabUpgrades/TextUpgradeA",
        "textBuyItemB": root + "/Column/PanelUpgrades/Tabs/TabBuyItems/TextBuyItemB",
        "textUpgradeB": root + "/Column/PanelUpgrades/Tabs/TabUpgrades/TextUpgradeB",
        "textSingleUse": root + "/Column/PanelBuyItem/TextSingleUse",
        "textPlay": root + "/BottomBar/ButtonPlay/TextPlay",
        "textHome": root + "/BottomBar/ButtonHome/TextHome", "textRank": root + "/BottomBar/ButtonRank/TextRank",
    }

    def under_column(p):
        return p.replace(root + "/PanelBuyItem", root + "/Column/PanelBuyItem").replace(
            root + "/PanelUpgrades", root + "/Column/PanelUpgrades")

    comp = {"type": "PageShopItems"}
    for k, v in fields.items():
        comp[k] = {"ref": v}
    for k, v in list(buy_fields.items()) + list(up_fields.items()):
        comp[k] = {"ref": under_column(v)}
    comp["textBuy"] = [{"ref": under_column(c)} for c in buy_caps + up_caps]
    comp["listSingleItems"] = [{"ref": under_column(r)} for r in buy_rows]
    comp["listUpgradeItems"] = [{"ref": under_column(r)} for r in up_rows]

    # the refs inside the rows were written for the column-less path
    def fix(o):
        if isinstance(o, dict):
            for k, v in list(o.items()):
                if k == "ref" and isinstance(v, str):
                    o[k] = under_column(v)
                else:
                    fix(v)
        elif isinstance(o, list):
            for v in o:
                fix(v)
    fix(panel_up)
    fix(panel_buy)
    page = node(root, (0, 0), [stretch(), {"type": "Canvas", "matchWidthOrHeight": 1, "fitInside": True, "sortingOrder": 5}, comp], [
        node("Back", (0, 0), [stretch(), image(BG)]),
        wide(node("Column", (0, 0), [rt((0.5, 0), (0.5, 1), (480, 0))], [panel_up, panel_buy]),
             (0.5, 0), (0.5, 1), (0, 0), (980, 0),
             tallOnly=[root + "/Column/PanelBuyItem/Tabs", root + "/Column/PanelUpgrades/Tabs"],
             wideOnly=[root + "/Column/PanelBuyItem/Heading", root + "/Column/PanelUpgrades/Heading"],
             showWhenWide=[root + "/Column/PanelBuyItem"]),
        counters(root),
        label("Title", "SHOP", 34, amin=(0.5, 1), amax=(0.5, 1), sz=(260, 44), pos=(0, -31)),
        bottom_bar(root),
    ])
    # the top bar's own title is not used on this page
    page["children"][2]["children"] = page["children"][2]["children"][1:]
    comp["textHighScoreTitle"] = {"ref": root + "/TopBar/Best/TextHighScoreTitle"}
    return {"comment": "The shop page, written by make_pages.py. Prices of the goods are their TextCost labels.",
            "templates": [page]}


# ---------------------------------------------------------------------------
# Heroes and hoverboards

THUMB_W = 112
VIEW = 84  # render size of a thumbnail, canvas units


def thumb_entry(name, front, origin):
    return node(name, (60, 0), [rt((0, 0.5), (0, 0.5), (104, 116)), image(origin),
                                {"type": "Button", "onClick": ["ButtonClick"]},
                                {"type": "ChangeImageClick", "colorFontButton": front, "colorOriginButton": origin}],
                [node("Badge", (-10, -10), [rt((1, 1), (1, 1), (34, 34)),
                                           image("#ffffff00", raycastTarget=False, preserveAspect=True)]),
                 node("View", (0, 0), [rt((0.5, 0.5), (0.5, 0.5), (96, 108)), image(WHITE, raycastTarget=False)]),
                 {"name": "Eye", "position": [0, 1.0, -1004],
                  "components": [{"type": "Camera", "fieldOfView": 38, "nearClip": 0.3, "farClip": 10,
                                  "targetTexture": "thumbSpare",
                                  "targetWidth": 96, "targetHeight": 108}]}])


def scroll_values(n):
    # the content x that brings entry i into the middle of the 460-wide row
    out = []
    for i in range(n):
        x = 230 - (60 + THUMB_W * i)
        lo = min(0.0, 460 - (THUMB_W * n + 10))
        out.append(float(max(lo, min(0.0, x))))
    return out


def select_panel(root, name, prefix_a, prefix_b, heroes):
    tab = "Hero" if heroes else "Skis"
    lit, dark = "#f39c12", "#35597d"
    p = "%s/%s" % (root, name)
    kids = [
        node("Tabs", (0, -130), [rt((0.5, 1), (0.5, 1), (460, 56))], [
            button("TabHeroes", (-116, 0), (224, 52), lit if heroes else dark, "ButtonBuyHeroClick", root,
                   "CHARACTERS", "TextCharacters" + prefix_a, caption_size=24),
            button("TabBoards", (116, 0), (224, 52), dark if heroes else lit, "ButtonBuySkisClick", root,
                   "HOVERBOARD", "TextHoverboard" + prefix_a, caption_size=24),
        ]),
        node("Info", (-128, -300), [rt((0.5, 1), (0.5, 1), (210, 190)), image("#0f2438a0", raycastTarget=False)], [
            node("TextNote", (0, 0), [rt((0, 0), (1, 1), (-20, -16)), text("", 17, WHITE, "UpperLeft", "B")]),
        ]),
        node("ButtonCoin", (0, 300), [rt((0.5, 0), (0.5, 0), (220, 60)), image(GREEN),
                                      {"type": "Button", "onClick": [{"target": {"ref": root},
                                                                      "routine": "ButtonCoin%sClick" % tab}]}],
             [icon("Coin", "coin", (-84, 0), 32), label("TextValue", "", 26, WHITE, amin=(0, 0), amax=(1, 1),
                                                        sz=(-40, 0), pos=(0, 0))]),
        node("Row", (0, 192), [rt((0.5, 0), (0.5, 0), (460, 120)), image("#0f2438c0"),
                               {"type": "ScrollView", "content": {"ref": p + "/Row/Content"}, "vertical": False,
                                "horizontal": True}],
             [node("Content", (0, 0), [rt((0, 0), (0, 1), (THUMB_W * 7, 0), (0, 0.5))])]),
    ]
    # landscape: the controls in a right-hand column beside the display
    for k, (amin, pos, size) in zip(kids, (((0.5, 1), (260, -130), (460, 56)), ((0.5, 1), (260, -300), (420, 190)),
                                           ((0.5, 0), (260, 330), (220, 60)), ((0.5, 0), (260, 192), (460, 120)))):
        wide(k, amin, amin, pos, size)
    return node(name, (0, 0), [stretch()], kids)


def heroes_page():
    root = "HeroesPage"
    hero_panel = select_panel(root, "Column/PanelBuyHero", "A", "A", True)
    skis_panel = select_panel(root, "Column/PanelBuySkis", "B", "B", False)
    hero_panel["name"], skis_panel["name"] = "PanelBuyHero", "PanelBuySkis"
    col = root + "/Column"
    stage_y = -600.0
    comp = {
        "type": "PageConstructHero",
        "textKey": {"ref": root + "/TopBar/KeyBox/TextKey"}, "textCoin": {"ref": root + "/TopBar/CoinBox/TextCoin"},
        "textHighScore": {"ref": root + "/TopBar/Best/TextHighScore"}, "textTitle": {"ref": root + "/TopBar/Title"},
        "panelBuyHero": {"ref": col + "/PanelBuyHero"}, "panelBuySkis": {"ref": col + "/PanelBuySkis"},
        "textValueHero": {"ref": col + "/PanelBuyHero/ButtonCoin/TextValue"},
        "textValueSkis": {"ref": col + "/PanelBuySkis/ButtonCoin/TextValue"},
        "textNoteHero": {"ref": col + "/PanelBuyHero/Info/TextNote"},
        "textNoteSkis": {"ref": col + "/PanelBuySkis/Info/TextNote"},
        "contentHero": {"ref": col + "/PanelBuyHero/Row/Content"},
        "contentSkis": {"ref": col + "/PanelBuySkis/Row/Content"},
        "itemTempHero": {"template": "HeroThumbEntry"}, "itemTempSkis": {"template": "SkisThumbEntry"},
        "valueScrollHero": scroll_values(7), "valueScrollSkis": scroll_values(10), "widthThumEntry": THUMB_W,
        "pointShowHero": [0, stage_y, 0], "pointShowSkis": [0, stage_y + 0.45, 0],
        "pointShowThumHero": [0, -0.15, -1000], "pointShowThumSkis": [0, 0.95, -1000.9],
        "scaleShowHero": [1, 1, 1], "scaleShowSkis": [1, 1, 1],
        "scaleShowThumHero": [1, 1, 1], "scaleShowThumSkis": [0.95, 0.95, 0.95],
        "colorError": "#ff5a4f",
        "iconHeroSale": {"ref": root + "/Display/Sale"}, "iconSkisSale": {"ref": root + "/Display/Sale"},
        "textCharactersA": {"ref": col + "/PanelBuyHero/Tabs/TabHeroes/TextCharactersA"},
        "textHoverboardA": {"ref": col + "/PanelBuyHero/Tabs/TabBoards/TextHoverboardA"},
        "textCharactersB": {"ref": col + "/PanelBuySkis/Tabs/TabHeroes/TextCharactersB"},
        "textHoverboardB": {"ref": col + "/PanelBuySkis/Tabs/TabBoards/TextHoverboardB"},
        "textPlay": {"ref": root + "/BottomBar/ButtonPlay/TextPlay"},
        "textHome": {"ref": root + "/BottomBar/ButtonHome/TextHome"},
        "textRank": {"ref": root + "/BottomBar/ButtonRank/TextRank"},
        "textHighScoreTitle": {"ref": root + "/TopBar/Best/TextHighScoreTitle"},
    }
    # the stage: a floor and a backdrop far below the city, seen by its own camera
    stage = {"name": "Stage", "position": [0, stage_y, 0], "children": [
        {"name": "Floor", "position": [0, -0.05, 0], "components": [
            {"type": "MeshRenderer", "mesh": "cylinder", "size": [2.5, 0.1, 2.5], "color": "#3b6f9e"}]},
        {"name": "Rim", "position": [0, -0.12, 0], "components": [
            {"type": "MeshRenderer", "mesh": "cylinder", "size": [2.75, 0.1, 2.75], "color": GOLD,
             "material": "emissive"}]},
        {"name": "Backdrop", "position": [0, 3, 6], "components": [
            {"type": "MeshRenderer", "mesh": "box", "size": [30, 14, 0.2], "color": "#203a5c", "material": "unlit"}]},
        {"name": "Eye", "position": [-0.9, 1.55, -7.2], "rotation": [5, 0, 0], "components": [
            {"type": "Camera", "fieldOfView": 30, "nearClip": 0.3, "farClip": 24, "targetTexture": "heroStage",
             "targetWidth": 480, "targetHeight": 380}]},
    ]}
    page = node(root, (0, 0), [stretch(), {"type": "Canvas", "matchWidthOrHeight": 1, "fitInside": True, "sortingOrder": 5}, comp], [
        node("Back", (0, 0), [stretch(), image("#203a5c")]),
        wide(node("Display", (0, 50), [rt((0.5, 0.5), (0.5, 0.5), (480, 380)), image(WHITE, "rt:heroStage",
                                                                                    raycastTarget=False)],
                  [node("Sale", (-40, -40), [rt((1, 1), (1, 1), (64, 64)),
                                            image("#ffffff00", raycastTarget=False, preserveAspect=True)])]),
             (0.5, 0.5), (0.5, 0.5), (-270, 20), (560, 443)),
        wide(node("Column", (0, 0), [rt((0.5, 0), (0.5, 1), (480, 0))], [hero_panel, skis_panel]),
             (0.5, 0), (0.5, 1), (0, 0), (1040, 0)),
        counters(root),
        bottom_bar(root),
        stage,
    ])
    entries = [thumb_entry("HeroThumbEntry", "#f39c12", "#35597d"),
               thumb_entry("SkisThumbEntry", "#f39c12", "#35597d")]
    for e in entries:
        e["active"] = False
    return {"comment": "The hero and hoverboard page, written by make_pages.py. Thumbnails look at their models "
                       "through their own cameras, the display at a stage below the city.",
            "templates": entries + [page]}


def main():
    for name, doc in (("shop.json", shop()), ("heroes.json", heroes_page())):
        path = os.path.join(HERE, name)
        with open(path, "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")
        print("wrote", os.path.relpath(path))
    # the buttons' and frames' pictures, as on every other page
    style_widgets.main([os.path.join(HERE, n) for n in ("shop.json", "heroes.json")])


if __name__ == "__main__":
    main()
