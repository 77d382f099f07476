#!/usr/bin/env python3
"""Writes the online race's templates (race.json) next to this script: the
quick-match dialog, the room lobby, the room dialog, the result box, the win
or lose banner, the live-view corner panel with its win/lose effect, and the
two live-view stream objects. Run it after changing a template here;
race.json is what the game loads. Laid out on the 480 x 800 reference screen.
"""
import json
import os

import style_widgets

HERE = os.path.dirname(os.path.abspath(__file__))

FRAME = "#1f3a5f"
PANEL = "#17304f"
ROW = "#25507a"
WHITE = "#ffffff"
DIM = "#9fb7d1"
GOLD = "#ffd23a"
GREEN = "#27ae60"
BLUE = "#2d8fd5"
ORANGE = "#d35400"
RED = "#c0392b"
FIELD = "#0f2238"

# The race result's stage colours: a tint over the screen, a glow around the box.
WIN_STAGE, LOSE_STAGE, WIN_GLOW, LOSE_GLOW = "#1e6e3a66", "#7a1f1f66", "#ffd23ac0", "#9aa0b4c0"

# The live view: the own camera's picture, as sent (portrait, like the phone).
LIVE_W, LIVE_H = 120, 200


def rt(size, amin=(0.5, 0.5), amax=None, pivot=None):
    c = {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax or amin), "sizeDelta": list(size)}
    if pivot:
        c["pivot"] = list(pivot)
    return c


def node(name, size, pos=(0, 0), comps=(), children=(), amin=(0.5, 0.5), amax=None, pivot=None, active=None):
    o = {"name": name}
    if active is not None:
        o["active"] = active
    if pos != (0, 0):
        o["position"] = [pos[0], pos[1], 0]
    o["components"] = [rt(size, amin, amax, pivot)] + list(comps)
    if children:
        o["children"] = list(children)
    return o


def fill(name, comps=(), children=(), inset=0, active=None):
    return node(name, (-inset, -inset), comps=comps, children=children, amin=(0, 0), amax=(1, 1), active=active)


