#!/usr/bin/env python3
"""Writes the interface's frames, NAME.png (128x128 RGBA), next to this
script: nine-slice panels and buttons (Image type "Sliced", border 40 picture
pixels), the HUD's backing plate and the save-me countdown ring. They are
near-white so an image's colour tints them: one picture serves every panel
and button colour. The shading is baked in: a panel is lit from above, a
button stands on a darker lip that sinks in when pressed.

    python3 make_panels.py            # all frames
    python3 make_panels.py button     # only the ones named

Shares the signed-distance drawing of make_icons.py.
"""
import os
import sys

import make_icons as mi

HERE = os.path.dirname(os.path.abspath(__file__))
S = mi.SIZE          # 128
R = 30.0             # corner radius of panels and buttons, picture pixels


def rounded(inset, dy=0.0, r=R):
    """A rounded rectangle over the whole picture, inset pixels in from each side."""
    h = S / 2 - inset
    return mi.Box(S / 2, S / 2 + dy, h, h, max(2.0, r - inset))


def panel():
    cv = mi.Canvas()
    # a soft shadow inside the picture's edge, then the dark rim, then the
    # body lit from above with a bright line along its top inner edge
    cv.fill(rounded(2, 3), mi.solid("#000000"), soft=4.0, alpha=0.35)
    cv.fill(rounded(4), mi.solid("#10142a"))
    cv.fill(rounded(7), mi.vgrad("#ffffff", "#c9cede", 8, S - 8))
    cv.fill(mi.Cut(rounded(9), rounded(11, 2.5)), mi.solid("#ffffff"), alpha=0.55)
    return cv


def button_face(lip, face_top, face_bottom, gloss):
    cv = mi.Canvas()
    cv.fill(rounded(3, 3), mi.solid("#000000"), soft=4.0, alpha=0.3)
    cv.fill(rounded(5), mi.solid("#10142a"))
    # the lip: the button's side, seen below its face
    cv.fill(rounded(8), mi.solid("#8a8fa0"))
    face = mi.Box(S / 2, S / 2 - lip / 2, S / 2 - 8, S / 2 - 8 - lip / 2, R - 8)
    cv.fill(face, mi.vgrad(face_top, face_bottom, 8, S - 8 - lip))
    if gloss:
        band = mi.Both(face, mi.Box(S / 2, 8 + (S / 2 - 8) * 0.45, S / 2, (S / 2 - 8) * 0.45))
        cv.fill(band, mi.solid("#ffffff"), alpha=0.28)
    return cv


def button():
    return button_face(10, "#ffffff", "#d7dae4", True)


def button_pressed():
    # pressed: the face has gone down onto its lip and lost its light
    cv = button_face(3, "#dcdfe8", "#c3c7d3", False)
    return cv


def button_disabled():
    return button_face(6, "#b9bcc6", "#a9acb6", False)


def plate():
    """The HUD's backing: a dark glass plate that keeps numbers readable over the sky."""
    cv = mi.Canvas()
    cv.fill(rounded(3), mi.solid("#000000"), alpha=0.5)
    cv.fill(mi.Cut(rounded(3), rounded(6)), mi.solid("#ffffff"), alpha=0.35)
    return cv


def ring():
    """A thick ring with round shading; a radial fill of it is the save-me countdown."""
    cv = mi.Canvas()
    c = S / 2
    outer, inner = mi.Circle(c, c, S / 2 - 3), mi.Circle(c, c, S / 2 - 19)
    cv.fill(mi.Cut(outer, inner), mi.radial("#ffffff", "#c8ccd8", (c, c - 30), S / 2 + 10))
    return cv


def ring_back():
    """The ring's track: the part of the countdown already gone."""
    cv = mi.Canvas()
    c = S / 2
    cv.fill(mi.Circle(c, c, S / 2 - 1), mi.solid("#10142a"), alpha=0.85)
    cv.fill(mi.Cut(mi.Circle(c, c, S / 2 - 5), mi.Circle(c, c, S / 2 - 17)), mi.solid("#ffffff"), alpha=0.18)
    return cv


FRAMES = {
    "panel": panel,
    "button": button,
    "button_pressed": button_pressed,
    "button_disabled": button_disabled,
    "plate": plate,
    "ring": ring,
    "ring_back": ring_back,
}


def main(names):
    for name in names or FRAMES:
        if name not in FRAMES:
            sys.exit("make_panels.py: no frame called %r (have %s)" % (name, ", ".join(FRAMES)))
        path = os.path.join(HERE, name + ".png")
        FRAMES[name]().png(path)
        print("wrote", os.path.relpath(path))


if __name__ == "__main__":
    main(sys.argv[1:])
