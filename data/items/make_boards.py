#!/usr/bin/env python3
"""Writes the hoverboards beyond the starter one (which lives in items.json)
to boards.json next to this script. Run it after changing a board here; the
JSON is what the game loads and stays readable and editable by hand.

Every board is a deck of simple meshes 0.6-0.9 wide and 1.3-1.6 long (the
starter is 0.62 x 1.5), with its own colours, nose and tail, fins or
ornaments, two glowing jets, the wall-ride sparks the hero expects
(ParLeft, ParRight), a trail of its own colour behind it, the same small
coin sweep as the starter, and its shop data: code, price, description item
and sale badge. Codes follow the descriptions: board N shows item N-1 of
heroInfoHoverboard.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))

BOARDS = [
    dict(id="002", cost=3000, note=1, deck="#3a7bd5", trim="#e8f1ff", jet="#9ef7ff", trail="#7fd8ff",
         length=1.4, width=0.56, nose="round", extras=["fins2"]),
    dict(id="003", cost=5000, note=2, deck="#2ecc71", trim="#0b3d20", jet="#d6ff7a", trail="#a8ff5e",
         length=1.3, width=0.5, nose="point", extras=["split"]),
    dict(id="004", cost=6000, note=3, deck="#e74c3c", trim="#ffd23a", jet="#ffe9a8", trail="#ff8a3d",
         length=1.6, width=0.64, nose="point", extras=["spoiler", "fins2"]),
    dict(id="005", cost=8000, note=4, deck="#4b3f72", trim="#ffcc33", jet="#c7a6ff", trail="#b08cff",
         length=1.62, width=0.74, nose="round", extras=["rails"]),
    dict(id="006", cost=7000, note=5, deck="#ffb6d5", trim="#ffffff", jet="#ffe0f0", trail="#ff9ecb",
         length=1.5, width=0.6, nose="round", extras=["ears"], sale="sale"),
    dict(id="007", cost=9000, note=6, deck="#1c1c1c", trim="#e63946", jet="#ff5e5e", trail="#ff3355",
         length=1.72, width=0.58, nose="guitar", extras=["strings"]),
    dict(id="008", cost=15000, note=7, deck="#d4a017", trim="#fff3a6", jet="#fff7c2", trail="#ffd24a",
         length=1.55, width=0.66, nose="point", extras=["wings"], sale="sale"),
    dict(id="009", cost=10000, note=8, deck="#2a9d8f", trim="#8ad0b4", jet="#c8fff0", trail="#6fffd2",
         length=1.45, width=0.9, nose="round", extras=["shell"]),
    dict(id="010", cost=12000, note=9, deck="#f5f5f5", trim="#0077ff", jet="#66ccff", trail="#3fa9ff",
         length=1.6, width=0.92, nose="square", extras=["spoiler", "rails"]),
]


def box(name, pos, size, color, material="standard", mesh="box", rotation=None):
    o = {"name": name, "position": list(pos),
         "components": [{"type": "MeshRenderer", "mesh": mesh, "size": list(size), "color": color,
                         "material": material}]}
    if rotation:
        o["rotation"] = list(rotation)
    return o


def sparks(name, x, length, seed):
    return {
        "name": name, "position": [x, 0.05, -length / 3], "active": False,
        "components": [{
            "type": "ParticleEmitter", "looping": False, "duration": 0.3, "rate": 60, "burst": 12,
            "maxParticles": 40, "lifetime": [0.15, 0.35], "speed": [3, 6], "spread": 60,
            "startSize": 0.12, "endSize": 0.02, "startColor": "#ffcc33", "endColor": "#ff660000",
            "gravity": 0.5, "seed": seed}]}


def trail(b, seed):
    # Blown backwards from the tail: the emitter's up axis turned to -z.
    return {
        "name": "Trail", "position": [0, -0.05, -b["length"] / 2], "rotation": [-90, 0, 0],
        "components": [{
            "type": "ParticleEmitter", "looping": True, "duration": 1.0, "rate": 40,
            "maxParticles": 24, "lifetime": [0.25, 0.4], "speed": [2.5, 4], "spread": 12,
            "radius": 0.08, "startSize": 0.16, "endSize": 0.03, "startColor": b["trail"],
            "endColor": b["trail"] + "00", "seed": seed}]}


def board(b, index):
    L, W = b["length"], b["width"]
    kids = [box("Deck", (0, 0, 0), (W, 0.08, L), b["deck"])]
    nose = b["nose"]
    if nose == "round":
        for z, n in ((L / 2, "Nose"), (-L / 2, "Tail")):
            kids.append(box(n, (0, 0, z), (W, 0.08, W), b["deck"], mesh="cylinder"))
    elif nose == "point":
        kids.append(box("Nose", (0, 0, L / 2 + 0.12), (W * 0.7, 0.07, 0.3), b["deck"], rotation=(0, 45, 0)))
        kids.append(box("Tail", (0, 0, -L / 2), (W, 0.08, W * 0.6), b["deck"], mesh="cylinder"))
    elif nose == "guitar":
        kids.append(box("Body", (0, 0.005, -L / 4), (W * 1.3, 0.08, L * 0.45), b["deck"], mesh="cylinder"))
        kids.append(box("Neck", (0, 0.02, L / 2 + 0.2), (0.16, 0.05, 0.5), "#6b3e1f"))
        kids.append(box("Head", (0, 0.02, L / 2 + 0.5), (0.24, 0.05, 0.16), b["trim"]))
    elif nose == "square":
        kids.append(box("Nose", (0, 0.03, L / 2 - 0.04), (W, 0.14, 0.08), b["trim"]))
    # the stripe along the deck and the two jets under it
    kids.append(box("Stripe", (0, 0.05, 0), (0.12, 0.03, L * 0.8), b["trim"]))
    for z, n in ((L / 3, "JetF"), (-L / 3, "JetB")):
        kids.append(box(n, (0, -0.07, z), (0.22, 0.12, 0.22), b["jet"], material="emissive", mesh="sphere"))
    for e in b["extras"]:
        if e == "fins2":
            for x, n in ((-W / 2, "FinL"), (W / 2, "FinR")):
                kids.append(box(n, (x, 0.08, -L / 2 + 0.12), (0.03, 0.16, 0.26), b["trim"]))
        elif e == "split":
            kids.append(box("Split", (0, 0.045, 0.2), (W + 0.04, 0.03, 0.08), b["trim"]))
        elif e == "spoiler":
            kids.append(box("Spoiler", (0, 0.2, -L / 2 + 0.05), (W + 0.1, 0.04, 0.16), b["trim"]))
            for x, n in ((-W / 3, "StrutL"), (W / 3, "StrutR")):
                kids.append(box(n, (x, 0.11, -L / 2 + 0.05), (0.04, 0.16, 0.06), b["trim"]))
        elif e == "rails":
            for x, n in ((-W / 2, "RailL"), (W / 2, "RailR")):
                kids.append(box(n, (x, 0.02, 0), (0.05, 0.06, L * 0.9), b["trim"], material="emissive"))
        elif e == "ears":
            for x, n in ((-0.12, "EarL"), (0.12, "EarR")):
                kids.append(box(n, (x, 0.16, L / 2 - 0.05), (0.09, 0.3, 0.05), b["trim"], mesh="capsule",
                                rotation=(0, 0, 12 if x > 0 else -12)))
        elif e == "strings":
            for x in (-0.04, 0.0, 0.04):
                kids.append(box("String%d" % int((x + 0.04) * 50), (x, 0.06, L * 0.15), (0.008, 0.01, L * 0.9),
                                "#f5f5f5", material="emissive"))
        elif e == "wings":
            for x, n, r in ((-W / 2 - 0.22, "WingL", 12), (W / 2 + 0.22, "WingR", -12)):
                kids.append(box(n, (x, 0.06, -0.1), (0.5, 0.03, 0.7), b["trim"], rotation=(0, 0, r)))
        elif e == "shell":
            kids.append(box("Shell", (0, 0.1, 0), (W * 0.8, 0.18, L * 0.7), b["trim"], mesh="sphere"))
    kids.append(sparks("ParLeft", -W / 2, L, 100 + index * 2))
    kids.append(sparks("ParRight", W / 2, L, 101 + index * 2))
    kids.append(trail(b, 200 + index))
    skis = {"type": "SkisController", "idSkis": b["id"], "costSkis": float(b["cost"]), "noteSkis": b["note"]}
    if b.get("sale"):
        skis["iconSale"] = b["sale"]
    return {
        "name": b["id"],
        "comment": "hoverboard %s" % b["id"],
        "position": [0, 0.08, 0],
        "components": [
            {"type": "PlaySparksSkis", "parLeft": {"ref": "./ParLeft"}, "parRight": {"ref": "./ParRight"}},
            {"type": "MagnetController", "typeMagnet": "hoverboard", "radiusMagnet": 3, "speedMove": 0.6,
             "radiusEnd": 0.5},
            skis,
        ],
        "children": kids,
    }


def main():
    doc = {"comment": "Hoverboards 002 to 010, written by make_boards.py; the starter 001 is in items.json.",
           "templates": [board(b, i) for i, b in enumerate(BOARDS)]}
    path = os.path.join(HERE, "boards.json")
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(path))


if __name__ == "__main__":
    main()
