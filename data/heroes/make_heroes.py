#!/usr/bin/env python3
"""Writes the seven hero templates, hero_001.json to hero_007.json, next to
this script. Run it after changing a hero here; the JSON files are what the
game loads, and they stay readable and editable by hand.

Each hero is a small rig of simple meshes (bones named below, so that
accessories can be attached by bone name), its own colours and silhouette
pieces, its tuning and its own clips. The clips are keyframes of the rig's
bones, written from per-hero motion styles: each hero runs, jumps and rolls
in its own way, and has its own menu idle, action and surprise.

Bones, from the template root: Model/Body (hip pivot; whole-body turns of
flips and rolls), Body/Hips, Body/Spine, Spine/Head, Spine/Back, Spine/ArmL,
ArmL/ForearmL, ForearmL/HandL (and R), Body/LegL, LegL/ShinL, ShinL/FootL
(and R). The hero faces +z.

Timing. numSpeedAni is 1.0 for every hero, so a clip's length is close to
its playing time: run clips play at 1.0 + moreSpeedAni (at most
maxSpeedAni), side moves at 0.75, jumps at 1.75 (jump shoes 2.0), the rest at
1.0. A roll lasts its clip; a side-move clip is a little longer than the lane
change it goes with, so the run clip returns after the hero has arrived.
"""
import json
import math
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))

# ---------------------------------------------------------------------------
# The seven heroes: look and motion style. Heights are the descriptions'
# heights at 1.65 units per metre, so the 145 cm hero is 2.4 units tall.

UNITS_PER_CM = 0.0165

HEROES = [
    dict(id="001", key="Max", note=0, cost=0, heightCm=145,
         skin="#f1c6a5", hair="#6b3e1f", top="#d7263d", top2="#f5f5f5", bottom="#2e5eaa", shoes="#f5f5f5",
         build=dict(shoulder=0.30, hip=0.14, limb=0.13, torsoDepth=0.26, headR=0.24),
         style=dict(stride=48, arm=50, elbow=80, bounce=0.09, lean=14, runLen=0.66, knee=70),
         look=["capBack", "hoodie"], prop="sprayCan",
         tune=dict(speedMoveLeftRight=11.5, speedMoveBack=8.0, speedJumpNormal=8.3, speedJumpPower=9.5),
         jumps=["tuck", "frontFlip"], idle="lookAround", action="spray", ohno="jumpBack"),
    dict(id="002", key="Stella", note=1, cost=5000, heightCm=140,
         skin="#d9a47c", hair="#3b2314", top="#ff5fa2", top2="#ffd1e6", bottom="#7b3fa0", shoes="#ffffff",
         build=dict(shoulder=0.26, hip=0.15, limb=0.11, torsoDepth=0.24, headR=0.23),
         style=dict(stride=44, arm=40, elbow=70, bounce=0.11, lean=9, runLen=0.64, knee=80),
         look=["ponytail", "skirt"], prop="phone",
         tune=dict(speedMoveLeftRight=11.0, speedMoveBack=8.0, speedJumpNormal=8.2, speedJumpPower=9.4),
         jumps=["splitLeap", "spin"], idle="danceSway", action="twirl", ohno="handsToFace"),
    dict(id="003", key="Tadita", note=2, cost=8000, heightCm=148,
         skin="#b97a56", hair="#151515", top="#1fa89a", top2="#f2c14e", bottom="#8a5a2b", shoes="#c2773a",
         build=dict(shoulder=0.27, hip=0.14, limb=0.11, torsoDepth=0.23, headR=0.23),
         style=dict(stride=56, arm=58, elbow=90, bounce=0.08, lean=16, runLen=0.6, knee=95),
         look=["braids", "headbandFeather"], prop="bottle",
         tune=dict(speedMoveLeftRight=12.2, speedMoveBack=8.5, speedJumpNormal=8.6, speedJumpPower=9.8),
         jumps=["strideLeap", "hurdle"], idle="stretch", action="jogInPlace", ohno="jumpBack"),
    dict(id="004", key="Akio", note=3, cost=10000, heightCm=138,
         skin="#f0d0a8", hair="#101010", top="#f4f4f4", top2="#202020", bottom="#f4f4f4", shoes="#303030",
         build=dict(shoulder=0.29, hip=0.15, limb=0.13, torsoDepth=0.26, headR=0.24),
         style=dict(stride=46, arm=44, elbow=95, bounce=0.07, lean=12, runLen=0.62, knee=85),
         look=["spikyHair", "headbandRed", "belt"], prop="bo",
         tune=dict(speedMoveLeftRight=11.8, speedMoveBack=8.2, speedJumpNormal=8.4, speedJumpPower=9.6),
         jumps=["flyingKick", "tuck"], idle="stance", action="punches", ohno="guardUp"),
    dict(id="005", key="Runubis", note=4, cost=15000, heightCm=150,
         skin="#1c1c24", hair="#1c1c24", top="#1d4e89", top2="#e3b23c", bottom="#f0e6c8", shoes="#e3b23c",
         build=dict(shoulder=0.31, hip=0.15, limb=0.12, torsoDepth=0.25, headR=0.22),
         style=dict(stride=42, arm=34, elbow=60, bounce=0.06, lean=8, runLen=0.72, knee=65),
         look=["jackalHead", "goldCollar", "kilt"], prop="staff",
         tune=dict(speedMoveLeftRight=10.5, speedMoveBack=7.5, speedJumpNormal=8.0, speedJumpPower=9.2),
         jumps=["float", "spin"], idle="hover", action="conjure", ohno="recoil"),
    dict(id="006", key="RockStar", note=5, cost=12000, heightCm=140,
         skin="#efc09c", hair="#35d07f", top="#1b1b1b", top2="#c0c0c0", bottom="#3a3a52", shoes="#8b1e1e",
         build=dict(shoulder=0.30, hip=0.14, limb=0.12, torsoDepth=0.25, headR=0.23),
         style=dict(stride=46, arm=46, elbow=75, bounce=0.1, lean=11, runLen=0.68, knee=75),
         look=["mohawk", "shades", "studs"], prop="guitar",
         tune=dict(speedMoveLeftRight=10.8, speedMoveBack=7.8, speedJumpNormal=8.1, speedJumpPower=9.3),
         jumps=["airGuitar", "tuck"], idle="headBang", action="strum", ohno="handsToFace"),
    dict(id="007", key="Kiki", note=6, cost=12000, heightCm=145,
         skin="#8d5a3b", hair="#2a1a10", top="#ffd23f", top2="#ff6f59", bottom="#3bceac", shoes="#ff6f59",
         build=dict(shoulder=0.27, hip=0.16, limb=0.11, torsoDepth=0.24, headR=0.24),
         style=dict(stride=44, arm=52, elbow=70, bounce=0.12, lean=8, runLen=0.64, knee=78),
         look=["afroPuffs", "starShades", "dress"], prop="boombox",
         tune=dict(speedMoveLeftRight=11.2, speedMoveBack=8.0, speedJumpNormal=8.2, speedJumpPower=9.4),
         jumps=["starJump", "spin"], idle="clapSway", action="partyArms", ohno="jumpBack"),
]


def r3(v):
    return [round(float(x), 4) for x in v]


def mesh(name, kind, size, color, position=(0, 0, 0), rotation=None, material="standard", children=None):
    o = {"name": name, "position": r3(position),
         "components": [{"type": "MeshRenderer", "mesh": kind, "size": r3(size), "color": color,
                         "material": material}]}
    if rotation is not None:
        o["rotation"] = r3(rotation)
    if children:
        o["children"] = children
    return o


def node(name, position, children, rotation=None):
    o = {"name": name, "position": r3(position), "children": children}
    if rotation is not None:
        o["rotation"] = r3(rotation)
    return o


# ---------------------------------------------------------------------------
# The rig. Proportions follow the height; every hero has its own build.

