#!/usr/bin/env python3
"""Writes the interface icons, NAME.png (128x128 RGBA, transparent
background), next to this script. Run it after changing an icon here; the
PNGs are what the game loads (Image.sprite names them without ".png").

Python 3 standard library only. Every shape is a signed distance (negative
inside) in pixels; a pixel's cover comes from its 3x3 sub-samples, each
smoothed by the distance, so edges stay clean at the ~44 px the panels show.
Each icon is a list of parts drawn in order over a soft shadow and one dark
outline around all of them, so it reads on the dark countdown panels and on
the orange booster buttons alike.

Names: hoverboard, sneaker, magnet, jetpack, xpoint (score multiplier),
hoverbike (the power-up panels, in that order in MainGame.json), headstart,
scorebooster (the booster buttons), avatar (a player without a picture),
coins (the coin reward; the other rewards use key, hoverboard, headstart and
scorebooster), mission_can, mission_headphones, mission_trophy, mission_ball
(the mission item kinds, in the order of listMissions),
setting (the home screen's settings button), flag_en ... flag_vn (the
language list, one per language code), trampoline, balloon, bonusroad (the
scene-changing pickups), loading (a picture still downloading), lock (a
booster button that cannot be used here), arrow (the first-run guide's swipe
arrow).

    python3 make_icons.py            # all icons
    python3 make_icons.py magnet     # only the ones named
"""
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 128
SUB = 3              # sub-samples per pixel side
OUTLINE = 4.0        # width of the dark outline, in pixels
INK = "#1c1a2e"      # outline colour; also the colour of transparent pixels,
                     # so filtering never pulls a lighter fringe in

# ---------------------------------------------------------------------------
# Colours and paints. A paint maps a point to (r, g, b, a), 0..1.


def rgb(hexcode, a=1.0):
    h = hexcode.lstrip("#")
    return (int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0, a)


def solid(hexcode, a=1.0):
    c = rgb(hexcode, a)
    return lambda x, y: c


def grad(c0, c1, p0, p1):
    """Linear from colour c0 at point p0 to c1 at p1."""
    a, b = rgb(c0), rgb(c1)
    dx, dy = p1[0] - p0[0], p1[1] - p0[1]
    ll = dx * dx + dy * dy or 1.0

    def paint(x, y):
        t = ((x - p0[0]) * dx + (y - p0[1]) * dy) / ll
        t = 0.0 if t < 0.0 else 1.0 if t > 1.0 else t
        return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))
    return paint


def vgrad(c0, c1, y0, y1):
    return grad(c0, c1, (0, y0), (0, y1))


def radial(c0, c1, centre, radius):
    a, b = rgb(c0), rgb(c1)

    def paint(x, y):
        t = math.hypot(x - centre[0], y - centre[1]) / radius
        t = 1.0 if t > 1.0 else t
        return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))
    return paint


# ---------------------------------------------------------------------------
# Shapes: d(x, y) is the signed distance, box is (x0, y0, x1, y1).


class Shape:
    box = (0, 0, SIZE, SIZE)

    def d(self, x, y):
        raise NotImplementedError

    def __or__(self, other):
        return Union(self, other)

    def __sub__(self, other):
        return Cut(self, other)

    def __and__(self, other):
        return Both(self, other)


class Circle(Shape):
    def __init__(self, cx, cy, r):
        self.c, self.r = (cx, cy), r
        self.box = (cx - r, cy - r, cx + r, cy + r)

    def d(self, x, y):
        return math.hypot(x - self.c[0], y - self.c[1]) - self.r


class Ellipse(Shape):
    """Close to a true distance near the edge, which is all the smoothing needs."""

    def __init__(self, cx, cy, rx, ry, angle=0.0):
        self.c, self.rx, self.ry = (cx, cy), rx, ry
        self.cs, self.sn = math.cos(math.radians(angle)), math.sin(math.radians(angle))
        r = max(rx, ry)
        self.box = (cx - r, cy - r, cx + r, cy + r)

    def d(self, x, y):
        dx, dy = x - self.c[0], y - self.c[1]
        u, v = dx * self.cs + dy * self.sn, -dx * self.sn + dy * self.cs
        k = math.hypot(u / self.rx, v / self.ry)
        if k == 0.0:
            return -min(self.rx, self.ry)
        # distance along the ray, scaled by the gradient's length
        g = math.hypot(u / (self.rx * self.rx), v / (self.ry * self.ry)) / k
        return (k - 1.0) / g if g else (k - 1.0) * min(self.rx, self.ry)


class Box(Shape):
    """A rectangle centred on (cx, cy), half sizes hw, hh, corner radius r, turned by angle degrees."""

    def __init__(self, cx, cy, hw, hh, r=0.0, angle=0.0):
        self.c, self.hw, self.hh, self.r = (cx, cy), hw, hh, min(r, hw, hh)
        self.cs, self.sn = math.cos(math.radians(angle)), math.sin(math.radians(angle))
        e = math.hypot(hw, hh)
        self.box = (cx - e, cy - e, cx + e, cy + e)

    def d(self, x, y):
        dx, dy = x - self.c[0], y - self.c[1]
        u, v = abs(dx * self.cs + dy * self.sn), abs(-dx * self.sn + dy * self.cs)
        qx, qy = u - self.hw + self.r, v - self.hh + self.r
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - self.r


