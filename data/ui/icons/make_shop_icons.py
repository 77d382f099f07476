#!/usr/bin/env python3
"""Writes the shop's and the selection page's icons next to this script,
with the shapes and drawing of make_icons.py: coin (the coin counters and
prices), chestbox (the chest box good), sale (the sale badge of a hero or
hoverboard on offer).

    python3 make_shop_icons.py
"""
import os
import sys

from make_icons import (HERE, Box, Circle, Poly, draw, grad, radial, shine, star, vgrad)


def coin():
    # A gold coin seen face on, with a raised rim and a star stamped in.
    rim = Circle(64, 64, 54)
    face = Circle(64, 64, 42)
    parts = [
        (rim, grad("#ffe066", "#c98a00", (20, 20), (110, 110))),
        (face, radial("#fff3a6", "#f0b400", (50, 48), 60), False),
        (Poly(star(64, 66, 26, 11)), vgrad("#ffd23a", "#d08f00", 40, 92), False),
        shine(Circle(46, 42, 9), 0.55),
    ]
    return draw(parts)


def chestbox():
    # A wooden chest with gold bands and a lock.
    body = Box(64, 80, 48, 30, 6)
    lid = Box(64, 42, 48, 16, 10)
    band = Box(40, 64, 5, 48, 1) | Box(88, 64, 5, 48, 1)
    lock = Box(64, 66, 10, 12, 3)
    parts = [
        (body, vgrad("#b5652b", "#6e3512", 50, 110)),
        (lid, vgrad("#d07a38", "#8a441a", 26, 58)),
        (band, vgrad("#ffe27a", "#c68a00", 16, 112), False),
        (lock, vgrad("#fff3a6", "#d99200", 54, 78), False),
        shine(Box(64, 34, 40, 3, 2), 0.4),
    ]
    return draw(parts)


def sale():
    # A red burst, the badge of a hero or board on offer.
    burst = Poly(star(64, 64, 58, 46, n=14))
    ring = Circle(64, 64, 36) - Circle(64, 64, 30)
    dot = Circle(64, 64, 10)
    parts = [
        (burst, radial("#ff6b5e", "#c4161c", (50, 46), 70)),
        (ring, vgrad("#ffffff", "#ffd9d6", 28, 100), False),
        (dot, vgrad("#ffffff", "#ffd9d6", 54, 74), False),
        shine(Circle(44, 40, 8), 0.5),
    ]
    return draw(parts)


ICONS = {"coin": coin, "chestbox": chestbox, "sale": sale}


def main(names):
    for name in names or ICONS:
        if name not in ICONS:
            sys.exit("make_shop_icons.py: no icon called %r (have %s)" % (name, ", ".join(ICONS)))
        path = os.path.join(HERE, name + ".png")
        ICONS[name]().png(path)
        print("wrote", os.path.relpath(path))


if __name__ == "__main__":
    main(sys.argv[1:])