class Rig:
    def __init__(self, h):
        self.h = h
        H = h["heightCm"] * UNITS_PER_CM
        b = h["build"]
        s = H / 2.4  # build numbers are for a 2.4-unit hero
        self.H = H
        self.leg = 0.46 * H
        self.thigh = self.leg * 0.5
        self.shin = self.leg * 0.5 - 0.08 * s
        self.torso = 0.31 * H
        self.headR = b["headR"] * s
        self.shoulder = b["shoulder"] * s
        self.hip = b["hip"] * s
        self.limb = b["limb"] * s
        self.depth = b["torsoDepth"] * s
        self.upperArm = 0.16 * H
        self.foreArm = 0.15 * H
        self.s = s

    # Rest positions of the animated bones (local to their parents).
    def rest(self):
        return {
            "Body": (0, self.leg, 0),
            "Spine": (0, 0.04 * self.s, 0),
            "Head": (0, self.torso + 0.04 * self.s, 0),
            "ArmL": (-self.shoulder, self.torso * 0.9, 0), "ArmR": (self.shoulder, self.torso * 0.9, 0),
            "ForearmL": (0, -self.upperArm, 0), "ForearmR": (0, -self.upperArm, 0),
            "LegL": (-self.hip, 0, 0), "LegR": (self.hip, 0, 0),
            "ShinL": (0, -self.thigh, 0), "ShinR": (0, -self.thigh, 0),
        }

    def build(self):
        h = self.h
        look = set(h["look"])
        rest = self.rest()
        L = self.limb
        skin, hair, top, top2, bottom, shoes = h["skin"], h["hair"], h["top"], h["top2"], h["bottom"], h["shoes"]

        def arm(side):
            sx = -1 if side == "L" else 1
            sleeve = top if "hoodie" in look or "studs" in look or "belt" in look else skin
            hand = [mesh("Palm", "sphere", (L * 1.1, L * 1.1, L * 1.1), skin)]
            if side == "R":
                hand += self.prop_in_hand()
            fore = node("Forearm" + side, rest["Forearm" + side], [
                mesh("ForearmMesh", "capsule", (L * 0.95, self.foreArm, L * 0.95),
                     sleeve if "hoodie" in look else skin, (0, -self.foreArm / 2, 0)),
                node("Hand" + side, (0, -self.foreArm, 0), hand),
            ])
            parts = [mesh("UpperArmMesh", "capsule", (L * 1.05, self.upperArm + L * 0.4, L * 1.05), sleeve,
                          (0, -self.upperArm / 2, 0)), fore]
            if "studs" in look:
                parts.append(mesh("Stud", "box", (L * 1.3, L * 0.4, L * 1.3), top2, (0, -L * 0.2, 0)))
            if "goldCollar" in look:
                parts.append(mesh("Armband", "cylinder", (L * 1.25, L * 0.35, L * 1.25), top2,
                                  (0, -self.upperArm * 0.45, 0)))
            return node("Arm" + side, rest["Arm" + side], parts)

        def leg(side):
            trouser = bottom
            shin_color = skin if ("skirt" in look or "dress" in look or "kilt" in look) else bottom
            foot = node("Foot" + side, (0, -self.shin, 0), [
                mesh("Shoe", "box", (L * 1.3, L * 0.7, L * 2.4), shoes, (0, L * 0.1, L * 0.45)),
                mesh("Sole", "box", (L * 1.35, L * 0.18, L * 2.5), "#eeeeee" if shoes != "#ffffff" else "#cccccc",
                     (0, -L * 0.25, L * 0.45)),
            ])
            shin = node("Shin" + side, rest["Shin" + side], [
                mesh("ShinMesh", "capsule", (L * 1.1, self.shin + L * 0.4, L * 1.1), shin_color,
                     (0, -self.shin / 2, 0)),
                foot,
            ])
            return node("Leg" + side, rest["Leg" + side], [
                mesh("ThighMesh", "capsule", (L * 1.3, self.thigh + L * 0.5, L * 1.3), trouser,
                     (0, -self.thigh / 2, 0)),
                shin,
            ])

        head = node("Head", rest["Head"], self.head_parts())
        spine_parts = [
            mesh("Chest", "box", (self.shoulder * 2 - L * 0.2, self.torso * 0.62, self.depth), top,
                 (0, self.torso * 0.62, 0)),
            mesh("Belly", "box", (self.shoulder * 1.6, self.torso * 0.42, self.depth * 0.92),
                 top2 if "hoodie" in look else top, (0, self.torso * 0.22, 0)),
            mesh("Neck", "cylinder", (L * 0.9, 0.12 * self.s, L * 0.9), skin, (0, self.torso, 0)),
            head,
            node("Back", (0, self.torso * 0.6, -self.depth / 2), self.back_parts()),
            arm("L"), arm("R"),
        ]
        spine_parts += self.torso_parts()
        hips_parts = [mesh("Pelvis", "box", (self.hip * 2 + L * 1.4, 0.2 * self.s, self.depth * 0.95), bottom,
                           (0, 0.02, 0))]
        if "skirt" in look:
            hips_parts.append(mesh("Skirt", "cylinder", (self.hip * 2 + L * 2.2, 0.34 * self.s,
                                                          self.depth * 1.5), bottom, (0, -0.1 * self.s, 0)))
        if "dress" in look:
            hips_parts.append(mesh("DressHem", "cylinder", (self.hip * 2 + L * 2.4, 0.4 * self.s,
                                                             self.depth * 1.6), top, (0, -0.12 * self.s, 0)))
        if "kilt" in look:
            hips_parts.append(mesh("Kilt", "box", (self.hip * 2 + L * 1.8, 0.42 * self.s, self.depth * 1.1),
                                   bottom, (0, -0.14 * self.s, 0)))
            hips_parts.append(mesh("KiltBand", "box", (self.hip * 2 + L * 1.9, 0.08 * self.s, self.depth * 1.15),
                                   top2, (0, 0.06 * self.s, 0)))
        if "belt" in look:
            hips_parts.append(mesh("Belt", "box", (self.hip * 2 + L * 1.6, 0.07 * self.s, self.depth * 1.05),
                                   top2, (0, 0.1 * self.s, 0)))
            hips_parts.append(mesh("BeltKnot", "box", (0.1 * self.s, 0.16 * self.s, 0.05 * self.s), top2,
                                   (0.08 * self.s, 0.04 * self.s, self.depth * 0.55)))
        body = node("Body", rest["Body"], [
            node("Hips", (0, 0, 0), hips_parts),
            node("Spine", rest["Spine"], spine_parts),
            leg("L"), leg("R"),
        ])
        return node("Model", (0, 0, 0), [body])

    def head_parts(self):
        h, look, R, s = self.h, set(self.h["look"]), self.headR, self.s
        skin, hair = h["skin"], h["hair"]
        c = (0, R * 1.05, 0)
        parts = [mesh("Face", "sphere", (R * 2, R * 2.1, R * 2), skin, c)]
        eye = "#ffffff" if "jackalHead" not in look else "#f2c14e"
        for sx in (-1, 1):
            side = "L" if sx < 0 else "R"
            # Whites that stay white in any light, and a dark pupil, so the
            # face looks somewhere at phone size.
            parts.append(mesh("Eye" + side, "sphere", (R * 0.28, R * 0.32, R * 0.12), eye,
                              (sx * R * 0.38, R * 1.15, R * 0.93), material="emissive"))
            parts.append(mesh("Pupil" + side, "sphere", (R * 0.15, R * 0.19, R * 0.06), "#1d1a2b",
                              (sx * R * 0.36, R * 1.13, R * 0.97)))
        if "jackalHead" in look:
            parts.append(mesh("Snout", "box", (R * 0.7, R * 0.6, R * 1.3), skin, (0, R * 0.8, R * 1.2)))
            parts.append(mesh("Nose", "sphere", (R * 0.3, R * 0.25, R * 0.25), "#000000", (0, R * 0.95, R * 1.85)))
            for sx in (-1, 1):
                parts.append(mesh("Ear" + ("L" if sx < 0 else "R"), "wedge", (R * 0.45, R * 1.4, R * 0.3), skin,
                                  (sx * R * 0.55, R * 2.4, -R * 0.1), rotation=(-90, 0, sx * -8)))
            parts.append(mesh("Nemes", "box", (R * 2.3, R * 0.5, R * 1.9), h["top2"], (0, R * 1.6, -R * 0.25)))
            return parts
        parts.append(mesh("Mouth", "box", (R * 0.5, R * 0.08, R * 0.1), "#7a2e2e", (0, R * 0.6, R * 0.96)))
        if "shades" in look:
            parts.append(mesh("Shades", "box", (R * 1.7, R * 0.3, R * 0.16), "#0b0b0b", (0, R * 1.15, R * 0.98)))
        if "starShades" in look:
            for sx in (-1, 1):
                parts.append(mesh("Star" + ("L" if sx < 0 else "R"), "cylinder", (R * 0.7, R * 0.1, R * 0.7),
                                  "#ff3ea5", (sx * R * 0.42, R * 1.15, R * 1.0), rotation=(90, 0, 0)))
        hair_cap = mesh("HairCap", "sphere", (R * 2.12, R * 1.5, R * 2.12), hair, (0, R * 1.55, -R * 0.08))
        if "capBack" in look:
            parts += [hair_cap,
                      mesh("Cap", "sphere", (R * 2.2, R * 1.2, R * 2.2), h["top"], (0, R * 1.75, 0)),
                      mesh("CapBrim", "box", (R * 1.2, R * 0.1, R * 1.0), h["top"], (0, R * 1.55, -R * 1.3))]
        if "ponytail" in look:
            parts += [hair_cap,
                      mesh("Tail", "capsule", (R * 0.55, R * 1.6, R * 0.55), hair, (0, R * 1.4, -R * 1.25),
                           rotation=(25, 0, 0)),
                      mesh("Scrunchie", "cylinder", (R * 0.65, R * 0.15, R * 0.65), h["top"], (0, R * 2.0, -R * 1.0),
                           rotation=(25, 0, 0))]
        if "braids" in look:
            parts.append(hair_cap)
            for sx in (-1, 1):
                parts.append(mesh("Braid" + ("L" if sx < 0 else "R"), "capsule", (R * 0.35, R * 2.2, R * 0.35),
                                  hair, (sx * R * 0.85, R * 0.2, -R * 0.1)))
        if "headbandFeather" in look:
            parts.append(mesh("Headband", "cylinder", (R * 2.16, R * 0.22, R * 2.16), h["top2"], (0, R * 1.55, 0)))
            parts.append(mesh("Feather", "box", (R * 0.12, R * 1.1, R * 0.35), "#f7f3e3", (R * 0.35, R * 2.3, -R * 0.9),
                              rotation=(-20, 0, 10)))
            parts.append(mesh("FeatherTip", "box", (R * 0.13, R * 0.35, R * 0.36), "#8a5a2b",
                              (R * 0.43, R * 2.75, -R * 1.05), rotation=(-20, 0, 10)))
        if "spikyHair" in look:
            parts.append(hair_cap)
            for i, (x, z, tilt) in enumerate([(-0.5, 0.2, 25), (0, 0.3, 0), (0.5, 0.2, -25), (-0.3, -0.4, 15),
                                               (0.3, -0.4, -15)]):
                parts.append(mesh("Spike%d" % i, "wedge", (R * 0.5, R * 0.9, R * 0.5), hair,
                                  (x * R, R * 2.25, z * R), rotation=(-90, 0, tilt)))
        if "headbandRed" in look:
            parts.append(mesh("Hachimaki", "cylinder", (R * 2.16, R * 0.25, R * 2.16), "#d62828", (0, R * 1.45, 0)))
            parts.append(mesh("HachimakiTail", "box", (R * 0.2, R * 0.7, R * 0.1), "#d62828", (R * 0.3, R * 1.0, -R * 1.1),
                              rotation=(30, 0, -20)))
        if "mohawk" in look:
            parts.append(mesh("Buzz", "sphere", (R * 2.06, R * 1.3, R * 2.06), "#d9b08c", (0, R * 1.5, -R * 0.05)))
            for i in range(5):
                parts.append(mesh("Crest%d" % i, "wedge", (R * 0.3, R * 0.9, R * 0.45), h["hair"],
                                  (0, R * 2.35 - abs(i - 2) * R * 0.1, R * (0.7 - i * 0.4)), rotation=(-90, 0, 0)))
        if "afroPuffs" in look:
            parts.append(hair_cap)
            for sx in (-1, 1):
                parts.append(mesh("Puff" + ("L" if sx < 0 else "R"), "sphere", (R * 1.2, R * 1.2, R * 1.2), hair,
                                  (sx * R * 0.95, R * 2.2, -R * 0.1)))
            parts.append(mesh("PartyHat", "cylinder", (R * 0.4, R * 0.9, R * 0.4), "#ff3ea5", (0, R * 2.5, R * 0.1)))
        return parts

    def torso_parts(self):
        h, look, s, T, D = self.h, set(self.h["look"]), self.s, self.torso, self.depth
        parts = []
        if "hoodie" in look:
            parts.append(mesh("Hood", "sphere", (self.shoulder * 1.4, T * 0.35, D * 1.2), h["top"],
                              (0, T * 0.95, -D * 0.45)))
            parts.append(mesh("Pocket", "box", (self.shoulder * 1.1, T * 0.16, 0.04 * s), h["top2"],
                              (0, T * 0.25, D * 0.5)))
        if "goldCollar" in look:
            parts.append(mesh("Collar", "cylinder", (self.shoulder * 2.2, 0.1 * s, D * 1.9), h["top2"],
                              (0, T * 0.92, 0)))
        if "studs" in look:
            for i, x in enumerate((-0.6, 0.6)):
                parts.append(mesh("Lapel%d" % i, "box", (self.shoulder * 0.5, T * 0.5, 0.03 * s), h["top2"],
                                  (x * self.shoulder, T * 0.65, D * 0.51)))
        if "belt" in look:
            parts.append(mesh("GiFold", "box", (self.shoulder * 0.25, T * 0.6, 0.03 * s), h["top2"],
                              (0.05 * s, T * 0.6, D * 0.51), rotation=(0, 0, 25)))
        if "dress" in look:
            parts.append(mesh("Bow", "box", (self.shoulder * 0.6, T * 0.12, 0.05 * s), h["top2"],
                              (0, T * 0.85, D * 0.52)))
        if "skirt" in look:
            parts.append(mesh("TopStripe", "box", (self.shoulder * 1.95, T * 0.08, D * 1.02), h["top2"],
                              (0, T * 0.55, 0)))
        if "braids" in look:
            parts.append(mesh("Fringe", "box", (self.shoulder * 1.9, T * 0.1, D * 1.04), h["top2"],
                              (0, T * 0.4, 0)))
        return parts

    def back_parts(self):
        # Carried on the back on the home screen; hidden for a run.
        prop, s = self.h["prop"], self.s
        if prop == "guitar":
            return [node("Guitar", (0, 0, -0.08 * s), [
                mesh("GuitarBody", "box", (0.5 * s, 0.55 * s, 0.12 * s), "#c1121f", (0.1 * s, -0.25 * s, 0),
                     rotation=(0, 0, 30)),
                mesh("GuitarNeck", "box", (0.08 * s, 0.7 * s, 0.06 * s), "#3d2b1f", (-0.15 * s, 0.3 * s, 0),
                     rotation=(0, 0, 30)),
            ])]
        if prop == "staff":
            return [node("Staff", (0, 0, -0.06 * s), [
                mesh("StaffPole", "cylinder", (0.06 * s, 1.5 * s, 0.06 * s), "#e3b23c", (0, 0, 0), rotation=(0, 0, 35)),
                mesh("StaffHead", "sphere", (0.18 * s, 0.18 * s, 0.18 * s), "#2ec4b6", (-0.43 * s, 0.62 * s, 0),
                     material="emissive"),
            ])]
        if prop == "bo":
            return [node("Bo", (0, 0, -0.06 * s), [
                mesh("BoPole", "cylinder", (0.05 * s, 1.6 * s, 0.05 * s), "#8d6e63", (0, 0, 0), rotation=(0, 0, -40))])]
        if prop == "boombox":
            return [node("Boombox", (0, -0.05 * s, -0.12 * s), [
                mesh("BoomboxBody", "box", (0.6 * s, 0.35 * s, 0.18 * s), "#3bceac", (0, 0, 0)),
                mesh("SpeakerL", "cylinder", (0.2 * s, 0.04 * s, 0.2 * s), "#111111", (-0.17 * s, 0, -0.1 * s),
                     rotation=(90, 0, 0)),
                mesh("SpeakerR", "cylinder", (0.2 * s, 0.04 * s, 0.2 * s), "#111111", (0.17 * s, 0, -0.1 * s),
                     rotation=(90, 0, 0)),
            ])]
        return [node("Backpack", (0, 0, -0.08 * s), [
            mesh("Pack", "box", (0.42 * s, 0.5 * s, 0.16 * s), self.h["top2"] if prop != "sprayCan" else "#333333",
                 (0, -0.05 * s, 0))])]

    def prop_in_hand(self):
        prop, s = self.h["prop"], self.s
        if prop == "sprayCan":
            return [node("SprayCan", (0, -0.06 * s, 0.03 * s), [
                mesh("Can", "cylinder", (0.09 * s, 0.24 * s, 0.09 * s), "#ffbe0b", (0, 0, 0)),
                mesh("Nozzle", "box", (0.04 * s, 0.04 * s, 0.04 * s), "#222222", (0, 0.14 * s, 0))])]
        if prop == "phone":
            return [node("Phone", (0, -0.06 * s, 0.04 * s), [
                mesh("PhoneBody", "box", (0.1 * s, 0.18 * s, 0.02 * s), "#222222", (0, 0, 0)),
                mesh("Screen", "box", (0.085 * s, 0.15 * s, 0.005 * s), "#7fdbff", (0, 0, 0.012 * s),
                     material="emissive")])]
        if prop == "bottle":
            return [node("Bottle", (0, -0.06 * s, 0.03 * s), [
                mesh("BottleBody", "cylinder", (0.09 * s, 0.26 * s, 0.09 * s), "#4cc9f0", (0, 0, 0),
                     material="glass")])]
        return []

    def decorations(self):
        """Objects hidden for a run (listObjectHide)."""
        prop = self.h["prop"]
        names = {"sprayCan": ["SprayCan", "Backpack"], "phone": ["Phone", "Backpack"],
                 "bottle": ["Bottle", "Backpack"], "bo": ["Bo"], "staff": ["Staff"], "guitar": ["Guitar"],
                 "boombox": ["Boombox"]}[prop]
        return names