class Capsule(Shape):
    """A stroke from a to b with round ends; ra at a, rb at b."""

    def __init__(self, a, b, ra, rb=None):
        self.a, self.b, self.ra = a, b, ra
        self.rb = ra if rb is None else rb
        r = max(self.ra, self.rb)
        self.box = (min(a[0], b[0]) - r, min(a[1], b[1]) - r, max(a[0], b[0]) + r, max(a[1], b[1]) + r)

    def d(self, x, y):
        ax, ay = self.a
        ex, ey = self.b[0] - ax, self.b[1] - ay
        wx, wy = x - ax, y - ay
        ll = ex * ex + ey * ey
        t = 0.0 if ll == 0 else max(0.0, min(1.0, (wx * ex + wy * ey) / ll))
        return math.hypot(wx - ex * t, wy - ey * t) - (self.ra + (self.rb - self.ra) * t)


def segment_dist2(x, y, a, b):
    """Squared distance from (x, y) to the segment a-b."""
    ex, ey = b[0] - a[0], b[1] - a[1]
    wx, wy = x - a[0], y - a[1]
    ll = ex * ex + ey * ey
    t = 0.0 if ll == 0 else max(0.0, min(1.0, (wx * ex + wy * ey) / ll))
    return (wx - ex * t) ** 2 + (wy - ey * t) ** 2


class Path(Shape):
    """A thick polyline of half width w through pts."""

    def __init__(self, pts, w):
        self.pts, self.w = pts, w
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        self.box = (min(xs) - w, min(ys) - w, max(xs) + w, max(ys) + w)

    def d(self, x, y):
        best = 1e9
        for a, b in zip(self.pts, self.pts[1:]):
            best = min(best, segment_dist2(x, y, a, b))
        return math.sqrt(best) - self.w


class Poly(Shape):
    def __init__(self, pts):
        self.pts = pts
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        self.box = (min(xs), min(ys), max(xs), max(ys))

    def d(self, x, y):
        pts = self.pts
        best = 1e18
        inside = False
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            best = min(best, segment_dist2(x, y, pts[i], pts[j]))
            if (yi > y) != (yj > y) and x < xi + (y - yi) * (xj - xi) / (yj - yi):
                inside = not inside
            j = i
        r = math.sqrt(best)
        return -r if inside else r


class Union(Shape):
    def __init__(self, *parts):
        self.parts = parts
        self.box = (min(p.box[0] for p in parts), min(p.box[1] for p in parts),
                    max(p.box[2] for p in parts), max(p.box[3] for p in parts))

    def d(self, x, y):
        return min(p.d(x, y) for p in self.parts)


class Cut(Shape):
    def __init__(self, a, b):
        self.a, self.b, self.box = a, b, a.box

    def d(self, x, y):
        return max(self.a.d(x, y), -self.b.d(x, y))


class Both(Shape):
    def __init__(self, a, b):
        self.a, self.b = a, b
        self.box = (max(a.box[0], b.box[0]), max(a.box[1], b.box[1]), min(a.box[2], b.box[2]), min(a.box[3], b.box[3]))

    def d(self, x, y):
        return max(self.a.d(x, y), self.b.d(x, y))


class Grow(Shape):
    """The shape widened by r (negative r shrinks it)."""

    def __init__(self, s, r):
        self.s, self.r = s, r
        b = s.box
        self.box = (b[0] - r, b[1] - r, b[2] + r, b[3] + r)

    def d(self, x, y):
        return self.s.d(x, y) - self.r


class Moved(Shape):
    def __init__(self, s, dx, dy):
        self.s, self.dx, self.dy = s, dx, dy
        b = s.box
        self.box = (b[0] + dx, b[1] + dy, b[2] + dx, b[3] + dy)

    def d(self, x, y):
        return self.s.d(x - self.dx, y - self.dy)


class Turned(Shape):
    """A shape turned by angle degrees about (cx, cy)."""

    def __init__(self, s, angle, cx, cy):
        self.s, self.c = s, (cx, cy)
        self.cs, self.sn = math.cos(math.radians(angle)), math.sin(math.radians(angle))
        b = s.box
        corners = turn([(b[0], b[1]), (b[2], b[1]), (b[2], b[3]), (b[0], b[3])], angle, cx, cy)
        self.box = (min(p[0] for p in corners), min(p[1] for p in corners),
                    max(p[0] for p in corners), max(p[1] for p in corners))

    def d(self, x, y):
        dx, dy = x - self.c[0], y - self.c[1]
        return self.s.d(self.c[0] + dx * self.cs + dy * self.sn, self.c[1] - dx * self.sn + dy * self.cs)


def bezier(p0, p1, p2, p3, n=12):
    out = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        out.append((u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
                    u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]))
    return out


def arc(cx, cy, r, a0, a1, n=16):
    """Points on a circle from a0 to a1 degrees (0 right, 90 down)."""
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def turn(pts, angle, cx=SIZE / 2, cy=SIZE / 2):
    cs, sn = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    return [(cx + (x - cx) * cs - (y - cy) * sn, cy + (x - cx) * sn + (y - cy) * cs) for x, y in pts]


