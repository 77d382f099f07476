#!/usr/bin/env python3
"""Writes the looks of the power-ups: the models lying on the road (the
"Mesh" child of each Item* template in ../segments/00_pieces.json) and the
ones the hero wears (the Worn* templates in items.json). Only those parts of
the two files change; everything else in them stays as it is. Run it after
changing a model here.

Each power-up has one design drawn at two sizes, so the one on the road and
the one on the hero are the same thing, and both follow the run screen's
icon of it (data/ui/icons): a red U magnet with silver poles, a red sneaker
with a white sole and wings, a pair of silver tanks with red bands and
flames, "x2" on an orange badge, a blue key with a ring and teeth, a purple
box with a gold ribbon and a question mark, a gold star with a green arrow,
a white rocket with a red nose, a purple hoverbike with cyan pads.

The road models are about 1 across and centred on the item (the blob shadow
lies 0.95 below); they turn about y, so every one reads from the side as
well as from the front. Bodies are lit (their shading shows the shape at
phone size); lights, flames and glyphs glow.
"""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
PIECES = os.path.join(HERE, "..", "segments", "00_pieces.json")
ITEMS = os.path.join(HERE, "items.json")

RED = "#e8322b"
SILVER = "#dfe4ea"
WHITE = "#f7f7f7"
GOLD = "#ffc21f"


def part(name, mesh, pos, size, color, material="standard", rotation=None, k=1.0):
    o = {"name": name, "position": [round(v * k, 4) for v in pos],
         "components": [{"type": "MeshRenderer", "mesh": mesh, "size": [round(v * k, 4) for v in size],
                         "color": color, "material": material}]}
    if rotation:
        o["rotation"] = list(rotation)
    return o


def magnet(k=1.0):
    # A U opening upwards in the x-y plane: the arch's bow hangs below, two
    # round arms rise from its ends to the silver poles.
    p = [part("Bow", "arch", (0, -0.1, 0), (1.04, 1.04, 1.04), RED, rotation=(90, 0, 0), k=k)]
    for x, s in ((-0.39, "L"), (0.39, "R")):
        p.append(part("Arm" + s, "cylinder", (x, 0.12, 0), (0.26, 0.44, 0.26), RED, k=k))
        p.append(part("Pole" + s, "cylinder", (x, 0.43, 0), (0.27, 0.18, 0.27), SILVER, k=k))
    p.append(part("Shine", "box", (-0.47, -0.02, -0.06), (0.05, 0.3, 0.06), "#ff8a80", "emissive", k=k))
    return p


def sneaker(k=1.0, wings_side=(-1, 1)):
    # Toe towards +x: the side view is the one a shoe is known by.
    p = [part("Sole", "box", (-0.05, -0.3, 0), (0.8, 0.12, 0.4), WHITE, k=k),
         part("Toe", "cylinder", (0.35, -0.3, 0), (0.4, 0.12, 0.4), WHITE, k=k),
         part("Heel", "cylinder", (-0.45, -0.3, 0), (0.4, 0.12, 0.4), WHITE, k=k),
         part("Stripe", "box", (-0.05, -0.3, 0), (0.82, 0.04, 0.41), GOLD, "emissive", k=k),
         part("Upper", "box", (-0.22, -0.07, 0), (0.5, 0.36, 0.38), RED, k=k),
         part("Cap", "sphere", (0.18, -0.17, 0), (0.58, 0.34, 0.38), RED, k=k),
         part("HeelBack", "cylinder", (-0.45, -0.07, 0), (0.34, 0.36, 0.38), RED, k=k),
         part("Collar", "box", (-0.28, 0.12, 0), (0.34, 0.04, 0.3), "#7a1410", k=k)]
    for i, x in enumerate((0.0, 0.1, 0.2)):
        p.append(part("Lace%d" % i, "box", (x, 0.02 - x * 0.45, 0), (0.05, 0.04, 0.3), WHITE, "emissive",
                      rotation=(0, 0, -25), k=k))
    # Two swept-back wings at the heel, one on each side.
    for side in wings_side:
        z = 0.21 * side
        for i, (y, a, L) in enumerate(((0.12, 40, 0.42), (0.02, 55, 0.36), (-0.07, 70, 0.28))):
            p.append(part("Wing%s%d" % ("L" if side < 0 else "R", i), "capsule", (-0.42 - L * 0.25, y, z),
                          (0.1, L, 0.04), "#ffffff", "emissive", rotation=(0, 0, a), k=k))
    return p