# ---------------------------------------------------------------------------
# Clips. A pose is {bone: (rx, ry, rz)} plus optional "Body@pos": (x, y, z)
# offsets from the rest position; unnamed bones keep their rest pose.

BONES = ["Body", "Spine", "Head", "ArmL", "ArmR", "ForearmL", "ForearmR", "LegL", "LegR", "ShinL", "ShinR"]


class Clip:
    def __init__(self, name, length, keys):
        self.name = name
        self.length = length
        self.keys = keys  # list of (time, pose)


def sample(name, length, fn, count):
    """A clip from a function of phase 0..1, sampled `count` times plus the end."""
    return Clip(name, length, [(length * i / count, fn(i / count)) for i in range(count + 1)])


def keys(name, length, poses):
    """A clip from (fraction of length, pose) pairs."""
    return Clip(name, length, [(length * f, p) for f, p in poses])


def blend(a, b, t):
    out = {}
    for k in set(a) | set(b):
        va, vb = a.get(k, (0, 0, 0)), b.get(k, (0, 0, 0))
        out[k] = tuple(va[i] + (vb[i] - va[i]) * t for i in range(3))
    return out


def add(*poses):
    out = {}
    for p in poses:
        for k, v in p.items():
            o = out.get(k, (0, 0, 0))
            out[k] = tuple(o[i] + v[i] for i in range(3))
    return out