def star(cx, cy, ro, ri, n=5, angle=-90.0):
    pts = []
    for i in range(2 * n):
        r = ro if i % 2 == 0 else ri
        a = math.radians(angle + 180.0 * i / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# ---------------------------------------------------------------------------
# Drawing


class Canvas:
    def __init__(self):
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(SIZE * SIZE)]  # straight colour, alpha

    def cover(self, shape, x, y, soft=0.0):
        """Share of pixel (x, y) inside the shape; soft > 0 blurs the edge over that many pixels."""
        if soft > 0.0:
            d = shape.d(x + 0.5, y + 0.5)
            return max(0.0, min(1.0, 0.5 - d / soft))
        total = 0.0
        step = 1.0 / SUB
        for j in range(SUB):
            for i in range(SUB):
                d = shape.d(x + (i + 0.5) * step, y + (j + 0.5) * step)
                # each sub-sample is smoothed over its own width
                total += max(0.0, min(1.0, 0.5 - d * SUB))
        return total / (SUB * SUB)

    def fill(self, shape, paint, soft=0.0, alpha=1.0):
        b = shape.box
        pad = 2 + int(soft)
        x0, y0 = max(0, int(b[0]) - pad), max(0, int(b[1]) - pad)
        x1, y1 = min(SIZE, int(b[2]) + pad + 1), min(SIZE, int(b[3]) + pad + 1)
        for y in range(y0, y1):
            for x in range(x0, x1):
                # far from the edge a single look settles it
                dc = shape.d(x + 0.5, y + 0.5)
                if dc > 1.0 + soft:
                    continue
                c = 1.0 if (dc < -1.0 and soft == 0.0) else self.cover(shape, x, y, soft)
                if c <= 0.0:
                    continue
                r, g, bl, a = paint(x + 0.5, y + 0.5)
                a *= c * alpha
                p = self.px[y * SIZE + x]
                out = a + p[3] * (1.0 - a)
                if out > 0.0:
                    for k, v in enumerate((r, g, bl)):
                        p[k] = (v * a + p[k] * p[3] * (1.0 - a)) / out
                p[3] = out

    def png(self, path):
        ink = rgb(INK)
        rows = bytearray()
        for y in range(SIZE):
            rows.append(0)
            for x in range(SIZE):
                r, g, b, a = self.px[y * SIZE + x]
                if a <= 0.0:
                    r, g, b = ink[0], ink[1], ink[2]
                rows.extend(int(round(max(0.0, min(1.0, v)) * 255)) for v in (r, g, b, a))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
            f.write(chunk(b"IEND", b""))


def draw(parts, outline=OUTLINE, shadow=True):
    """parts: (shape, paint) pairs drawn in order; a part with a third item
    False adds nothing to the outline (details inside the silhouette)."""
    cv = Canvas()
    body = Union(*[p[0] for p in parts if len(p) < 3 or p[2]])
    if shadow:
        cv.fill(Moved(Grow(body, outline), 2.0, 4.0), solid("#000000"), soft=5.0, alpha=0.35)
    cv.fill(Grow(body, outline), solid(INK))
    for p in parts:
        cv.fill(p[0], p[1])
    return cv


def shine(shape, a=0.45):
    """A white glint: a detail part."""
    return (shape, solid("#ffffff", a), False)


# ---------------------------------------------------------------------------
# The icons


def hoverboard():
    # A fat deck seen from above and a little to the side, tilted up to the
    # right, floating on two glowing pads instead of wheels.
    a, b, r = (22, 66), (106, 34), 16.0
    ln = math.hypot(b[0] - a[0], b[1] - a[1])
    ux, uy = (b[0] - a[0]) / ln, (b[1] - a[1]) / ln

    def along(t, off=0.0):
        return (a[0] + (b[0] - a[0]) * t - uy * off, a[1] + (b[1] - a[1]) * t + ux * off)
    top = Capsule(a, b, r)
    side = Moved(top, 0, 9)
    parts = []
    for t in (0.2, 0.8):
        px, py = along(t)
        parts.append((Ellipse(px, py + 42, 14, 4.5, -20), solid("#7df3ff", 0.5), False))
        parts.append((Ellipse(px, py + 50, 10, 3, -20), solid("#7df3ff", 0.3), False))
    for t in (0.2, 0.8):
        px, py = along(t)
        parts.append((Box(px, py + 29, 12, 7, 6, -20), vgrad("#ffffff", "#22b8ff", py + 22, py + 36)))
    parts += [
        (side, solid("#8a0f5e")),
        (top, grad("#ff7cc3", "#d61b86", along(0.5, -r), along(0.5, r))),
        (Capsule(along(0.1, -4.5), along(0.9, -4.5), 3.2), solid("#ffe14d"), False),
        (Capsule(along(0.16, 5), along(0.84, 5), 2.6), solid("#7df3ff"), False),
        shine(Capsule(along(0.06, -r + 4.5), along(0.94, -r + 4.5), 1.8), 0.6),
    ]
    return draw(parts)


