#!/usr/bin/env python3
"""Writes goals.json next to this script: the road models of the mission item
kinds (MissionCan, MissionHeadphones, MissionTrophy, MissionBall, in the
order of listMissions in MainGame.json) and of the challenge letters
LetterA to LetterZ. Each model stands about 1.2 high around its origin; the
road collectible (ItemMissions, ItemChallenge in segments/05_goals.json)
spins a copy of it.

Letters are strokes on a 4 x 6 grid, each stroke one box turned in the
letter's plane, so they read from the front and from behind as the model
spins. Python 3 standard library only.

    python3 make_goal_models.py
"""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def part(name, mesh, size, pos, color, rot=None):
    c = {"type": "MeshRenderer", "mesh": mesh, "size": [round(v, 3) for v in size], "color": color,
         "material": "emissive"}
    o = {"name": name, "position": [round(v, 3) for v in pos], "components": [c]}
    if rot:
        o["rotation"] = [round(v, 2) for v in rot]
    return o


def model(name, comment, parts):
    return {"name": name, "comment": comment, "children": parts}


def can():
    red, silver, white = "#e8322b", "#d9d9d9", "#ffffff"
    return model("MissionCan", "soda can", [
        part("Body", "cylinder", (0.55, 0.84, 0.55), (0, 0, 0), red),
        part("Band", "cylinder", (0.57, 0.2, 0.57), (0, 0.04, 0), white),
        part("Top", "cylinder", (0.5, 0.08, 0.5), (0, 0.45, 0), silver),
        part("Bottom", "cylinder", (0.5, 0.08, 0.5), (0, -0.45, 0), silver),
        part("Pull", "box", (0.14, 0.03, 0.08), (0.08, 0.5, 0), "#8c8c8c"),
    ])


def headphones():
    band, cup, pad = "#34343e", "#1fd6ff", "#0f5f7a"
    parts = []
    # the band: a half circle of short boxes
    n = 7
    for i in range(n):
        a = math.pi * (i + 0.5) / n
        x, y = -0.4 * math.cos(a), 0.12 + 0.4 * math.sin(a)
        parts.append(part("Band%d" % i, "box", (0.2, 0.09, 0.14), (x, y, 0), band, (0, 0, math.degrees(a) - 90)))
    for side, x in (("Left", -0.42), ("Right", 0.42)):
        parts.append(part("Cup" + side, "cylinder", (0.4, 0.16, 0.4), (x, -0.12, 0), cup, (0, 0, 90)))
        parts.append(part("Pad" + side, "cylinder", (0.3, 0.06, 0.3), (x - math.copysign(0.1, x), -0.12, 0), pad,
                          (0, 0, 90)))
    return model("MissionHeadphones", "headphones", parts)


def trophy():
    gold, wood = "#ffc21a", "#7a4e2d"
    return model("MissionTrophy", "trophy cup", [
        part("Cup", "cylinder", (0.56, 0.42, 0.56), (0, 0.28, 0), gold),
        part("Rim", "cylinder", (0.64, 0.06, 0.64), (0, 0.5, 0), "#ffe27a"),
        part("Bowl", "sphere", (0.56, 0.3, 0.56), (0, 0.08, 0), gold),
        part("HandleLeft", "box", (0.08, 0.3, 0.08), (-0.4, 0.3, 0), gold),
        part("HandleLeftTop", "box", (0.14, 0.07, 0.08), (-0.34, 0.42, 0), gold),
        part("HandleLeftLow", "box", (0.14, 0.07, 0.08), (-0.34, 0.18, 0), gold),
        part("HandleRight", "box", (0.08, 0.3, 0.08), (0.4, 0.3, 0), gold),
        part("HandleRightTop", "box", (0.14, 0.07, 0.08), (0.34, 0.42, 0), gold),
        part("HandleRightLow", "box", (0.14, 0.07, 0.08), (0.34, 0.18, 0), gold),
        part("Stem", "cylinder", (0.12, 0.3, 0.12), (0, -0.15, 0), gold),
        part("Foot", "cylinder", (0.34, 0.06, 0.34), (0, -0.31, 0), gold),
        part("Base", "box", (0.52, 0.2, 0.4), (0, -0.44, 0), wood),
        part("Plate", "box", (0.26, 0.08, 0.02), (0, -0.44, 0.205), "#ffd21f"),
    ])


def ball():
    seam = "#3a1c08"
    return model("MissionBall", "basketball", [
        part("Ball", "sphere", (0.8, 0.8, 0.8), (0, 0, 0), "#ff7a1a"),
        # discs through the centre: only their rims show, as the seams
        part("SeamEquator", "cylinder", (0.82, 0.03, 0.82), (0, 0, 0), seam),
        part("SeamFront", "cylinder", (0.82, 0.03, 0.82), (0, 0, 0), seam, (90, 0, 0)),
        part("SeamSide", "cylinder", (0.82, 0.03, 0.82), (0, 0, 0), seam, (0, 0, 90)),
    ])