class Moves:
    """Every clip of one hero, from its style numbers."""

    def __init__(self, hero, rig):
        self.h = hero
        self.st = hero["style"]
        self.rig = rig
        self.lean = self.st["lean"]

    # -- poses
    def stand(self):
        return {"ArmL": (0, 0, -8), "ArmR": (0, 0, 8), "ForearmL": (-10, 0, 0), "ForearmR": (-10, 0, 0)}

    def run_pose(self, ph, arm_fwd_r=False):
        st = self.st
        s = math.sin(2 * math.pi * ph)
        c = math.cos(2 * math.pi * ph)
        lift = max(0.0, -c)
        p = {
            "Spine": (self.lean, s * 6, 0),
            "Head": (-self.lean * 0.6, -s * 4, 0),
            "LegL": (-st["stride"] * s - 8, 0, 0), "LegR": (st["stride"] * s - 8, 0, 0),
            "ShinL": (st["knee"] * max(0.0, s) * 0.9 + 15, 0, 0), "ShinR": (st["knee"] * max(0.0, -s) * 0.9 + 15, 0, 0),
            "ArmL": (st["arm"] * s, 0, -10), "ArmR": (-st["arm"] * s, 0, 10),
            "ForearmL": (-st["elbow"], 0, 0), "ForearmR": (-st["elbow"], 0, 0),
            "Body@pos": (0, st["bounce"] * abs(math.cos(2 * math.pi * ph)) - st["bounce"] * 0.5, 0),
        }
        if arm_fwd_r:  # holding the magnet out in front
            p["ArmR"] = (-80, 0, 5)
            p["ForearmR"] = (-15, 0, 0)
        del lift
        return p

    def surf_pose(self, ph, arm_fwd_r=False):
        sw = math.sin(2 * math.pi * ph)
        p = {
            "Body": (0, 55, 0), "Spine": (10, -40 + sw * 5, sw * 3), "Head": (0, -15, 0),
            "LegL": (-25, 0, -12), "LegR": (-25, 0, 12), "ShinL": (45, 0, 0), "ShinR": (45, 0, 0),
            "ArmL": (-20, 0, -55 - sw * 8), "ArmR": (20, 0, 55 + sw * 8), "ForearmL": (-20, 0, 0), "ForearmR": (-20, 0, 0),
            "Body@pos": (0, -0.18 * self.rig.s + sw * 0.03, 0),
        }
        if arm_fwd_r:
            p["ArmR"] = (-85, 0, 10)
        return p

    def fly_pose(self, ph, arm_fwd_r=False):
        sw = math.sin(2 * math.pi * ph)
        p = {
            "Body": (55, 0, sw * 4), "Head": (-45, 0, 0), "LegL": (10 + sw * 6, 0, -4), "LegR": (10 - sw * 6, 0, 4),
            "ShinL": (20, 0, 0), "ShinR": (25, 0, 0), "ArmL": (30, 0, -30), "ArmR": (30, 0, 30),
            "ForearmL": (-20, 0, 0), "ForearmR": (-20, 0, 0),
        }
        if arm_fwd_r:
            p["ArmR"] = (-150, 0, 10)
        return p

    def bike_pose(self, ph, arm_fwd_r=False):
        sw = math.sin(2 * math.pi * ph)
        p = {
            "Body@pos": (0, -0.35 * self.rig.s + sw * 0.02, 0), "Spine": (30, 0, sw * 2), "Head": (-25, 0, 0),
            "LegL": (-80, 0, -10), "LegR": (-80, 0, 10), "ShinL": (85, 0, 0), "ShinR": (85, 0, 0),
            "ArmL": (-70, 0, -12), "ArmR": (-70, 0, 12), "ForearmL": (-25, 0, 0), "ForearmR": (-25, 0, 0),
        }
        if arm_fwd_r:
            p["ArmR"] = (-110, 0, 25)
        return p

    def tuck(self):
        return {"Body@pos": (0, 0.2, 0), "LegL": (-95, 0, 0), "LegR": (-95, 0, 0), "ShinL": (120, 0, 0),
                "ShinR": (120, 0, 0), "ArmL": (-60, 0, -10), "ArmR": (-60, 0, 10), "ForearmL": (-90, 0, 0),
                "ForearmR": (-90, 0, 0), "Spine": (25, 0, 0)}

    # -- base clips
    def run(self, name, arm_fwd_r=False):
        return sample(name, self.st["runLen"], lambda ph: self.run_pose(ph, arm_fwd_r), 8)

    def jump(self, name, kind, arm_fwd_r=False, length=1.6):
        """A jump: take-off, the hero's own trick in the air, the landing pose held."""
        st = self.st
        take = {"LegL": (-50, 0, 0), "LegR": (10, 0, 0), "ShinL": (70, 0, 0), "ShinR": (40, 0, 0),
                "ArmL": (-70, 0, -20), "ArmR": (-70, 0, 20), "Spine": (self.lean * 0.5, 0, 0)}
        land = {"LegL": (-40, 0, -5), "LegR": (-30, 0, 5), "ShinL": (55, 0, 0), "ShinR": (50, 0, 0),
                "ArmL": (-30, 0, -45), "ArmR": (-30, 0, 45), "ForearmL": (-30, 0, 0), "ForearmR": (-30, 0, 0),
                "Spine": (12, 0, 0)}
        mid = self.tuck()
        extra = []
        if kind == "frontFlip":
            mid = add(self.tuck(), {"Body": (180, 0, 0)})
            extra = [(0.55, add(self.tuck(), {"Body": (359, 0, 0)}))]
        elif kind == "splitLeap":
            mid = {"LegL": (-85, 0, 0), "LegR": (70, 0, 0), "ShinL": (0, 0, 0), "ShinR": (5, 0, 0),
                   "ArmL": (-20, 0, -95), "ArmR": (-20, 0, 95), "Spine": (-10, 0, 0), "Head": (-15, 0, 0)}
        elif kind == "spin":
            mid = add({"ArmL": (0, 0, -150), "ArmR": (0, 0, 150), "LegL": (-10, 0, -5), "LegR": (-10, 0, 5)},
                      {"Body": (0, 180, 0)})
            extra = [(0.55, {"Body": (0, 359, 0), "ArmL": (0, 0, -150), "ArmR": (0, 0, 150)})]
        elif kind == "strideLeap":
            mid = {"LegL": (-75, 0, 0), "LegR": (45, 0, 0), "ShinL": (30, 0, 0), "ShinR": (80, 0, 0),
                   "ArmL": (st["arm"], 0, -10), "ArmR": (-st["arm"] - 30, 0, 10), "Spine": (self.lean, 0, 0)}
        elif kind == "hurdle":
            mid = {"LegL": (-90, 0, 0), "LegR": (30, 0, 40), "ShinL": (5, 0, 0), "ShinR": (90, 0, 0),
                   "ArmL": (30, 0, -10), "ArmR": (-90, 0, 10), "Spine": (35, 0, 0)}
        elif kind == "flyingKick":
            mid = {"LegL": (-95, 0, 0), "LegR": (40, 0, 0), "ShinL": (0, 0, 0), "ShinR": (110, 0, 0),
                   "ArmL": (-90, 0, -30), "ArmR": (20, 0, 20), "ForearmL": (0, 0, 0), "ForearmR": (-110, 0, 0),
                   "Spine": (-15, -20, 0)}
        elif kind == "float":
            mid = {"LegL": (-10, 0, -6), "LegR": (-10, 0, 6), "ShinL": (30, 0, 0), "ShinR": (30, 0, 0),
                   "ArmL": (0, 0, -100), "ArmR": (0, 0, 100), "ForearmL": (0, 0, -20), "ForearmR": (0, 0, 20),
                   "Head": (-20, 0, 0)}
        elif kind == "airGuitar":
            mid = {"LegL": (-60, 0, -20), "LegR": (20, 0, 20), "ShinL": (90, 0, 0), "ShinR": (60, 0, 0),
                   "ArmL": (-60, -30, -10), "ArmR": (-40, 0, 30), "ForearmL": (-40, 0, 0), "ForearmR": (-90, 0, 0),
                   "Head": (25, 0, 0), "Spine": (-15, 0, 0)}
            extra = [(0.5, {"LegL": (-60, 0, -20), "LegR": (20, 0, 20), "ShinL": (90, 0, 0), "ShinR": (60, 0, 0),
                            "ArmL": (-60, -30, -10), "ArmR": (-10, 0, 30), "ForearmL": (-40, 0, 0),
                            "ForearmR": (-60, 0, 0), "Head": (-10, 0, 0), "Spine": (-15, 0, 0)})]
        elif kind == "starJump":
            mid = {"LegL": (0, 0, -35), "LegR": (0, 0, 35), "ArmL": (0, 0, -150), "ArmR": (0, 0, 150),
                   "Head": (-15, 0, 0)}
        if arm_fwd_r:
            for p in [take, mid, land] + [e[1] for e in extra]:
                p["ArmR"] = (-80, 0, 5)
        poses = [(0.0, take), (0.25, mid)] + extra + [(0.7, blend(mid, land, 0.6)), (1.0, land)]
        poses.sort(key=lambda x: x[0])
        return keys(name, length, poses)

    def jump_power(self, name, arm_fwd_r=False):
        # Legs keep running in the long jump-shoes hang; loops.
        def f(ph):
            p = self.run_pose(ph)
            p["Body@pos"] = (0, 0, 0)
            p["ArmL"] = (p["ArmL"][0], 0, -40)
            p["ArmR"] = (p["ArmR"][0], 0, 40)
            if arm_fwd_r:
                p["ArmR"] = (-80, 0, 5)
            return p
        return sample(name, 0.8, f, 8)

    def jump_skis(self, name, power, arm_fwd_r=False):
        base = self.surf_pose(0, arm_fwd_r)
        grab = dict(base)
        grab.update({"LegL": (-70, 0, -10), "LegR": (-70, 0, 10), "ShinL": (110, 0, 0), "ShinR": (110, 0, 0),
                     "ArmL": (-20, 0, -20) if not arm_fwd_r else base["ArmL"], "ForearmL": (-60, 0, 0),
                     "Body@pos": (0, 0.05, 0)})
        if power:
            grab["Body"] = (0, 55 + 180, 0)
        poses = [(0.0, base), (0.3, grab)]
        if power:
            poses.append((0.6, dict(grab, Body=(0, 55 + 359, 0))))
        poses.append((1.0, base))
        return keys(name, 1.6, poses)

    def fall(self, name, base):
        flail_a = add(base, {"ArmL": (-150, 0, -30), "ArmR": (-150, 0, 30), "LegL": (-30, 0, 0), "ShinL": (50, 0, 0)})
        flail_b = add(base, {"ArmL": (-120, 0, -50), "ArmR": (-170, 0, 20), "LegR": (-30, 0, 0), "ShinR": (50, 0, 0)})
        return keys(name, 0.55, [(0.0, base), (0.4, flail_a), (1.0, flail_b)])

    def side(self, name, base, left):
        sx = -1 if left else 1
        lean = add(base, {"Body": (0, sx * -15, sx * -14), "Head": (0, sx * -10, 0), "ArmL": (0, 0, -25),
                          "ArmR": (0, 0, 25)})
        return keys(name, 0.26, [(0.0, base), (0.45, lean), (1.0, base)])

    def roll(self, name, skis=False):
        low = -self.rig.leg * 0.42
        if skis:
            base = self.surf_pose(0)
            crouch = dict(base)
            crouch.update({"Body@pos": (0, low * 0.7, 0), "LegL": (-80, 0, -12), "LegR": (-80, 0, 12),
                           "ShinL": (125, 0, 0), "ShinR": (125, 0, 0), "Spine": (50, -40, 0)})
            return keys(name, 0.7, [(0.0, base), (0.2, crouch), (0.8, crouch), (1.0, base)])
        t = self.tuck()
        return keys(name, 0.7, [
            (0.0, {"Body@pos": (0, low * 0.4, 0)}),
            (0.15, add(t, {"Body": (90, 0, 0), "Body@pos": (0, low, 0)})),
            (0.45, add(t, {"Body": (200, 0, 0), "Body@pos": (0, low, 0)})),
            (0.75, add(t, {"Body": (330, 0, 0), "Body@pos": (0, low * 0.8, 0)})),
            (1.0, {"Body": (360, 0, 0), "Body@pos": (0, 0, 0), "ShinL": (20, 0, 0), "ShinR": (20, 0, 0)}),
        ])

    def wall(self, name, left, magnet):
        sx = -1 if left else 1
        base = self.surf_pose(0, magnet)
        ride = dict(base)
        ride["Body"] = (0, 55, sx * 35)
        ride["ArmL" if left else "ArmR"] = (0, 0, sx * 100)
        return keys(name, 0.6, [(0.0, base), (0.3, ride), (1.0, ride)])

    # -- menu and signature clips
    def idle(self):
        kind = self.h["idle"]
        st = self.stand()

        def f(ph):
            s = math.sin(2 * math.pi * ph)
            p = dict(st)
            p["Spine"] = (s * 2, 0, 0)
            if kind == "lookAround":
                p["Head"] = (0, 35 * math.sin(4 * math.pi * ph) if ph > 0.5 else 0, 0)
                p["ShinR"] = (25 * max(0.0, math.sin(8 * math.pi * ph)), 0, 0)
            elif kind == "danceSway":
                p["Body"] = (0, 0, 6 * s)
                p["ArmL"] = (-20, 0, -30 - 20 * s)
                p["ArmR"] = (-20, 0, 30 - 20 * s)
                p["Head"] = (0, 0, -6 * s)
            elif kind == "stretch":
                p["ArmL"] = (-170 * max(0.0, s), 0, -10)
                p["ArmR"] = (-170 * max(0.0, s), 0, 10)
                p["Spine"] = (-8 * max(0.0, s) + 20 * max(0.0, -s), 0, 0)
            elif kind == "stance":
                p.update({"LegL": (-25, 0, -15), "LegR": (15, 0, 15), "ShinL": (30, 0, 0), "ShinR": (20, 0, 0),
                          "ArmL": (-60, 0, -15), "ArmR": (-30, 0, 20), "ForearmL": (-70, 0, 0), "ForearmR": (-110, 0, 0),
                          "Body@pos": (0, -0.12 + 0.02 * s, 0), "Spine": (5, -20, 0)})
            elif kind == "hover":
                p.update({"Body@pos": (0, 0.08 + 0.06 * s, 0), "ArmL": (-30, 0, -45 - 10 * s),
                          "ArmR": (-30, 0, 45 + 10 * s), "LegL": (-10, 0, -4), "LegR": (-10, 0, 4),
                          "ShinL": (25, 0, 0), "ShinR": (25, 0, 0)})
            elif kind == "headBang":
                p["Head"] = (25 * max(0.0, math.sin(4 * math.pi * ph)), 0, 0)
                p["Spine"] = (10 * max(0.0, math.sin(4 * math.pi * ph)), 0, 0)
                p["ArmR"] = (-40, 0, 20)
                p["ForearmR"] = (-70, 0, 0)
            elif kind == "clapSway":
                clap = abs(math.sin(4 * math.pi * ph))
                p.update({"Body": (0, 0, 5 * s), "ArmL": (-60, -30 * clap, -10), "ArmR": (-60, 30 * clap, 10),
                          "ForearmL": (-40, 0, 0), "ForearmR": (-40, 0, 0)})
            return p
        return sample("IdleMenu", 2.4, f, 16)

    def action(self):
        kind = self.h["action"]

        def f(ph):
            s = math.sin(2 * math.pi * ph)
            s2 = math.sin(4 * math.pi * ph)
            p = self.stand()
            if kind == "spray":
                p.update({"ArmR": (-90 + 15 * s2, 25 * s, 10), "ForearmR": (-10, 0, 0), "Head": (0, 10 * s, 0),
                          "Spine": (0, -10, 0)})
            elif kind == "twirl":
                p.update({"Body": (0, 360 * ph, 0), "ArmL": (0, 0, -120), "ArmR": (-170, 0, 20),
                          "LegL": (-10, 0, 0), "ShinL": (60 * max(0.0, s), 0, 0)})
            elif kind == "jogInPlace":
                p = self.run_pose(ph * 2 % 1.0)
                p["LegL"] = (p["LegL"][0] * 0.6 - 20 * max(0.0, s), 0, 0)
                p["LegR"] = (p["LegR"][0] * 0.6 - 20 * max(0.0, -s), 0, 0)
                p["Spine"] = (0, 0, 0)
            elif kind == "punches":
                p.update({"LegL": (-25, 0, -15), "LegR": (15, 0, 15), "ShinL": (30, 0, 0), "ShinR": (20, 0, 0),
                          "Body@pos": (0, -0.12, 0),
                          "ArmL": (-90 * max(0.0, s2), 0, -10), "ForearmL": (-100 * (1 - max(0.0, s2)), 0, 0),
                          "ArmR": (-90 * max(0.0, -s2), 0, 10), "ForearmR": (-100 * (1 - max(0.0, -s2)), 0, 0),
                          "Spine": (0, 20 * s2, 0)})
            elif kind == "conjure":
                p.update({"ArmL": (-90 - 40 * s, 0, -30), "ArmR": (-90 + 40 * s, 0, 30), "ForearmL": (-30, 0, 0),
                          "ForearmR": (-30, 0, 0), "Body@pos": (0, 0.1 + 0.05 * s2, 0), "Head": (-10, 0, 0)})
            elif kind == "strum":
                p.update({"ArmL": (-60, -40, -10), "ForearmL": (-50, 0, 0), "ArmR": (-30, 0, 30 + 20 * s2),
                          "ForearmR": (-80, 0, 0), "Head": (20 * max(0.0, s2), 0, 0),
                          "LegR": (-20 * max(0.0, s), 0, 0)})
            elif kind == "partyArms":
                p.update({"ArmL": (0, 0, -150 - 20 * s2), "ArmR": (0, 0, 150 + 20 * s2), "Body": (0, 30 * s, 0),
                          "Body@pos": (0, 0.08 * abs(s2), 0), "ShinL": (30 * max(0.0, s2), 0, 0),
                          "ShinR": (30 * max(0.0, -s2), 0, 0)})
            return p
        return sample("ActionMenu", 2.0, f, 20)

    def ohno(self):
        kind = self.h["ohno"]
        st = self.stand()
        if kind == "jumpBack":
            shock = {"Body@pos": (0, 0.25, -0.3), "ArmL": (-100, 0, -40), "ArmR": (-100, 0, 40),
                     "ForearmL": (-60, 0, 0), "ForearmR": (-60, 0, 0), "LegL": (-30, 0, 0), "ShinL": (60, 0, 0),
                     "Head": (-15, 0, 0)}
        elif kind == "handsToFace":
            shock = {"ArmL": (-140, 0, 10), "ArmR": (-140, 0, -10), "ForearmL": (-100, 0, 0), "ForearmR": (-100, 0, 0),
                     "Spine": (-10, 0, 0), "Body@pos": (0, 0.05, 0)}
        elif kind == "guardUp":
            shock = {"ArmL": (-100, 0, -10), "ArmR": (-80, 0, 15), "ForearmL": (-110, 0, 0), "ForearmR": (-120, 0, 0),
                     "LegL": (-30, 0, -15), "ShinL": (40, 0, 0), "Body@pos": (0, -0.15, 0)}
        else:  # recoil
            shock = {"Spine": (-25, 0, 0), "Head": (-20, 0, 0), "ArmL": (-60, 0, -70), "ArmR": (-60, 0, 70),
                     "Body@pos": (0, 0.1, -0.2)}
        turn = add(self.run_pose(0.0), {"Spine": (5, 0, 0)})
        return keys("OhNoMenu", 1.0, [(0.0, st), (0.2, shock), (0.65, shock), (1.0, turn)])

    def deaths(self):
        R = self.rig
        front = keys("DieFront", 1.2, [
            (0.0, {"Spine": (-20, 0, 0), "ArmL": (-120, 0, -30), "ArmR": (-120, 0, 30)}),
            (0.35, {"Body": (-60, 0, 0), "Body@pos": (0, -R.leg * 0.4, -0.5), "ArmL": (-160, 0, -40),
                    "ArmR": (-160, 0, 40), "LegL": (-40, 0, 0), "LegR": (-20, 0, 0)}),
            (1.0, {"Body": (-90, 0, 0), "Body@pos": (0, -R.leg + 0.2, -0.9), "ArmL": (-170, 0, -60),
                   "ArmR": (-170, 0, 60), "LegL": (-10, 0, -10), "LegR": (-5, 0, 10), "ShinL": (20, 0, 0)}),
        ])
        back = keys("DieBack", 1.2, [
            (0.0, {"Spine": (20, 0, 0)}),
            (0.4, {"Body": (50, 0, 0), "Body@pos": (0, -R.leg * 0.4, 0.4), "ArmL": (-90, 0, -20), "ArmR": (-90, 0, 20)}),
            (1.0, {"Body": (88, 0, 0), "Body@pos": (0, -R.leg + 0.22, 0.8), "ArmL": (-170, 0, -30),
                   "ArmR": (-170, 0, 30), "Head": (-30, 0, 0)}),
        ])
        scene = keys("DieBackScene", 0.8, [
            (0.0, {"Spine": (-20, 0, 0)}),
            (0.5, {"Body": (-20, 180, 0), "Body@pos": (0, 0.8, -2.0), "ArmL": (-90, 0, -90), "ArmR": (-90, 0, 90),
                   "LegL": (-20, 0, -30), "LegR": (-20, 0, 30)}),
            (1.0, {"Body": (-10, 180, 0), "Body@pos": (0, 1.4, -3.5), "ArmL": (-100, 0, -100),
                   "ArmR": (-100, 0, 100), "LegL": (-10, 0, -35), "LegR": (-10, 0, 35), "Head": (15, 0, 0)}),
        ])
        catch = keys("DieCatch", 1.4, [
            (0.0, self.run_pose(0.25)),
            (0.3, {"Spine": (-15, 0, 0), "ArmL": (40, 0, -10), "ArmR": (40, 0, 10), "ForearmL": (-80, 0, 0),
                   "ForearmR": (-80, 0, 0), "Head": (10, 0, 0)}),
            (1.0, {"Spine": (20, 0, 0), "ArmL": (50, 0, -5), "ArmR": (50, 0, 5), "ForearmL": (-90, 0, 0),
                   "ForearmR": (-90, 0, 0), "Head": (25, 0, 0), "Body@pos": (0, -0.1, 0)}),
        ])
        return [front, back, scene, catch]

    def all_clips(self):
        """(clip field name, Clip or [Clip]) for every clip field the hero uses."""
        c = {}
        run = self.run
        c["aniIdleMenu"] = self.idle()
        c["aniActionMenu"] = self.action()
        c["aniOhNoMenu"] = self.ohno()
        c["aniRunNormal"] = run("RunNormal")
        c["aniRunMagnet"] = run("RunMagnet", True)
        c["aniRunSkis"] = sample("RunSkis", 1.2, lambda ph: self.surf_pose(ph), 8)
        c["aniRunSkisMagnet"] = sample("RunSkisMagnet", 1.2, lambda ph: self.surf_pose(ph, True), 8)
        c["aniRunRocket"] = sample("RunRocket", 0.8, lambda ph: self.fly_pose(ph), 8)
        c["aniRunRocketMagnet"] = sample("RunRocketMagnet", 0.8, lambda ph: self.fly_pose(ph, True), 8)
        c["aniRunCable"] = sample("RunCable", 0.8, lambda ph: self.bike_pose(ph), 8)
        c["aniRunCableMagnet"] = sample("RunCableMagnet", 0.8, lambda ph: self.bike_pose(ph, True), 8)
        star = {"LegL": (0, 0, -30), "LegR": (0, 0, 30), "ArmL": (0, 0, -140), "ArmR": (0, 0, 140)}
        c["aniRunJumper"] = keys("RunJumper", 1.4, [(0.0, self.tuck()), (0.3, add(self.tuck(), {"Body": (-180, 0, 0)})),
                                                   (0.6, add(self.tuck(), {"Body": (-359, 0, 0)})), (1.0, star)])
        c["aniRunBonus"] = keys("RunBonus", 1.5, [(0.0, self.run_pose(0.0)), (0.25, self.run_pose(0.5)),
                                                 (0.5, {"ArmL": (0, 0, -160), "ArmR": (0, 0, 160),
                                                        "Body@pos": (0, 0.2, 0)}),
                                                 (1.0, self.run_pose(0.0))])
        j = self.h["jumps"]
        c["aniJumpNormal"] = [self.jump("JumpNormal%d" % i, k) for i, k in enumerate(j)]
        c["aniJumpPower"] = [self.jump_power("JumpPower")]
        c["aniJumpMagnet"] = [self.jump("JumpMagnet", j[0], True)]
        c["aniJumpMagnetPower"] = [self.jump_power("JumpMagnetPower", True)]
        c["aniJumpSkis"] = [self.jump_skis("JumpSkis", False)]
        c["aniJumpSkisPower"] = [self.jump_skis("JumpSkisPower", True)]
        c["aniJumpSkisMagnet"] = [self.jump_skis("JumpSkisMagnet", False, True)]
        c["aniJumpSkisMagnetPower"] = [self.jump_skis("JumpSkisMagnetPower", True, True)]
        c["aniFallNormal"] = self.fall("FallNormal", {})
        c["aniFallMagnet"] = self.fall("FallMagnet", {"ArmR": (-80, 0, 5)})
        c["aniFallSkis"] = self.fall("FallSkis", self.surf_pose(0))
        c["aniFallSkisMagnet"] = self.fall("FallSkisMagnet", self.surf_pose(0, True))
        c["aniFallRocket"] = self.fall("FallRocket", {"Spine": (20, 0, 0)})
        c["aniFallCable"] = self.fall("FallCable", {"Spine": (25, 0, 0), "LegL": (-40, 0, 0), "LegR": (-40, 0, 0)})
        c["aniFallJumper"] = self.fall("FallJumper", {"LegL": (0, 0, -20), "LegR": (0, 0, 20)})
        bases = [("Normal", self.run_pose(0.25)), ("Magnet", self.run_pose(0.25, True)),
                 ("Skis", self.surf_pose(0)), ("SkisMagnet", self.surf_pose(0, True)),
                 ("Rocket", self.fly_pose(0)), ("RocketMagnet", self.fly_pose(0, True))]
        for side, left in (("Left", True), ("Right", False)):
            for nm, base in bases:
                c["ani%s%s" % (side, nm)] = self.side("Move%s%s" % (side, nm), base, left)
            c["ani%sCable" % side] = [self.side("Move%sCable" % side, self.bike_pose(0), left)]
            c["ani%sCableMagnet" % side] = [self.side("Move%sCableMagnet" % side, self.bike_pose(0, True), left)]
        c["aniDownNormal"] = [self.roll("DownNormal")]
        c["aniDownMagnet"] = [self.roll("DownMagnet")]
        c["aniDownSkis"] = [self.roll("DownSkis", True)]
        c["aniDownSkisMagnet"] = [self.roll("DownSkisMagnet", True)]
        c["aniCallSkis"] = keys("CallSkis", 0.5, [(0.0, self.run_pose(0.0)),
                                                 (0.4, {"Body@pos": (0, 0.35, 0), "LegL": (-60, 0, 0), "LegR": (-60, 0, 0),
                                                        "ShinL": (90, 0, 0), "ShinR": (90, 0, 0), "ArmL": (-40, 0, -60),
                                                        "ArmR": (-40, 0, 60)}),
                                                 (1.0, self.surf_pose(0))])
        hang = {"ArmL": (-170, 0, -12), "ArmR": (-170, 0, 12), "ForearmL": (-10, 0, 0), "ForearmR": (-10, 0, 0)}
        c["aniMoveUp"] = keys("BalloonUp", 1.0, [(0.0, self.run_pose(0.0)), (0.4, add(hang, {"Body@pos": (0, 0.3, 0)})),
                                                (1.0, add(hang, {"LegL": (-20, 0, 0), "ShinL": (40, 0, 0)}))])
        c["aniMoveDown"] = keys("BalloonDown", 0.8, [(0.0, hang), (0.5, add(self.tuck(), {"Body@pos": (0, -0.3, 0)})),
                                                    (1.0, self.run_pose(0.0))])
        c["aniDriver"] = sample("BalloonDriver", 1.2, lambda ph: add(hang, {
            "LegL": (-15 * math.sin(2 * math.pi * ph), 0, -5), "LegR": (15 * math.sin(2 * math.pi * ph), 0, 5),
            "ShinL": (30, 0, 0), "ShinR": (30, 0, 0), "Body": (0, 8 * math.sin(2 * math.pi * ph), 0)}), 8)
        for nm, sx in (("Left", -1), ("Right", 1)):
            look = add(self.run_pose(0.5), {"Spine": (-self.lean, sx * -35, 0), "Head": (0, sx * -60, 0)})
            c["aniSide" + nm] = keys("SeeSide" + nm, 0.6, [(0.0, self.run_pose(0.0)), (0.3, look), (0.6, look),
                                                         (1.0, self.run_pose(0.0))])
        c["aniLeftSkisWall"] = self.wall("WallLeftSkis", True, False)
        c["aniRightSkisWall"] = self.wall("WallRightSkis", False, False)
        c["aniLeftSkisWallMagnet"] = self.wall("WallLeftSkisMagnet", True, True)
        c["aniRightSkisWallMagnet"] = self.wall("WallRightSkisMagnet", False, True)
        d = self.deaths()
        c["aniDieFront"], c["aniDieBack"], c["aniDieBackScene"], c["aniDieCatch"] = d
        return c