def jetpack(k=1.0):
    # Two silver tanks with red bands on a dark plate, flames below.
    p = [part("Plate", "box", (0, 0.05, 0.14), (0.56, 0.7, 0.08), "#3a3f4a", k=k)]
    for x, s in ((-0.17, "L"), (0.17, "R")):
        p += [part("Tank" + s, "capsule", (x, 0.05, 0), (0.3, 0.86, 0.3), SILVER, k=k),
              part("BandA" + s, "cylinder", (x, 0.2, 0), (0.31, 0.06, 0.31), RED, k=k),
              part("BandB" + s, "cylinder", (x, 0.06, 0), (0.31, 0.06, 0.31), RED, k=k),
              part("Nozzle" + s, "cone", (x, -0.42, 0), (0.2, 0.14, 0.2), "#4a4f5a", rotation=(180, 0, 0), k=k),
              part("Flame" + s, "cone", (x, -0.62, 0), (0.2, 0.34, 0.2), "#ff7a1a", "emissive",
                   rotation=(180, 0, 0), k=k),
              part("Core" + s, "cone", (x, -0.58, 0), (0.11, 0.22, 0.11), "#ffe66b", "emissive",
                   rotation=(180, 0, 0), k=k)]
    return p


def multiplier():
    # "x2" on a round orange badge facing the hero (-z).
    p = [part("Badge", "cylinder", (0, 0, 0.04), (1.0, 0.12, 1.0), "#ff8c1a", rotation=(90, 0, 0)),
         part("Rim", "ring", (0, 0, 0.0), (1.02, 0.5, 1.02), GOLD, rotation=(90, 0, 0))]
    # the x: two crossed bars; the 2: five strokes
    for n, r in (("XA", 40), ("XB", -40)):
        p.append(part(n, "box", (-0.2, -0.1, -0.05), (0.08, 0.34, 0.06), WHITE, "emissive", rotation=(0, 0, r)))
    for n, pos, size in (("Top", (0.17, 0.22, -0.05), (0.28, 0.08, 0.06)),
                         ("Right", (0.28, 0.12, -0.05), (0.08, 0.22, 0.06)),
                         ("Mid", (0.17, 0.0, -0.05), (0.28, 0.08, 0.06)),
                         ("Left", (0.06, -0.12, -0.05), (0.08, 0.22, 0.06)),
                         ("Bottom", (0.17, -0.22, -0.05), (0.28, 0.08, 0.06))):
        p.append(part("Two" + n, "box", pos, size, WHITE, "emissive"))
    return p


def key():
    blue = "#3fa9ff"
    return [part("Ring", "ring", (0, 0.27, 0), (0.5, 0.5, 0.5), blue, rotation=(90, 0, 0)),
            part("Shaft", "cylinder", (0, -0.14, 0), (0.12, 0.62, 0.12), blue),
            part("ToothA", "box", (0.1, -0.38, 0), (0.16, 0.08, 0.1), blue),
            part("ToothB", "box", (0.08, -0.24, 0), (0.12, 0.07, 0.1), blue),
            part("Gem", "sphere", (0, 0.27, 0), (0.14, 0.14, 0.14), "#c9ecff", "emissive")]


def mystery_box():
    purple = "#9a45f0"
    p = [part("Box", "box", (0, 0, 0), (0.8, 0.8, 0.8), purple),
         part("BandA", "box", (0, 0, 0), (0.84, 0.8, 0.16), GOLD),
         part("BandB", "box", (0, 0, 0), (0.16, 0.8, 0.84), GOLD),
         part("BowL", "sphere", (-0.12, 0.45, 0), (0.22, 0.14, 0.14), GOLD, rotation=(0, 0, 25)),
         part("BowR", "sphere", (0.12, 0.45, 0), (0.22, 0.14, 0.14), GOLD, rotation=(0, 0, -25))]
    # a question mark on the front and back, either side of the ribbon
    for face, z in (("F", -0.41), ("B", 0.41)):
        for side in (-1, 1):
            x = 0.21 * side
            for n, pos, size in (("Top", (x, 0.2, z), (0.16, 0.05, 0.02)),
                                 ("Right", (x + 0.06, 0.13, z), (0.05, 0.12, 0.02)),
                                 ("Mid", (x + 0.015, 0.04, z), (0.05, 0.08, 0.02)),
                                 ("Dot", (x + 0.015, -0.1, z), (0.06, 0.06, 0.02))):
                p.append(part("Q%s%s%s" % (face, "L" if side < 0 else "R", n), "box", pos, size, WHITE, "emissive"))
    return p