def shoe(ox, oy, s, upper0, upper1, trim, sole):
    """A sneaker pointing right, its heel at the left, (ox, oy) its top left; returns parts."""
    def P(pts):
        return [(ox + x * s, oy + y * s) for x, y in pts]
    upper = Poly(P(bezier((4, 36), (2, 24), (4, 10), (10, 5)) +
                   bezier((10, 5), (14, 2), (20, 3), (24, 8))[1:] +
                   bezier((24, 8), (27, 4), (30, 0), (35, 1))[1:] +
                   bezier((35, 1), (44, 8), (54, 16), (62, 20))[1:] +
                   bezier((62, 20), (70, 23), (75, 28), (73, 36))[1:]))
    sole_shape = Poly(P(bezier((1, 32), (0, 43), (6, 46), (14, 46)) + [(62, 46)] +
                        bezier((62, 46), (72, 46), (77, 40), (75, 31))))
    band = Poly(P([(1, 37), (76, 37), (76, 40), (2, 40)]))
    stripe = Path(P(bezier((10, 30), (22, 32), (40, 28), (54, 20), 10)), 3.0 * s)
    laces = [Path(P([(36 + 7 * i, 4 + 4.6 * i), (41 + 7 * i, 10 + 4.6 * i)]), 1.9 * s) for i in range(3)]
    parts = [
        (upper, vgrad(upper0, upper1, oy, oy + 36 * s)),
        (sole_shape, solid(sole)),
        (band, solid(trim), False),
        (stripe, solid("#ffffff"), False),
        (Poly(P([(10, 5), (14, 2), (20, 3), (24, 8), (20, 10), (12, 9)])), solid("#7a1210"), False),
        shine(Path(P(bezier((6, 30), (4, 20), (6, 12), (10, 8), 6)), 1.6 * s), 0.45),
    ]
    parts += [(l, solid("#ffffff"), False) for l in laces]
    return parts


def sneaker():
    # A power shoe: one big sneaker with a white wing on its heel.
    ox, oy, sc = 21, 38, 1.33
    ax, ay = ox + 6 * sc, oy + 14 * sc
    wing = []
    for i, (ln, ang) in enumerate([(30, 196), (29, 214), (26, 234)]):
        bx, by = ax + ln * math.cos(math.radians(ang)), ay + ln * math.sin(math.radians(ang))
        wing.append((Capsule((ax, ay), (bx, by), 7.0 - i * 0.8, 3.4), grad("#ffffff", "#a9dcff", (bx, by), (ax, ay))))
    return draw(wing + shoe(ox, oy, sc, "#ff5a36", "#c3261b", "#ffd23f", "#ffffff"))


def magnet():
    # A red horseshoe, open end down and to the left, with grey tips.
    cx, cy, ro, ri = 56, 52, 34, 15
    ang = 40.0
    ring = (Circle(cx, cy, ro) - Circle(cx, cy, ri)) & Box(cx, cy - ro / 2 - 1, ro + 2, ro / 2 + 1)
    legs_len = 30
    leg_l = Box(cx - (ro + ri) / 2, cy + legs_len / 2 - 0.5, (ro - ri) / 2, legs_len / 2 + 0.5)
    leg_r = Box(cx + (ro + ri) / 2, cy + legs_len / 2 - 0.5, (ro - ri) / 2, legs_len / 2 + 0.5)
    tip_l = Box(cx - (ro + ri) / 2, cy + legs_len + 7, (ro - ri) / 2, 8, 1.5)
    tip_r = Box(cx + (ro + ri) / 2, cy + legs_len + 7, (ro - ri) / 2, 8, 1.5)

    def T(s):
        return Turned(s, ang, cx + 4, cy + 14)
    red = grad("#ff6a5a", "#b5121b", (30, 20), (90, 100))
    grey = grad("#f4f6f8", "#8a96a3", (40, 70), (100, 110))
    hl = (Circle(cx, cy, ro - 5) - Circle(cx, cy, ro - 10)) & Box(cx - 12, cy - ro / 2 - 4, 18, ro / 2 + 2)
    parts = [
        (T(ring | leg_l | leg_r), red),
        (T(tip_l), grey),
        (T(tip_r), grey),
        shine(T(hl), 0.45),
        shine(T(Box(cx - (ro + ri) / 2 - 5, cy + 12, 2.5, 10, 2.5)), 0.35),
    ]
    # the pull: two short arcs beyond the tips
    sparks = []
    for r in (10, 18):
        pts = turn(arc(cx, cy + legs_len + 22, r, 30, 150, 10), ang, cx + 4, cy + 14)
        sparks.append((Path(pts, 2.8), solid("#ffe14d")))
    return draw(parts + sparks)


def flame(cx, top, w, h):
    """A flame hanging from (cx, top), pointing down."""
    return Poly(bezier((cx - w, top), (cx - w * 1.1, top + h * 0.45), (cx - w * 0.3, top + h * 0.7), (cx, top + h)) +
                bezier((cx, top + h), (cx + w * 0.3, top + h * 0.7), (cx + w * 1.1, top + h * 0.45), (cx + w, top))[1:])


def jetpack():
    # Two tanks on a back plate, nozzles below, each breathing a flame.
    tank = grad("#eef2f7", "#8593a6", (30, 0), (60, 0))
    tank_r = grad("#eef2f7", "#8593a6", (70, 0), (100, 0))
    parts = []
    for fx in (44, 84):
        parts.append((flame(fx, 84, 13, 40), vgrad("#ff7a1a", "#ff2d1a", 84, 124)))
    for fx in (44, 84):
        parts.append((flame(fx, 84, 7.5, 26), vgrad("#fff6a8", "#ffc21a", 84, 110), False))
    parts += [
        (Box(64, 52, 18, 30, 6), vgrad("#3b4a6b", "#222b40", 22, 82)),
        (Box(44, 84, 9, 6, 2), solid("#4a5468")),
        (Box(84, 84, 9, 6, 2), solid("#4a5468")),
        (Box(44, 50, 15, 32, 14), tank),
        (Box(84, 50, 15, 32, 14), tank_r),
        (Box(44, 44, 15, 5), solid("#e8312f"), False),
        (Box(84, 44, 15, 5), solid("#e8312f"), False),
        (Box(44, 62, 15, 3), solid("#e8312f"), False),
        (Box(84, 62, 15, 3), solid("#e8312f"), False),
        shine(Box(37, 46, 3, 22, 3), 0.7),
        shine(Box(77, 46, 3, 22, 3), 0.7),
        (Circle(64, 34, 6), solid("#ffd23f"), False),
    ]
    return draw(parts)