# ---------------------------------------------------------------------------
# Output

PATHS = {"Body": "Body", "Spine": "Body/Spine", "Head": "Body/Spine/Head", "ArmL": "Body/Spine/ArmL",
         "ArmR": "Body/Spine/ArmR", "ForearmL": "Body/Spine/ArmL/ForearmL", "ForearmR": "Body/Spine/ArmR/ForearmR",
         "LegL": "Body/LegL", "LegR": "Body/LegR", "ShinL": "Body/LegL/ShinL", "ShinR": "Body/LegR/ShinR"}


def curve(path, prop, samples, digits):
    ks = [[round(t, 4), [round(float(x), digits) for x in v]] for t, v in samples]
    if all(k[1] == ks[0][1] for k in ks):
        ks = ks[:1]  # a value that never changes needs one key
    return {"path": path, "property": prop, "keys": ks}


def clip_json(clip, rest):
    """One clip in the clip player's data form. Every bone gets a curve, so a
    clip always starts from a whole pose whatever played before."""
    curves = []
    for bone in BONES:
        curves.append(curve(PATHS[bone], "rotation", [(t, p.get(bone, (0, 0, 0))) for t, p in clip.keys], 1))
    base = rest["Body"]
    curves.append(curve("Body", "position",
                        [(t, [base[i] + p.get("Body@pos", (0, 0, 0))[i] for i in range(3)]) for t, p in clip.keys], 3))
    return {"name": clip.name, "length": round(clip.length, 4), "curves": curves}


