#!/usr/bin/env python3
"""Writes the dialog icons next to this script, with the shapes and the
drawing of make_icons.py: resume (the pause dialog's big play button),
gear (settings), home, video (share video) and star (the rating dialog).

    python3 make_dialog_icons.py          # all of them
    python3 make_dialog_icons.py star     # only the ones named
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_icons import (HERE, Box, Circle, Poly, draw, radial, shine, solid, star,  # noqa: E402
                        vgrad)


def resume():
    # A rounded play triangle, a little right of centre so it looks centred.
    tri = Poly([(40, 22), (108, 64), (40, 106)])
    parts = [
        (tri, vgrad("#ffffff", "#d9f7e3", 22, 106)),
        shine(Poly([(48, 36), (80, 56), (48, 56)]), 0.5),
    ]
    return draw(parts)


def gear():
    # Eight teeth round a ring.
    body = Circle(64, 64, 38)
    for k in range(8):
        a = math.radians(k * 45.0)
        body = body | Box(64 + 44 * math.cos(a), 64 + 44 * math.sin(a), 11, 11, 3, k * 45.0)
    ring = body - Circle(64, 64, 16)
    parts = [(ring, vgrad("#f4f7fb", "#b8c6d6", 10, 118))]
    return draw(parts)


def home():
    # A house: roof, walls and a door.
    roof = Poly([(64, 14), (118, 62), (10, 62)])
    walls = Box(64, 84, 38, 28, 4)
    door = Box(64, 96, 10, 16, 3)
    parts = [
        (roof, vgrad("#ffffff", "#ffe0b8", 14, 62)),
        (walls - door, vgrad("#ffffff", "#e8edf3", 56, 112)),
    ]
    return draw(parts)


def video():
    # A film camera: a body and a lens cone.
    body = Box(52, 64, 38, 28, 8)
    lens = Poly([(88, 64), (120, 40), (120, 88)])
    parts = [
        (body | lens, vgrad("#ffffff", "#dfe6ee", 36, 92)),
        (Circle(52, 64, 10), solid("#1c1a2e"), False),
    ]
    return draw(parts)


def star_icon():
    s = Poly(star(64, 68, 58, 25))
    parts = [
        (s, radial("#fff6a0", "#ffb300", (56, 52), 70)),
        shine(Poly(star(58, 60, 22, 10)), 0.35),
    ]
    return draw(parts)


ICONS = {"resume": resume, "gear": gear, "home": home, "video": video, "star": star_icon}


def main(names):
    for name in names or ICONS:
        if name not in ICONS:
            sys.exit("make_dialog_icons.py: no icon called %r (have %s)" % (name, ", ".join(ICONS)))
        path = os.path.join(HERE, name + ".png")
        ICONS[name]().png(path)
        print("wrote", os.path.relpath(path))


if __name__ == "__main__":
    main(sys.argv[1:])