# Strokes of each letter on a 4 wide, 6 high grid (y up); a stroke is a
# polyline.
LETTERS = {
    "A": [[(0, 0), (2, 6), (4, 0)], [(1, 2.4), (3, 2.4)]],
    "B": [[(0, 0), (0, 6), (2.8, 6), (3.6, 5.2), (3.6, 3.8), (2.8, 3), (0, 3)],
          [(2.8, 3), (4, 2.1), (4, 0.9), (3.1, 0), (0, 0)]],
    "C": [[(4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0), (3, 0), (4, 1)]],
    "D": [[(0, 0), (0, 6), (2.4, 6), (4, 4.4), (4, 1.6), (2.4, 0), (0, 0)]],
    "E": [[(4, 6), (0, 6), (0, 0), (4, 0)], [(0, 3), (3, 3)]],
    "F": [[(4, 6), (0, 6), (0, 0)], [(0, 3), (3, 3)]],
    "G": [[(4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0), (3, 0), (4, 1), (4, 2.8), (2.2, 2.8)]],
    "H": [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    "I": [[(2, 0), (2, 6)], [(0.8, 6), (3.2, 6)], [(0.8, 0), (3.2, 0)]],
    "J": [[(1.4, 6), (4, 6), (4, 1), (3, 0), (1, 0), (0, 1), (0, 2)]],
    "K": [[(0, 0), (0, 6)], [(4, 6), (0, 2.4)], [(1.4, 3.5), (4, 0)]],
    "L": [[(0, 6), (0, 0), (4, 0)]],
    "M": [[(0, 0), (0, 6), (2, 2.6), (4, 6), (4, 0)]],
    "N": [[(0, 0), (0, 6), (4, 0), (4, 6)]],
    "O": [[(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)]],
    "P": [[(0, 0), (0, 6), (3, 6), (4, 5), (4, 3.8), (3, 2.8), (0, 2.8)]],
    "Q": [[(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)], [(2.4, 1.6), (4.2, -0.4)]],
    "R": [[(0, 0), (0, 6), (3, 6), (4, 5), (4, 3.8), (3, 2.8), (0, 2.8)], [(1.8, 2.8), (4, 0)]],
    "S": [[(4, 5), (3, 6), (1, 6), (0, 5), (0, 4), (1, 3), (3, 3), (4, 2), (4, 1), (3, 0), (1, 0), (0, 1)]],
    "T": [[(0, 6), (4, 6)], [(2, 6), (2, 0)]],
    "U": [[(0, 6), (0, 1), (1, 0), (3, 0), (4, 1), (4, 6)]],
    "V": [[(0, 6), (2, 0), (4, 6)]],
    "W": [[(0, 6), (1, 0), (2, 4), (3, 0), (4, 6)]],
    "X": [[(0, 0), (4, 6)], [(0, 6), (4, 0)]],
    "Y": [[(0, 6), (2, 3), (4, 6)], [(2, 3), (2, 0)]],
    "Z": [[(0, 6), (4, 6), (0, 0), (4, 0)]],
}
UNIT = 0.2       # grid step in metres: letters 0.8 wide, 1.2 high
THICK = 0.17     # stroke width
DEPTH = 0.24
COLORS = ["#ffcf1f", "#3fd0ff", "#ff6fb0", "#7be35a"]  # turn by turn, so a word on the road is lively


def letter(ch, color):
    parts = []
    for s, stroke in enumerate(LETTERS[ch]):
        for i, (a, b) in enumerate(zip(stroke, stroke[1:])):
            ax, ay = (a[0] - 2) * UNIT, (a[1] - 3) * UNIT
            bx, by = (b[0] - 2) * UNIT, (b[1] - 3) * UNIT
            length = math.hypot(bx - ax, by - ay) + THICK * 0.9  # overlaps close the joints
            angle = math.degrees(math.atan2(by - ay, bx - ax))
            parts.append(part("S%d_%d" % (s, i), "box", (length, THICK, DEPTH), ((ax + bx) / 2, (ay + by) / 2, 0),
                              color, (0, 0, angle) if abs(angle) > 1e-6 else None))
    return model("Letter" + ch, "challenge letter " + ch, parts)


def main():
    templates = [can(), headphones(), trophy(), ball()]
    templates += [letter(ch, COLORS[i % len(COLORS)]) for i, ch in enumerate(sorted(LETTERS))]
    doc = {"comment": "Road models of the mission item kinds and the challenge letters A to Z; written by "
                      "make_goal_models.py, edit that and run it again.",
           "templates": templates}
    path = os.path.join(HERE, "goals.json")
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(path))


if __name__ == "__main__":
    main()