def hero_json(h):
    rig = Rig(h)
    moves = Moves(h, rig)
    rest = rig.rest()
    H = rig.H
    clips = moves.all_clips()
    every = []
    controller = {
        "type": "HeroController",
        "idHero": h["id"], "codeBody": "N" + h["id"][1:], "costHero": float(h["cost"]), "noteHero": h["note"],
        "numSpeedAni": 1.0, "numSpeedAct": 2.0, "moveLeftRight": 5.0,
        "jumpNormalHeight": 5.0, "jumpPowerHeight": 7.0,
        "speedJumpRocket": 10.0, "speedJumpJumper": 12.0, "speedJumpCable": 10.0, "speedJumpBonus": 9.0,
        "speedBalloonFly": 10.0,
        "aniHero": {"ref": "./Model"},
        "pointCheckRay": {"ref": "./PointCheckRay"},
        "pointShowHero": {"ref": "./PointShowHero"},
        "myCollider": {"ref": "./Collider"},
        "listObjectHide": [],
    }
    controller.update(h["tune"])
    for field, value in clips.items():
        if isinstance(value, list):
            controller[field] = [c.name for c in value]
            every += value
        else:
            controller[field] = value.name
            every.append(value)
    model = rig.build()
    model["components"] = [{"type": "Animation", "clips": [clip_json(c, rest) for c in every]}]
    deco_paths = []

    def find(o, path):
        for ch in o.get("children", []):
            p = path + "/" + ch["name"]
            if ch["name"] in rig.decorations():
                deco_paths.append(p)
            find(ch, p)
    find(model, "./Model")
    controller["listObjectHide"] = [{"ref": p} for p in deco_paths]

    hero = {
        "name": "Hero" + h["id"],
        "comment": "%s: %s" % (h["key"], "hero %s, %d cm" % (h["id"], h["heightCm"])),
        "tag": "Player",
        "layer": "QTR-Hero",
        "components": [
            controller,
            {"type": "Rigidbody", "mass": 1.0, "useGravity": True, "interpolate": True},
        ],
        "children": [
            model,
            {"name": "Collider", "position": r3((0, H / 2, 0)), "scale": r3((1.0, H, 0.8)),
             "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]},
            {"name": "PointCheckRay", "position": r3((0, H / 2, 0))},
            {"name": "PointShowHero", "position": [2.5, 0, -4.0]},
            # The blob shadow is laid on the ground below by ShadowFixed, which copies this.
            {"name": "FakeShadow", "active": False, "children": [
                mesh("Disc", "disc", (1.4, 1, 1.0), "#00000070", (0, -0.06, 0), material="shadow")]},
        ],
    }
    hero["components"].append({"type": "ShadowFixed", "fakeShadow": {"ref": "./FakeShadow"},
                               "pointRaycast": {"ref": "./PointCheckRay"},
                               "colliderAllow": ["QTR-Terrain", "QTR-Barrier"]})
    return {"comment": "Generated by make_heroes.py; the hero's look, tuning and clips.", "templates": [hero]}


def main():
    for h in HEROES:
        path = os.path.join(HERE, "hero_%s.json" % h["id"])
        text = json.dumps(hero_json(h), indent=1, ensure_ascii=False)
        # Short number lists and keys on one line each, so a file reads as a list of parts and keys.
        text = re.sub(r"\[\s+([-0-9.e]+(?:,\s+[-0-9.e]+)*)\s+\]",
                      lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", text)
        text = re.sub(r"\[\s+([-0-9.e]+),\s+(\[[^\[\]]*\])\s+\]", r"[\1, \2]", text)
        with open(path, "w") as f:
            f.write(text + "\n")


if __name__ == "__main__":
    main()