def text(name, size, pos, value="", font=22, color=WHITE, font_set="A", align="MiddleCenter", fit=True, active=None):
    t = {"type": "Text", "text": value, "fontSize": font, "color": color, "alignment": align, "fontSet": font_set}
    if fit:
        t["bestFit"] = True
        t["minFontSize"] = max(9, font // 2)
    return node(name, size, pos, [t], active=active)


def label(name, value="", font=20, font_set="A"):
    return fill(name, [{"type": "Text", "text": value, "fontSize": font, "color": WHITE, "alignment": "MiddleCenter",
                        "fontSet": font_set, "bestFit": True, "minFontSize": 10}])


def image(name, size, pos, color=WHITE, sprite=None, raycast=False, children=(), active=None):
    img = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        img["sprite"] = sprite
    return node(name, size, pos, [img], children, active=active)


def button(name, size, pos, color, target, routine, text_name=None, value="", font=20, extra=()):
    kids = [label(text_name or "Label", value, font)]
    return node(name, size, pos, [{"type": "Image", "color": color},
                                  {"type": "Button", "onClick": [{"target": {"ref": target}, "routine": routine}]}]
                + list(extra), kids)


def dialog(name, frame_size, component, children, dim="#000000a0"):
    """A dialog root with the shared open/close clips and its panel "Frame"."""
    return {
        "name": name,
        "active": False,
        "components": [
            rt((0, 0), (0, 0), (1, 1)),
            {"type": "Image", "color": dim},
            {"type": "DeactiveMessageBox"},
            {"type": "Animator", "unscaledTime": True, "library": {"template": "DialogClips"},
             "states": [{"name": "Hidden"}, {"name": "Open", "clip": "Open", "next": "Shown"}, {"name": "Shown"},
                        {"name": "Close", "clip": "Close", "onEnd": "DeactiveBox"}],
             "transitions": [{"trigger": "TriOpen", "to": "Open"}, {"from": "Open", "trigger": "TriClose", "to": "Close"},
                             {"from": "Shown", "trigger": "TriClose", "to": "Close"}]},
            component,
        ],
        "children": [node("Frame", frame_size, comps=[{"type": "Image", "color": FRAME}], children=children)],
    }


def refs(root, **paths):
    return {k: {"ref": root + "/" + v} for k, v in paths.items()}


def close_x(root, routine, half_w, half_h):
    return button("ButtonClose", (48, 48), (half_w - 30, half_h - 30), RED, root, routine, value="X", font=26)


# ---- quick match -------------------------------------------------------------------

def find_opponents():
    r = "FindOpponentsDialog"
    c = {"type": "MessageFindOpponent"}
    c.update(refs(r, myAvatar="Frame/MyAvatar", enemyAvatar="Frame/EnemyAvatar", iconLoading="Frame/IconLoading",
                  numLoading="Frame/NumLoading", textTitle="Frame/Title", textStatus="Frame/TextStatus",
                  textButtonLobby="Frame/ButtonLobby/TextButtonLobby", textVersus="Frame/Versus"))
    kids = [
        text("Title", (330, 50), (0, 175), font=30),
        close_x(r, "ButtonCloseBox", 210, 220),
        image("MyAvatar", (120, 120), (-120, 70), sprite="avatar"),
        text("Versus", (80, 60), (0, 70), "VS", font=34, color=GOLD),
        image("EnemyAvatar", (120, 120), (120, 70), sprite="avatar"),
        text("NameMe", (150, 30), (-120, -5), "", font=16, color=DIM, fit=False),
        image("IconLoading", (220, 50), (0, -60), color="#ffffff00", children=[
            {"name": "Dots", "components": [rt((0, 0), (0, 0), (1, 1)),
                                            {"type": "Text", "text": "Loading", "fontSize": 22, "color": GOLD,
                                             "alignment": "MiddleCenter", "fontSet": "A"},
                                            {"type": "TextLoading", "startOnEnable": True}]}]),
        text("NumLoading", (120, 90), (0, -60), "3", font=72, color=GOLD, fit=False, active=False),
        text("TextStatus", (380, 40), (0, -120), font=20, color=DIM, font_set="B"),
        button("ButtonLobby", (220, 56), (0, -180), BLUE, r, "ButtonLobby", "TextButtonLobby"),
    ]
    return dialog(r, (420, 440), c, kids)


# ---- lobby -----------------------------------------------------------------------------

def room_row():
    return {
        "name": "RoomRow",
        "comment": "One room of the lobby: its name and players; a tap joins it.",
        "active": False,
        "components": [rt((0, 46), (0, 1), (1, 1), (0.5, 1)), {"type": "LayoutElement", "preferredHeight": 46},
                       {"type": "Image", "color": ROW}, {"type": "Button", "onClick": "ClickButton"},
                       {"type": "ButtonRoom"}],
        "children": [
            node("Name", (-110, 0), (-45, 0), [{"type": "Text", "text": "", "fontSize": 20, "color": WHITE,
                                               "alignment": "MiddleLeft", "fontSet": "B", "bestFit": True,
                                               "minFontSize": 11}], amin=(0, 0), amax=(1, 1)),
            node("Member", (80, 40), (-50, 0), [{"type": "Text", "text": "1/2", "fontSize": 20, "color": GOLD,
                                                "alignment": "MiddleCenter", "fontSet": "A"}],
                 amin=(1, 0.5)),
        ],
    }


def input_field(name, pos, placeholder):
    return node(name, (250, 46), pos, [{"type": "Image", "color": FIELD},
                                        {"type": "InputField", "characterLimit": 16,
                                         "textComponent": {"ref": "./Text"}, "placeholder": {"ref": "./Placeholder"},
                                         "placeholderColor": "#8fa3b8"}],
                [fill("Text", [{"type": "Text", "text": "", "fontSize": 20, "color": WHITE, "alignment": "MiddleLeft",
                                "fontSet": "B"}], inset=16),
                 fill("Placeholder", [{"type": "Text", "text": placeholder, "fontSize": 18, "color": "#8fa3b8",
                                       "alignment": "MiddleLeft", "fontSet": "B"}], inset=16)])


def network():
    r = "NetworkDialog"
    # The race list's board template (BoardList) is set by the scene: it is loaded after this file.
    c = {"type": "MessageNetwork"}
    c.update(refs(r, contentFullA="Frame/PanelNetwork/Rooms/ContentFullA",
                  loadingTextA="Frame/PanelNetwork/Rooms/LoadingTextA",
                  contentFullB="Frame/PanelRanking/ContentFullB", loadingTextB="Frame/PanelRanking/LoadingTextB",
                  inputNamePlay="Frame/PanelNetwork/InputNamePlay", inputNameRoom="Frame/PanelNetwork/InputNameRoom",
                  contentListRoom="Frame/PanelNetwork/Rooms/ContentFullA/Content",
                  quickMessageBox="Frame/QuickMessage", textContentMessage="Frame/QuickMessage/TextContentMessage",
                  panelNetwork="Frame/PanelNetwork", panelRanking="Frame/PanelRanking", textTitle="Frame/Title",
                  textNamePlay="Frame/PanelNetwork/TextNamePlay", textNameRoom="Frame/PanelNetwork/TextNameRoom",
                  textCreate="Frame/PanelNetwork/ButtonCreate/TextCreate",
                  textJoinRandom="Frame/PanelNetwork/ButtonJoinRandom/TextJoinRandom",
                  textTabRooms="Frame/ButtonTabRooms/TextTabRooms",
                  textTabRanking="Frame/ButtonTabRanking/TextTabRanking",
                  textNoRooms="Frame/PanelNetwork/Rooms/TextNoRooms",
                  tabRooms="Frame/ButtonTabRooms", tabRanking="Frame/ButtonTabRanking"))
    c.update({"colorTabActive": ORANGE, "colorTabIdle": "#26405e", "colorTabTextActive": WHITE,
              "colorTabTextIdle": DIM})
    rooms_content = node("Content", (0, 40), comps=[{"type": "VerticalLayoutGroup", "spacing": 4, "paddingTop": 4}],
                         children=[dict(room_row(), name="Item")], amin=(0, 1), amax=(1, 1), pivot=(0.5, 1))
    rooms = node("Rooms", (400, 330), (0, -150), [{"type": "Image", "color": PANEL}], [
        node("ContentFullA", (-8, -8), comps=[{"type": "Image", "color": "#00000000"},
                                              {"type": "ScrollView", "content": {"ref": "./Content"},
                                               "vertical": True, "horizontal": False}],
             children=[rooms_content], amin=(0, 0), amax=(1, 1), active=False),
        fill("LoadingTextA", [{"type": "Text", "text": "Loading", "fontSize": 24, "color": DIM,
                               "alignment": "MiddleCenter", "fontSet": "A"}, {"type": "TextLoading"}]),
        text("TextNoRooms", (360, 60), (0, 0), font=18, color=DIM, font_set="B", active=False),
    ])
    panel_network = fill("PanelNetwork", children=[
        text("TextNamePlay", (140, 40), (-130, 210), font=18, color=DIM, font_set="B", align="MiddleRight"),
        input_field("InputNamePlay", (75, 210), "Player"),
        text("TextNameRoom", (140, 40), (-130, 155), font=18, color=DIM, font_set="B", align="MiddleRight"),
        input_field("InputNameRoom", (75, 155), "Room"),
        button("ButtonCreate", (190, 54), (-100, 85), GREEN, r, "ButtonCreateRoom", "TextCreate"),
        button("ButtonJoinRandom", (190, 54), (100, 85), BLUE, r, "ButtonJoinRandom", "TextJoinRandom"),
        rooms,
    ])
    panel_ranking = fill("PanelRanking", active=False, children=[
        node("ContentFullB", (400, 520), (0, -40), [{"type": "Image", "color": PANEL}]),
        text("LoadingTextB", (300, 50), (0, -40), "Loading", font=24, color=DIM, fit=False),
    ])
    panel_ranking["children"][1]["components"].append({"type": "TextLoading"})
    kids = [
        text("Title", (330, 50), (0, 315), font=30),
        close_x(r, "ButtonCloseBox", 220, 350),
        button("ButtonTabRooms", (190, 46), (-100, 262), ORANGE, r, "ButtonNetwork", "TextTabRooms", font=18),
        button("ButtonTabRanking", (190, 46), (100, 262), "#26405e", r, "ButtonRanking", "TextTabRanking", font=18),
        panel_network,
        panel_ranking,
        node("QuickMessage", (400, 90), (0, 0), [{"type": "Image", "color": "#000000e0", "raycastTarget": False}],
             [fill("TextContentMessage", [{"type": "Text", "text": "", "fontSize": 20, "color": GOLD,
                                          "alignment": "MiddleCenter", "fontSet": "B", "bestFit": True,
                                          "minFontSize": 11}], inset=20)], active=False),
    ]
    return dialog(r, (440, 700), c, kids)


# ---- room ------------------------------------------------------------------------------

def room():
    r = "RoomDialog"
    c = {"type": "MessageRoom"}
    c.update(refs(r, textTitleMessage="Frame/TextTitleMessage", nameCompetitor="Frame/Competitor/NameCompetitor",
                  butKick="Frame/ButtonKick", butStart="Frame/ButtonStart", textCaption="Frame/Caption",
                  textKick="Frame/ButtonKick/TextKick", textStart="Frame/ButtonStart/TextStart",
                  textClose="Frame/ButtonLeave/TextClose", textWaiting="Frame/TextWaiting"))
    kids = [
        text("Caption", (300, 46), (0, 150), font=30),
        text("TextTitleMessage", (380, 40), (0, 100), font=24, color=GOLD, font_set="B"),
        node("Competitor", (360, 70), (0, 30), [{"type": "Image", "color": PANEL}], [
            image("Avatar", (56, 56), (-140, 0), sprite="avatar"),
            text("NameCompetitor", (260, 50), (30, 0), "COMPETITOR", font=24, font_set="B")]),
        text("TextWaiting", (380, 36), (-0, -30), font=17, color=DIM, font_set="B"),
        button("ButtonKick", (150, 54), (-90, -90), RED, r, "ButtonKick", "TextKick"),
        button("ButtonStart", (150, 54), (90, -90), GREEN, r, "ButtonStart", "TextStart"),
        button("ButtonLeave", (200, 50), (0, -155), BLUE, r, "ButtonClose", "TextClose"),
    ]
    return dialog(r, (420, 380), c, kids)


# ---- result box ---------------------------------------------------------------------------

def result_online():
    r = "ResultOnlineDialog"
    c = {"type": "MessageResultOnline"}
    c.update(refs(r, textButton="Frame/ButtonOkay/TextButton", textTitle="Frame/Title", textResult="Frame/TextResult"))
    # the number is the run's score: it says so
    caption = text("CaptionScore", (300, 24), (0, 44), "SCORE", font=18, color=DIM)
    caption["components"].append({"type": "LocalizedText", "textName": "topScore"})
    kids = [
        text("Title", (300, 44), (0, 82), font=28),
        caption,
        text("TextResult", (300, 50), (0, 12), "0", font=40, color=GOLD, fit=False),
        button("ButtonOkay", (200, 56), (0, -68), GREEN, r, "ButtonOkayClick", "TextButton", font=22),
    ]
    box = dialog(r, (340, 230), c, kids, dim="#00000000")
    box["children"][0]["position"] = [0, -250, 0]
    # The result stage: a tint over the screen and a glow around the box,
    # green and gold on a win, red and grey on a loss.
    box["components"].append({"type": "ColorBGWinLose", "matBackground": {"ref": r + "/Stage"},
                              "matGlow": {"ref": r + "/Glow"}, "winBackground": WIN_STAGE,
                              "loseBackground": LOSE_STAGE, "winGlow": WIN_GLOW, "loseGlow": LOSE_GLOW})
    stage = fill("Stage", [{"type": "Image", "color": WIN_STAGE, "raycastTarget": False}])
    glow = node("Glow", (362, 252), (0, -250), [{"type": "Image", "color": WIN_GLOW, "raycastTarget": False}])
    box["children"] = [stage, glow] + box["children"]
    return box


# ---- win or lose banner --------------------------------------------------------------------

def win_lose_banner():
    # The race's result over the stopped run, from the effect's end until
    # OKAY: a band across the screen, the words on it and, on a milestone
    # win, its title and coins in a row below them. Child 1 holds the three
    # texts in that order; it pops in and holds (the reset hides it).
    pop = {"name": "Run", "length": 0.4, "wrap": "Once",
           "curves": [{"path": "Holder", "property": "scale",
                       "keys": [[0, [0.3, 0.3, 1]], [0.25, [1.15, 1.15, 1]], [0.4, [1, 1, 1]]]},
                      {"path": "Ribbon", "property": "scale", "keys": [[0, [0, 1, 1]], [0.25, [1, 1, 1]]]}]}
    row_y = -46
    return {
        "name": "PanelTextEffectWinLose",
        "comment": "The race's win or lose banner; shown by the result, held until the home screen comes back.",
        "components": [
            {"type": "PlayAudioOnEnable"},
            rt((0, 150), (0, 0.5), (1, 0.5)),
            # Unscaled: a crash may slow the world's time as the result comes.
            {"type": "Animator", "unscaledTime": True, "clips": [pop],
             "states": [{"name": "TextEffectWinLoseRun", "clip": "Run"}], "transitions": []},
        ],
        "children": [
            # Near black and edged in light, so red and green both read on it
            # under the result's tint.
            fill("Ribbon", [{"type": "Image", "color": "#05080ef2", "raycastTarget": False}], children=[
                node("EdgeTop", (0, 4), comps=[{"type": "Image", "color": "#ffffffc8", "raycastTarget": False}],
                     amin=(0, 1), amax=(1, 1), pivot=(0.5, 1)),
                node("EdgeBottom", (0, 4), comps=[{"type": "Image", "color": "#ffffffc8", "raycastTarget": False}],
                     amin=(0, 0), amax=(1, 0), pivot=(0.5, 0)),
            ]),
            node("Holder", (460, 150), children=[
                text("Title", (440, 84), (0, 14), font=66),
                text("Milestone", (210, 34), (-112, row_y), font=26, active=False),
                text("Coins", (210, 34), (112, row_y), font=26, color=GOLD, active=False),
            ]),
        ],
    }


# ---- live view ---------------------------------------------------------------------------

def effect_clips():
    # The result over the live view: the picture darkens, the words grow in
    # and hold, and the end hands over to the result box. Idle puts the
    # picture back for the next race.
    def clip(name):
        return {"name": name, "length": 1.6, "wrap": "Once",
                "curves": [{"path": "TextMessage", "property": "scale",
                            "keys": [[0, [0.2, 0.2, 1]], [0.25, [1.25, 1.25, 1]], [0.4, [1, 1, 1]], [1.6, [1, 1, 1]]]},
                           {"path": "Shade", "property": "active", "keys": [[0, True]]}]}
    idle = {"name": "Idle", "length": 0.01, "wrap": "Once",
            "curves": [{"path": "Shade", "property": "active", "keys": [[0, False]]}]}
    return {"name": "RaceEffectClips", "components": [{"type": "ClipLibrary", "clips": [clip("Win"), clip("Lose"), idle]}]}


def panel_view_enemy():
    r = "PanelViewEnemyRace"
    c = {"type": "RunEffectViewEnemy"}
    c.update(refs(r, textMessage="TextMessage", avatarEnemy="Avatar", imageCheck="LiveView",
                  imageLoading="LiveView/Waiting"))
    return {
        "name": r,
        "comment": "The opponent's live view in the run screen's corner, with the race's result effect over it.",
        "active": False,
        "components": [
            rt((LIVE_W + 12, LIVE_H + 12), (1, 1), (1, 1), (1, 1)),
            {"type": "Image", "color": "#000000b0", "raycastTarget": False},
            {"type": "Animator", "library": {"template": "RaceEffectClips"},
             "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Win", "clip": "Win", "onEnd": "HideEffect"},
                        {"name": "Lose", "clip": "Lose", "onEnd": "HideEffect"}],
             "transitions": [{"trigger": "TriWin", "to": "Win"}, {"trigger": "TriLose", "to": "Lose"},
                             {"trigger": "TriClose", "to": "Idle"}]},
            c,
        ],
        "children": [
            node("LiveView", (LIVE_W, LIVE_H), (0, 0), [{"type": "Image", "color": WHITE, "raycastTarget": False}], [
                fill("Waiting", [{"type": "Text", "text": "...", "fontSize": 30, "color": DIM,
                                  "alignment": "MiddleCenter", "fontSet": "A"}])]),
            image("Avatar", (40, 40), (-LIVE_W / 2 + 16, LIVE_H / 2 - 16), sprite="avatar"),
            # The words sit on a darkened picture, inside the panel (its
            # right edge is the screen's).
            node("Shade", (LIVE_W, LIVE_H), (0, 0), [{"type": "Image", "color": "#000000a0", "raycastTarget": False}],
                 active=False),
            node("TextMessage", (LIVE_W, 110), (0, 0),
                 [{"type": "Text", "text": "", "fontSize": 36, "color": GREEN, "alignment": "MiddleCenter",
                   "fontSet": "A", "bestFit": True, "minFontSize": 18}], active=False),
        ],
    }


def stream_object(name):
    # Both ways of carrying the view: the setting race.live_view picks the
    # writer's; the reader takes either.
    view = {"myRender": "raceLiveView", "widthImage": LIVE_W, "heighImage": LIVE_H, "quality": 60, "maxPing": 500}
    return {"name": name, "comment": "A live view of the race (made on both devices by name), by stream or by calls.",
            "active": False,
            "components": [dict({"type": "SendViewEnemyNew"}, **view), dict({"type": "SendViewEnemy"}, **view)]}


def main():
    data = {
        "comment": "The online race: quick match, lobby, room, result box, live-view panel and streams. "
                   "Written by make_race.py; edit that and run it.",
        "templates": [find_opponents(), room_row(), network(), room(), result_online(), win_lose_banner(), effect_clips(),
                      panel_view_enemy(), stream_object("PreSyncServer"), stream_object("PreSyncClient")],
    }
    with open(os.path.join(HERE, "race.json"), "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")
    # the buttons' and frames' pictures, as on every other dialog
    style_widgets.main([os.path.join(HERE, "race.json")])


if __name__ == "__main__":
    main()