def xpoint():
    # A bold "x2" in gold.
    gold = vgrad("#fff27a", "#ffa10a", 26, 104)
    x = Capsule((14, 56), (46, 98), 8) | Capsule((46, 56), (14, 98), 8)
    two_pts = arc(84, 46, 21, 195, 360, 14) + bezier((105, 46), (105, 62), (92, 72), (66, 100), 10)[1:] + [(110, 100)]
    two = Path(two_pts, 9.5)
    parts = [
        (x, vgrad("#ffffff", "#c9d3e0", 50, 104)),
        (two, gold),
        shine(Path(arc(84, 46, 21, 210, 300, 8), 3.0), 0.6),
    ]
    return draw(parts)


def hoverbike():
    # A long low bike seen from the side, riding on two glowing pads.
    body = Poly(bezier((8, 66), (10, 58), (24, 54), (40, 54)) +
                [(58, 50), (70, 44)] +
                bezier((70, 44), (86, 40), (104, 46), (120, 62)) +
                bezier((120, 62), (116, 70), (104, 74), (92, 74)) +
                [(28, 74)] + bezier((28, 74), (16, 74), (8, 72), (8, 66))[1:-1])
    seat = Poly(bezier((26, 54), (30, 44), (46, 42), (60, 48)) + [(58, 52), (28, 56)])
    screen = Poly([(78, 42), (86, 24), (94, 26), (96, 42)])
    bar = Capsule((84, 30), (74, 22), 3.0)
    parts = [
        (Ellipse(30, 80, 16, 6), vgrad("#b8fbff", "#1fb5ff", 74, 86)),
        (Ellipse(96, 80, 16, 6), vgrad("#b8fbff", "#1fb5ff", 74, 86)),
        (Ellipse(30, 94, 15, 4.5), solid("#7df3ff", 0.5), False),
        (Ellipse(96, 94, 15, 4.5), solid("#7df3ff", 0.5), False),
        (Ellipse(30, 102, 10, 3), solid("#7df3ff", 0.3), False),
        (Ellipse(96, 102, 10, 3), solid("#7df3ff", 0.3), False),
        (screen, solid("#9fe3ff", 0.95)),
        (bar, solid("#2b2f3a")),
        (body, grad("#9b5cff", "#4b1fa8", (64, 40), (64, 76))),
        (seat, vgrad("#3a3550", "#1f1b2e", 42, 56)),
        (Poly([(36, 62), (100, 58), (112, 64), (40, 68)]), solid("#ffe14d"), False),
        (Circle(112, 56, 4), solid("#fff6a8"), False),
        shine(Poly(bezier((72, 47), (86, 43), (100, 47), (112, 56)) + [(108, 57), (72, 50)]), 0.45),
    ]
    return draw(parts)


def headstart():
    # A rocket climbing to the upper right on its flame.
    ang = 45.0
    cx, cy = 64, 60

    def T(s):
        return Turned(s, ang, cx, cy)
    body = Poly(bezier((64, 6), (82, 18), (84, 40), (80, 80)) + [(48, 80)] + bezier((48, 80), (44, 40), (46, 18), (64, 6))[1:])
    nose = body & Box(64, 17, 22, 12)
    fin_l = Poly([(49, 58), (34, 78), (34, 90), (50, 80)])
    fin_r = Poly([(79, 58), (94, 78), (94, 90), (78, 80)])
    fin_m = Box(64, 80, 3, 10, 2)
    window = Circle(64, 44, 9)
    fl_o = flame(64, 80, 14, 42)
    fl_i = flame(64, 80, 8, 26)
    parts = [
        (T(fl_o), vgrad("#ff7a1a", "#ff2d1a", 60, 120)),
        (T(fl_i), solid("#fff1a0"), False),
        (T(fin_l), solid("#e8312f")),
        (T(fin_r), solid("#e8312f")),
        (T(body), grad("#ffffff", "#b9c3d3", (50, 0), (80, 0))),
        (T(nose), solid("#e8312f"), False),
        (T(Box(64, 78, 16, 3)), solid("#8593a6"), False),
        (T(fin_m), solid("#b5121b")),
        (T(Grow(window, 3)), solid("#5a6780"), False),
        (T(window), radial("#c9f4ff", "#2aa5ff", (61, 41), 11), False),
        shine(T(Box(56, 56, 2.5, 12, 2.5)), 0.8),
    ]
    return draw(parts)


def scorebooster():
    # A gold star with a green arrow up.
    s = Poly(star(60, 66, 50, 22))
    arrow = Poly([(100, 12), (120, 36), (108, 36), (108, 58), (92, 58), (92, 36), (80, 36)])
    parts = [
        (s, radial("#fff48a", "#ff9d00", (54, 56), 56)),
        shine(Poly(star(54, 60, 22, 10)), 0.35),
        (arrow, vgrad("#7dff6a", "#18a832", 12, 58)),
        shine(Poly([(100, 17), (112, 32), (104, 32), (104, 50), (100, 50)]), 0.35),
    ]
    return draw(parts)