def score_booster():
    # A gold star (five points round a centre) with a green arrow up at its shoulder.
    p = [part("Heart", "cylinder", (0, 0, 0), (0.4, 0.16, 0.4), "#ffd23a", rotation=(90, 0, 0))]
    for i in range(5):
        a = i * 72
        r = math.radians(a)
        # a cone flattened across the view is one point of the star
        p.append(part("Point%d" % i, "cone", (-0.27 * math.sin(r), 0.27 * math.cos(r), 0), (0.34, 0.36, 0.14),
                      "#ffd23a", rotation=(0, 0, a)))
    p += [part("ArrowHead", "cone", (0.32, 0.42, -0.06), (0.26, 0.2, 0.1), "#2ecc40", "emissive"),
          part("ArrowShaft", "box", (0.32, 0.25, -0.06), (0.1, 0.18, 0.08), "#2ecc40", "emissive")]
    return p


def head_start():
    # A white rocket with a red nose and fins, a blue window, pointing ahead
    # and up, a flame at its tail.
    p = [part("Body", "capsule", (0, 0, 0), (0.36, 0.9, 0.36), WHITE),
         part("Nose", "cone", (0, 0.42, 0), (0.3, 0.26, 0.3), RED),
         part("Window", "sphere", (0, 0.12, -0.16), (0.16, 0.16, 0.08), "#3fa9ff", "emissive"),
         part("Nozzle", "cylinder", (0, -0.42, 0), (0.22, 0.1, 0.22), "#4a4f5a"),
         part("Flame", "cone", (0, -0.6, 0), (0.22, 0.3, 0.22), "#ff8a1a", "emissive", rotation=(180, 0, 0))]
    for i, a in enumerate((0, 120, 240)):
        r = math.radians(a)
        p.append(part("Fin%d" % i, "wedge", (0.2 * math.sin(r), -0.26, 0.2 * math.cos(r)), (0.04, 0.26, 0.2), RED,
                      rotation=(0, a, 0)))
    return [{"name": "Rocket", "position": [0, 0, 0], "rotation": [35, 0, 0], "children": p}]


def hoverbike(k=1.0, rider=False):
    # Purple body with a yellow stripe, a windscreen and bar at the front
    # (+z), cyan pads glowing under each end.
    purple = "#6b3fd1"
    p = [part("Body", "capsule", (0, 0, 0), (0.5, 1.5, 0.46), purple, rotation=(90, 0, 0), k=k),
         part("Stripe", "box", (0, 0.02, 0), (0.52, 0.06, 1.1), GOLD, "emissive", k=k),
         part("Seat", "box", (0, 0.26, -0.2), (0.34, 0.1, 0.55), "#2a2540", k=k),
         part("Screen", "box", (0, 0.34, 0.5), (0.36, 0.26, 0.05), "#9fe8ff", "glass", rotation=(-25, 0, 0), k=k),
         part("Bar", "box", (0, 0.4, 0.38), (0.7, 0.06, 0.06), "#2a2540", k=k)]
    for z, s in ((0.55, "F"), (-0.55, "B")):
        p.append(part("Pad" + s, "cylinder", (0, -0.24, z), (0.6, 0.1, 0.5), "#2a2540", k=k))
        p.append(part("Glow" + s, "disc", (0, -0.3, z), (0.5, 1, 0.42), "#5ef0ff", "emissive", k=k))
        # a glowing rim round each pad, seen from behind and above as well
        p.append(part("Rim" + s, "ring", (0, -0.24, z), (0.66, 0.5, 0.56), "#5ef0ff", "emissive", k=k))
    p.append(part("Light", "sphere", (0, 0.05, 0.74), (0.16, 0.12, 0.06), "#fff6b0", "emissive", k=k))
    for x, s in ((-0.14, "L"), (0.14, "R")):
        p.append(part("Tail" + s, "box", (x, 0.08, -0.74), (0.1, 0.06, 0.04), "#ff3b3b", "emissive", k=k))
    return p