def key():
    # A gold key on the diagonal: a ring bow, a shaft and two teeth.
    bow = Circle(34, 64, 25) - Circle(34, 64, 10)
    shaft = Box(86, 64, 32, 7, 3)
    teeth = Box(100, 78, 5, 9, 2) | Box(113, 75, 5, 6, 2)

    def T(s):
        return Turned(s, -38, 64, 64)
    parts = [
        (T(bow | shaft | teeth), grad("#fff3a6", "#d99200", (20, 20), (110, 110))),
        shine(T(Box(86, 60, 24, 2, 1)), 0.5),
        shine(T(Circle(26, 56, 5)), 0.5),
    ]
    return draw(parts)


def avatar():
    # A player without a picture: head and shoulders on a round badge.
    badge = Circle(64, 64, 58)
    person = Circle(64, 50, 20) | (Ellipse(64, 112, 40, 34) & Circle(64, 64, 55))
    parts = [
        (badge, vgrad("#8fb7e0", "#4a6fa5", 6, 122)),
        (person, vgrad("#f4f7fb", "#c5d2e2", 30, 120), False),
    ]
    return draw(parts, shadow=False)


def coins():
    # A coin reward: a small stack with one coin standing in front.
    parts = []
    for i, y in enumerate((100, 88, 76)):
        parts.append((Ellipse(50, y + 6, 34, 11), solid("#c98a00")))
        parts.append((Ellipse(50, y, 34, 11), grad("#fff3a6", "#e0a200", (16, y - 10), (84, y + 10))))
    face = Circle(84, 62, 34)
    parts += [
        (face, grad("#fff3a6", "#d99200", (56, 30), (112, 96))),
        (Circle(84, 62, 24), grad("#f0b400", "#ffe27a", (62, 40), (106, 84)), False),
        (Box(84, 62, 5, 14, 2), solid("#c98a00"), False),
        shine(Ellipse(72, 44, 9, 4, -35), 0.6),
    ]
    return draw(parts)


def mission_can():
    # A soda can: red body, a white band, silver rims and a ring pull.
    body = Box(64, 66, 27, 44, 6)
    parts = [
        (body, grad("#ff6b5e", "#b81d14", (38, 0), (92, 0))),
        (Box(64, 68, 27, 9), solid("#ffffff"), False),
        (Box(64, 22, 24, 5, 3), vgrad("#f2f2f2", "#a8a8a8", 17, 27)),
        (Box(64, 111, 24, 5, 3), vgrad("#d9d9d9", "#8c8c8c", 106, 116)),
        (Ellipse(70, 19, 7, 3), solid("#8c8c8c"), False),
        shine(Box(48, 66, 4, 36, 2), 0.5),
    ]
    return draw(parts)


def mission_headphones():
    # Headphones: a dark band over two round cyan ear cups.
    band = Path(arc(64, 70, 42, 180, 360, 20), 6.5)
    left, right = Box(26, 82, 15, 24, 9), Box(102, 82, 15, 24, 9)
    parts = [
        (band, solid("#3a3a44")),
        (left, vgrad("#7df3ff", "#1a9cc4", 58, 106)),
        (right, vgrad("#7df3ff", "#1a9cc4", 58, 106)),
        (Box(26, 82, 6, 16, 4), solid("#0f5f7a"), False),
        (Box(102, 82, 6, 16, 4), solid("#0f5f7a"), False),
        shine(Box(20, 70, 3, 8, 2), 0.6),
        shine(Box(96, 70, 3, 8, 2), 0.6),
    ]
    return draw(parts)


def mission_trophy():
    # A gold cup with two handles on a dark wooden base.
    cup = Poly([(34, 18), (94, 18), (90, 52), (78, 70), (50, 70), (38, 52)])
    handles = (Circle(30, 36, 14) - Circle(30, 36, 7)) | (Circle(98, 36, 14) - Circle(98, 36, 7))
    stem = Box(64, 82, 7, 12)
    gold = grad("#fff3a6", "#d99200", (30, 14), (98, 90))
    parts = [
        (handles, gold),
        (cup | stem, gold),
        (Box(64, 96, 22, 5, 2), solid("#e0a200")),
        (Box(64, 110, 30, 10, 3), vgrad("#8a5a33", "#5b3a1e", 100, 120)),
        (Box(64, 110, 14, 4, 1), solid("#ffd21f"), False),
        shine(Box(50, 36, 4, 14, 2), 0.55),
    ]
    return draw(parts)


def mission_ball():
    # A basketball: orange with its dark seams.
    ball = Circle(64, 64, 50)
    seams = Union(Box(64, 64, 50, 2.5), Box(64, 64, 2.5, 50),
                  Path(arc(12, 64, 40, -62, 62, 16), 2.5), Path(arc(116, 64, 40, 118, 242, 16), 2.5))
    parts = [
        (ball, radial("#ffb066", "#d9570f", (48, 46), 70)),
        (Both(seams, Circle(64, 64, 49)), solid("#3a1c08"), False),
        shine(Ellipse(44, 38, 12, 6, -35), 0.45),
    ]
    return draw(parts)