def hoverboard_item():
    # The starter board, tilted so its deck shows.
    pink = "#ff4fa3"
    p = [part("Deck", "box", (0, 0, 0), (0.5, 0.08, 0.8), pink),
         part("Nose", "cylinder", (0, 0, 0.4), (0.5, 0.08, 0.5), pink),
         part("Tail", "cylinder", (0, 0, -0.4), (0.5, 0.08, 0.5), pink),
         part("Grip", "box", (0, 0.045, 0), (0.42, 0.02, 0.8), "#2a2540"),
         part("Stripe", "box", (0, 0.06, 0), (0.1, 0.02, 0.9), WHITE, "emissive"),
         part("JetF", "sphere", (0, -0.07, 0.36), (0.18, 0.1, 0.18), "#5ef0ff", "emissive"),
         part("JetB", "sphere", (0, -0.07, -0.36), (0.18, 0.1, 0.18), "#5ef0ff", "emissive")]
    return [{"name": "Board", "position": [0, 0, 0], "rotation": [-30, 0, 20], "children": p}]


ROAD = {
    "ItemMagnet": magnet(),
    "ItemShoes": sneaker(),
    "ItemRocket": jetpack(),
    "ItemXPoint": multiplier(),
    "ItemKey": key(),
    "ItemMysteryBox": mystery_box(),
    "ItemScoreBooster": score_booster(),
    "ItemHeadStart": head_start(),
    "ItemCable": hoverbike(0.8),
    "ItemSkis": hoverboard_item(),
}


def worn():
    # Placements on the hero stay those the game was tuned with.
    def shoe(side):
        # The worn shoe points forward (+z); the wing sticks out on the outer side.
        p = sneaker(0.5, wings_side=(side,))
        return [{"name": "Shoe", "position": [0, 0.15, 0], "rotation": [0, -90, 0], "children": p}]

    return {
        "WornShoeLeft": shoe(1),
        "WornShoeRight": shoe(-1),
        "WornMagnet": magnet(0.42),
        "WornRocket": jetpack(0.75),
        "WornCable": hoverbike(1.1),
    }


def line_of(name, text_lines):
    for i, line in enumerate(text_lines):
        if line.strip().startswith('"name": "%s"' % name):
            return i
    raise SystemExit("make_powerups: no template %s" % name)


def write_pieces():
    # One template a block; its "Mesh" child is one line of its own.
    lines = open(PIECES).read().split("\n")
    for name, kids in ROAD.items():
        i = line_of(name, lines)
        j = i
        while not lines[j].lstrip().startswith('{"name": "Mesh"'):
            j += 1
        indent = lines[j][:len(lines[j]) - len(lines[j].lstrip())]
        tail = "," if lines[j].rstrip().endswith(",") else ""
        mesh = {"name": "Mesh", "position": [0, 0, 0], "children": kids}
        lines[j] = indent + json.dumps(mesh) + tail
    with open(PIECES, "w") as f:
        f.write("\n".join(lines))


def write_items():
    # items.json is written one value a line, one space an indent level.
    doc = json.load(open(ITEMS))
    lines = open(ITEMS).read().split("\n")
    for name, kids in worn().items():
        t = next(t for t in doc["templates"] if t["name"] == name)
        t["children"] = kids
        i = line_of(name, lines) - 1  # the template's opening brace
        assert lines[i] == "  {", name
        j = i + 1
        while lines[j] not in ("  }", "  },"):
            j += 1
        text = json.dumps(t, indent=1).split("\n")
        text = ["  " + l for l in text]
        if lines[j].endswith(","):
            text[-1] += ","
        lines[i:j + 1] = text
    with open(ITEMS, "w") as f:
        f.write("\n".join(lines))


def main():
    write_pieces()
    write_items()
    print("wrote", os.path.relpath(PIECES), "and", os.path.relpath(ITEMS))


if __name__ == "__main__":
    main()