def setting():
    # A gear: a ring with eight square teeth round a hole.
    teeth = Union(*[Turned(Box(64, 18, 11, 12, 3), a, 64, 64) for a in range(0, 360, 45)])
    body = Cut(Circle(64, 64, 38) | teeth, Circle(64, 64, 15))
    return draw([(body, grad("#f4f6f8", "#9aa6b2", (30, 20), (100, 110)))])


# ---------------------------------------------------------------------------
# Flags of the language list: a 3:2 field with rounded corners; every part is
# cut to the field, so the outline and shadow follow the field alone.

FIELD = Box(64, 64, 58, 39, 7)
FX0, FY0, FX1, FY1 = 6, 25, 122, 103   # the field's edges
FW, FH = FX1 - FX0, FY1 - FY0


def flag(parts):
    out = [(FIELD, solid(parts[0]))]
    for shape, colour in parts[1:]:
        out.append((Both(shape, FIELD), solid(colour) if isinstance(colour, str) else colour, False))
    # a soft light across the top, as the other icons have
    out.append((FIELD, lambda x, y: (1.0, 1.0, 1.0, max(0.0, 0.16 * (1.0 - (y - FY0) / (FH * 0.55)))), False))
    return draw(out)


def hstripes(colours, weights=None):
    weights = weights or [1] * len(colours)
    total, y, parts = float(sum(weights)), FY0, []
    for colour, w in zip(colours, weights):
        h = FH * w / total
        parts.append((Box(64, y + h / 2, 60, h / 2 + 0.5), colour))
        y += h
    return parts


def vstripes(colours, weights=None):
    weights = weights or [1] * len(colours)
    total, x, parts = float(sum(weights)), FX0, []
    for colour, w in zip(colours, weights):
        wd = FW * w / total
        parts.append((Box(x + wd / 2, 64, wd / 2 + 0.5, 41), colour))
        x += wd
    return parts


def flag_en():
    # blue field, white and red diagonals, white and red cross
    d1, d2 = ((FX0, FY0), (FX1, FY1)), ((FX0, FY1), (FX1, FY0))
    return flag(["#1f3f8f",
                 (Path(list(d1), 9), "#ffffff"), (Path(list(d2), 9), "#ffffff"),
                 (Path(list(d1), 3), "#d22630"), (Path(list(d2), 3), "#d22630"),
                 (Box(64, 64, 60, 12), "#ffffff"), (Box(64, 64, 13, 41), "#ffffff"),
                 (Box(64, 64, 60, 7), "#d22630"), (Box(64, 64, 8, 41), "#d22630")])


def flag_ru():
    return flag(["#ffffff"] + hstripes(["#ffffff", "#1c4fb4", "#d52b1e"]))


def flag_fr():
    return flag(["#ffffff"] + vstripes(["#1f3f95", "#ffffff", "#e1252f"]))


def flag_de():
    return flag(["#000000"] + hstripes(["#1a1a1a", "#dd0000", "#ffce00"]))


def flag_es():
    return flag(["#c60b1e"] + hstripes(["#c60b1e", "#ffc400", "#c60b1e"], [1, 2, 1]))


def flag_pt():
    x = FX0 + FW * 2 / 5
    return flag(["#da291c"] + vstripes(["#046a38", "#da291c"], [2, 3]) +
                [(Circle(x, 64, 17), "#ffe000"), (Circle(x, 64, 11), "#da291c"), (Box(x, 66, 6, 7, 3), "#ffffff")])


def flag_sa():
    # green field; a line of white writing and a sword beneath it
    script = Path([(30, 56), (38, 48), (44, 58), (52, 46), (58, 58), (66, 47), (72, 58), (80, 46), (88, 57), (98, 49)], 3.2)
    sword = Path([(32, 76), (92, 76)], 2.6) | Path([(92, 76), (100, 72)], 2.2) | Box(36, 76, 2.5, 6, 1)
    return flag(["#006c35", (script, "#ffffff"), (sword, "#ffffff")])


def flag_jp():
    return flag(["#ffffff", (Circle(64, 64, 23), "#bc002d")])


def flag_kr():
    # the red and blue circle with its S-curve, and four black bar groups
    top = Both(Circle(64, 64, 20), Box(64, 54, 21, 10)) | Circle(54, 64, 10)
    top = Cut(top, Circle(74, 64, 10))
    bars = []
    for cx, cy, ang in ((30, 40, -34), (98, 88, -34), (98, 40, 34), (30, 88, 34)):
        for k in (-5, 0, 5):
            dx, dy = math.sin(math.radians(ang)) * k, math.cos(math.radians(ang)) * k
            bars.append(Box(cx + dx, cy - dy, 9, 1.6, 0.5, ang))
    return flag(["#ffffff", (Circle(64, 64, 20), "#0047a0"), (top, "#cd2e3a"), (Union(*bars), "#111111")])


def flag_cn():
    small = [Poly(star(x, y, 4.5, 1.9, 5, a)) for x, y, a in ((46, 37, -60), (53, 45, -75), (53, 56, -105), (46, 63, -120))]
    return flag(["#de2910", (Poly(star(28, 47, 13, 5.2)), "#ffde00"), (Union(*small), "#ffde00")])


def flag_vn():
    return flag(["#da251d", (Poly(star(64, 66, 24, 9.5)), "#ffcd00")])



def trampoline():
    # A round blue mat on a red frame with three legs, seen a little from
    # above, and an arrow springing up out of it.
    frame = Ellipse(64, 84, 50, 16)
    mat = Ellipse(64, 83, 40, 11)
    legs = [Capsule((24, 90), (20, 118), 5), Capsule((104, 90), (108, 118), 5), Capsule((64, 98), (64, 120), 5)]
    arrow = Poly([(64, 8), (90, 38), (74, 38), (74, 64), (54, 64), (54, 38), (38, 38)])
    parts = [(Union(*legs), vgrad("#8a96a3", "#4a5468", 90, 120))]
    parts += [
        (frame, vgrad("#ff6a5a", "#b5121b", 68, 100)),
        (mat, vgrad("#3aa0ff", "#1d4fb8", 72, 94), False),
        shine(Ellipse(52, 78, 16, 3.5), 0.35),
        (arrow, vgrad("#fff27a", "#ffa10a", 8, 64)),
        shine(Box(60, 44, 2.5, 14, 2.5), 0.55),
    ]
    return draw(parts)


def arrow():
    # The first-run guide's swipe arrow, pointing left; the guide turns it
    # for the other directions.
    body = Poly([(8, 64), (58, 14), (58, 44), (120, 44), (120, 84), (58, 84), (58, 114)])
    return draw([(body, vgrad("#fff27a", "#ffa10a", 14, 114)), shine(Box(88, 52, 26, 3, 2), 0.5)])


def balloon():
    # A striped hot-air balloon over a small basket.
    env = Union(Circle(64, 46, 38), Poly([(30, 62), (98, 62), (74, 92), (54, 92)]))
    stripe = Both(env, Box(64, 50, 11, 60))
    parts = [
        (env, grad("#ff7a5a", "#c0182a", (30, 10), (100, 90))),
        (stripe, vgrad("#ffe66b", "#ffad1a", 8, 92), False),
        (Path([(56, 92), (56, 104)], 1.8), solid("#5a3a1e")),
        (Path([(72, 92), (72, 104)], 1.8), solid("#5a3a1e")),
        (Box(64, 112, 13, 9, 3), vgrad("#c98a4b", "#7a4a22", 103, 121)),
        shine(Path(arc(64, 46, 30, 200, 250, 8), 4.0), 0.5),
    ]
    return draw(parts)


def bonusroad():
    # A golden road running into the distance under a star: the bonus road.
    road = Poly([(46, 40), (82, 40), (120, 122), (8, 122)])
    parts = [
        (road, vgrad("#ffd23f", "#e08a00", 40, 122)),
        (Poly([(61, 48), (67, 48), (68, 62), (60, 62)]), solid("#fff8d0"), False),
        (Poly([(59, 72), (69, 72), (71, 90), (57, 90)]), solid("#fff8d0"), False),
        (Poly([(55, 102), (73, 102), (76, 122), (52, 122)]), solid("#fff8d0"), False),
        (Poly(star(64, 22, 20, 9)), vgrad("#ffffff", "#ffe14d", 2, 42)),
    ]
    return draw(parts)


def lock():
    # A closed padlock: a booster that cannot be used here.
    shackle = Path(arc(64, 56, 22, 180, 360, 16), 7.0)
    body = Box(64, 82, 34, 28, 8)
    parts = [
        (shackle, vgrad("#f4f6f8", "#8a96a3", 30, 60)),
        (body, vgrad("#ffd23f", "#d08a00", 54, 110)),
        (Circle(64, 78, 7), solid("#5a3a1e"), False),
        (Box(64, 90, 3, 9, 1.5), solid("#5a3a1e"), False),
        shine(Box(42, 70, 3, 12, 3), 0.5),
    ]
    return draw(parts)


def loading():
    # Eight dots round a circle, fading along the way: a picture on its way.
    parts = []
    for i in range(8):
        a = math.radians(-90 + 45 * i)
        parts.append((Circle(64 + 40 * math.cos(a), 64 + 40 * math.sin(a), 8 + 0.9 * (7 - i)),
                      solid("#ffffff", 1.0 - i * 0.1)))
    return draw(parts, outline=2.5)


ICONS = {
    "hoverboard": hoverboard,
    "sneaker": sneaker,
    "magnet": magnet,
    "jetpack": jetpack,
    "xpoint": xpoint,
    "hoverbike": hoverbike,
    "headstart": headstart,
    "scorebooster": scorebooster,
    "key": key,
    "avatar": avatar,
    "coins": coins,
    "mission_can": mission_can,
    "mission_headphones": mission_headphones,
    "mission_trophy": mission_trophy,
    "mission_ball": mission_ball,
    "setting": setting,
    "flag_en": flag_en,
    "flag_ru": flag_ru,
    "flag_fr": flag_fr,
    "flag_de": flag_de,
    "flag_es": flag_es,
    "flag_pt": flag_pt,
    "flag_sa": flag_sa,
    "flag_jp": flag_jp,
    "flag_kr": flag_kr,
    "flag_cn": flag_cn,
    "flag_vn": flag_vn,
    "trampoline": trampoline,
    "balloon": balloon,
    "bonusroad": bonusroad,
    "loading": loading,
    "lock": lock,
    "arrow": arrow,
}


def main(names):
    for name in names or ICONS:
        if name not in ICONS:
            sys.exit("make_icons.py: no icon called %r (have %s)" % (name, ", ".join(ICONS)))
        path = os.path.join(HERE, name + ".png")
        ICONS[name]().png(path)
        print("wrote", os.path.relpath(path))


if __name__ == "__main__":
    main(sys.argv[1:])
