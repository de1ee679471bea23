"""Illustrations of the invented stories: flat shapes, one palette per story.

A scene is drawn into any box (cover, banner, page header, icon): sky, a glow,
a moon or sun, far hills, the ground, then the story's own motif standing on
the ground line, then small particles. Sizes follow the box's smaller side, so
one scene reads at every size.
"""

import math
import random

from .paint import Canvas, mix, rgb, wrap, text_width

NIGHT = {"castle", "lanterns", "wolf", "inn", "diner", "swords", "crown"}


def luminance(hex_colour):
    r, g, b, _ = rgb(hex_colour)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def draw_scene(cv, x, y, w, h, st, focus=0.5, detail=1.0):
    c = cv.ctx
    c.save()
    c.rectangle(x, y, w, h)
    c.clip()
    u = min(w, h)
    rnd = random.Random(st["code"] + "%dx%d" % (w, h))
    sky, mid, ground, accent = st["sky"], st["mid"], st["ground"], st["accent"]
    scene = st["scene"]
    night = scene in NIGHT

    cv.rect(x, y, w, h, sky)
    # A band of lighter sky near the horizon keeps the flat look but adds depth.
    gy = y + h * 0.78
    cv.rect(x, y + h * 0.45, w, h * 0.55, mix(sky, mid, 0.35))
    cx = x + w * focus

    # Moon or sun, behind everything else.
    if scene not in ("sakura", "ink"):
        sr = u * (0.2 if scene in ("castle", "wolf") else 0.13)
        sx = cx + (0 if scene in ("castle", "wolf", "swords") else u * 0.42)
        sy = y + h * (0.34 if scene in ("castle", "wolf", "swords") else 0.24)
        body = "#fff6d8" if night else mix(accent, "#ffffff", 0.2) if scene != "torii" else "#ffffff"
        if scene == "swords":
            body = mix(accent, "#ff8a5c", 0.5)
        cv.circle(sx, sy, sr * 1.55, body, 0.12)
        cv.circle(sx, sy, sr * 1.25, body, 0.18)
        cv.circle(sx, sy, sr, body)

    # Stars on night skies.
    if night:
        for _ in range(int(40 * detail * (w * h) / (300.0 * 400.0)) + 6):
            px, py = x + rnd.random() * w, y + rnd.random() * h * 0.55
            cv.circle(px, py, max(0.8, u * 0.006 * (0.5 + rnd.random())), "#ffffff", 0.35 + 0.5 * rnd.random())

    # Far hills.
    far = mix(mid, ground, 0.35)
    _hills(cv, x, w, y + h * 0.66, u * 0.12, far, rnd, count=3)
    # Ground.
    _hills(cv, x, w, gy, u * 0.05, ground, rnd, count=2, bottom=y + h)

    MOTIFS[scene](cv, cx, gy, u, st, rnd)

    c.restore()


def _hills(cv, x, w, top, amp, colour, rnd, count=3, bottom=None):
    c = cv.ctx
    bottom = top + amp * 8 if bottom is None else bottom
    phase = rnd.random() * math.pi * 2
    c.move_to(x - 1, bottom + 1)
    steps = 48
    for i in range(steps + 1):
        t = i / float(steps)
        px = x - 1 + t * (w + 2)
        py = top + amp * math.sin(phase + t * math.pi * count) * 0.8 + amp * 0.3 * math.sin(phase * 2 + t * 11)
        c.line_to(px, py)
    c.line_to(x + w + 1, bottom + 1)
    c.close_path()
    cv.fill(colour)


# --- motifs ----------------------------------------------------------------
# Each motif stands on the ground line gy, centred on cx; u is the box's smaller side.


def m_castle(cv, cx, gy, u, st, rnd):
    d, lit = st["ground"], st["accent"]
    s = u * 0.42
    base = gy + u * 0.02
    # Wall with battlements.
    cv.rect(cx - s * 0.8, base - s * 0.45, s * 1.6, s * 0.45, d)
    for i in range(9):
        if i % 2 == 0:
            cv.rect(cx - s * 0.8 + i * s * 0.2, base - s * 0.53, s * 0.2, s * 0.09, d)
    # Towers with cone roofs.
    for tx, tw, th in ((-0.62, 0.3, 0.8), (0.62, 0.3, 0.8), (0.0, 0.4, 1.15)):
        left = cx + tx * s - tw * s / 2
        cv.rect(left, base - th * s, tw * s, th * s, d)
        cv.poly([(left - s * 0.05, base - th * s), (left + tw * s + s * 0.05, base - th * s),
                 (left + tw * s / 2, base - th * s - s * 0.42)], mix(d, st["mid"], 0.25))
        cv.rrect(left + tw * s * 0.35, base - th * s * 0.75, tw * s * 0.3, s * 0.14, s * 0.06, lit)
    # Gate.
    cv.rrect(cx - s * 0.13, base - s * 0.32, s * 0.26, s * 0.34, s * 0.12, mix(d, "#000000", 0.3))
    # A pennant on the keep.
    top = base - 1.15 * s - s * 0.42
    cv.line(cx, top, cx, top - s * 0.22, d, max(1.0, s * 0.025))
    cv.poly([(cx, top - s * 0.22), (cx + s * 0.2, top - s * 0.17), (cx, top - s * 0.12)], "#e8587a")


def m_lanterns(cv, cx, gy, u, st, rnd):
    water = mix(st["mid"], st["ground"], 0.5)
    top = gy - u * 0.1
    cv.rect(cx - u * 3, top, u * 6, u * 2, water)
    for i in range(6):
        wy = top + u * 0.04 + i * u * 0.045
        for k in range(-8, 9):
            wx = cx + k * u * 0.18 + (i % 2) * u * 0.09
            cv.line(wx - u * 0.04, wy, wx + u * 0.04, wy, mix(water, "#ffffff", 0.25), max(1.0, u * 0.008))
    spots = [(-0.55, 0.05, 0.9), (-0.2, -0.02, 1.2), (0.25, 0.04, 1.0), (0.6, -0.03, 0.8),
             (0.0, -0.42, 0.7), (-0.45, -0.5, 0.55), (0.45, -0.55, 0.6), (0.85, -0.35, 0.5), (-0.85, -0.3, 0.5)]
    for lx, ly, ls in spots:
        _lantern(cv, cx + lx * u, gy + ly * u - u * 0.05, u * 0.13 * ls, st["accent"])


def _lantern(cv, x, y, s, colour):
    cv.circle(x, y, s * 1.6, colour, 0.15)
    cv.circle(x, y, s * 1.15, colour, 0.2)
    cv.rrect(x - s * 0.55, y - s * 0.75, s * 1.1, s * 1.5, s * 0.35, colour)
    cv.rrect(x - s * 0.3, y - s * 0.9, s * 0.6, s * 0.2, s * 0.05, mix(colour, "#5a2a00", 0.5))
    cv.rrect(x - s * 0.3, y + s * 0.7, s * 0.6, s * 0.2, s * 0.05, mix(colour, "#5a2a00", 0.5))
    cv.rrect(x - s * 0.28, y - s * 0.45, s * 0.56, s * 0.9, s * 0.2, "#fff3c4", 0.7)


def m_swords(cv, cx, gy, u, st, rnd):
    s = u * 0.5
    cy = gy - s * 0.75
    # Shield.
    c = cv.ctx
    c.move_to(cx - s * 0.45, cy - s * 0.5)
    c.line_to(cx + s * 0.45, cy - s * 0.5)
    c.curve_to(cx + s * 0.45, cy + s * 0.2, cx + s * 0.2, cy + s * 0.45, cx, cy + s * 0.6)
    c.curve_to(cx - s * 0.2, cy + s * 0.45, cx - s * 0.45, cy + s * 0.2, cx - s * 0.45, cy - s * 0.5)
    c.close_path()
    cv.fill(st["mid"])
    cv.star(cx, cy, s * 0.2, st["accent"])
    for sign in (-1, 1):
        c.save()
        c.translate(cx, cy)
        c.rotate(sign * math.pi / 4)
        cv.poly([(-s * 0.06, s * 0.45), (s * 0.06, s * 0.45), (s * 0.06, -s * 0.75), (0, -s * 0.9), (-s * 0.06, -s * 0.75)],
                "#e7e9f0")
        cv.rect(-s * 0.01, -s * 0.72, s * 0.02, s * 1.15, "#b7bccb")
        cv.rrect(-s * 0.22, s * 0.43, s * 0.44, s * 0.07, s * 0.03, st["accent"])
        cv.rrect(-s * 0.04, s * 0.5, s * 0.08, s * 0.25, s * 0.03, "#6b3a2a")
        cv.circle(0, s * 0.78, s * 0.06, st["accent"])
        c.restore()


def _bezier(p0, p1, p2, p3, t):
    m = 1 - t
    return (m ** 3 * p0[0] + 3 * m * m * t * p1[0] + 3 * m * t * t * p2[0] + t ** 3 * p3[0],
            m ** 3 * p0[1] + 3 * m * m * t * p1[1] + 3 * m * t * t * p2[1] + t ** 3 * p3[1])


def m_sakura(cv, cx, gy, u, st, rnd):
    c = cv.ctx
    bark = "#6b3b3b"
    top = gy - u * 0.7
    # Branches reaching in from the top left, blossoms along them.
    branches = (
        ((-1.4, 0.05), (-0.7, 0.1), (-0.3, -0.05), (0.35, 0.22), 0.045),
        ((-0.75, 0.08), (-0.5, 0.3), (-0.2, 0.38), (0.1, 0.42), 0.028),
        ((-0.3, -0.02), (-0.05, -0.15), (0.3, -0.1), (0.75, 0.02), 0.025),
    )
    for p0, p1, p2, p3, wdt in branches:
        pts = [(cx + px * u, top + py * u) for px, py in (p0, p1, p2, p3)]
        c.move_to(*pts[0])
        c.curve_to(pts[1][0], pts[1][1], pts[2][0], pts[2][1], pts[3][0], pts[3][1])
        cv.stroke(bark, u * wdt)
    for p0, p1, p2, p3, wdt in branches:
        pts = [(cx + px * u, top + py * u) for px, py in (p0, p1, p2, p3)]
        for k in range(9):
            t = 0.25 + 0.75 * k / 8.0
            bx, by = _bezier(pts[0], pts[1], pts[2], pts[3], t)
            bx += (rnd.random() - 0.5) * u * 0.06
            by += (rnd.random() - 0.5) * u * 0.08
            _blossom(cv, bx, by, u * (0.03 + 0.025 * rnd.random()), mix("#ffffff", "#f48fb1", 0.3 + 0.7 * rnd.random()))
    # A letter in the foreground.
    lw, lh = u * 0.46, u * 0.3
    ly = gy - lh - u * 0.02
    c.save()
    c.translate(cx, ly + lh / 2)
    c.rotate(-0.12)
    cv.rrect(-lw / 2, -lh / 2, lw, lh, u * 0.02, "#ffffff")
    c.move_to(-lw / 2, -lh / 2)
    c.line_to(0, lh * 0.1)
    c.line_to(lw / 2, -lh / 2)
    cv.stroke("#e6b3c3", max(1.0, u * 0.01))
    cv.circle(0, lh * 0.1, u * 0.035, "#e25b7d")
    c.restore()
    for _ in range(12):
        _petal(cv, cx + (rnd.random() * 2 - 1) * u, gy - rnd.random() * u * 0.9, u * 0.02, "#ffffff", rnd)


def _blossom(cv, x, y, r, colour):
    for i in range(5):
        a = i * 2 * math.pi / 5 - math.pi / 2
        cv.circle(x + math.cos(a) * r * 0.6, y + math.sin(a) * r * 0.6, r * 0.55, colour)
    cv.circle(x, y, r * 0.3, "#f7d26a")


def _petal(cv, x, y, r, colour, rnd):
    cv.ellipse(x, y, r * 1.2, r * 0.6, colour, 0.9, angle=rnd.random() * math.pi)


def m_crown(cv, cx, gy, u, st, rnd):
    s = u * 0.5
    # Mountains behind the cushion.
    for mx, mh in ((-0.9, 0.9), (0.8, 0.75), (-0.2, 0.6)):
        cv.poly([(cx + (mx - 0.6) * s, gy), (cx + mx * s, gy - mh * s), (cx + (mx + 0.6) * s, gy)], mix(st["mid"], st["ground"], 0.5))
        cv.poly([(cx + (mx - 0.15) * s, gy - (mh - 0.22) * s), (cx + mx * s, gy - mh * s), (cx + (mx + 0.15) * s, gy - (mh - 0.22) * s)],
                "#e8f0f2")
    cv.ellipse(cx, gy - s * 0.12, s * 0.7, s * 0.2, "#8c2f46")
    cv.ellipse(cx, gy - s * 0.18, s * 0.62, s * 0.12, "#a63d57")
    gold = st["accent"]
    b = gy - s * 0.25
    pts = [(cx - s * 0.5, b), (cx - s * 0.58, b - s * 0.62), (cx - s * 0.27, b - s * 0.32), (cx, b - s * 0.75),
           (cx + s * 0.27, b - s * 0.32), (cx + s * 0.58, b - s * 0.62), (cx + s * 0.5, b)]
    cv.poly(pts, gold)
    cv.rect(cx - s * 0.5, b - s * 0.14, s * 1.0, s * 0.14, mix(gold, "#a86b00", 0.35))
    for px, py in ((-0.58, -0.62), (0, -0.75), (0.58, -0.62)):
        cv.circle(cx + px * s, b + py * s, s * 0.06, "#ffffff")
    for i, col in enumerate(("#3fa7d6", "#e94f64", "#3fa7d6")):
        cv.circle(cx + (i - 1) * s * 0.28, b - s * 0.07, s * 0.045, col)


def m_pagoda(cv, cx, gy, u, st, rnd):
    s = u * 0.44
    wall, roof = st["accent"], st["ground"]
    y = gy
    for level, (ww, wh) in enumerate(((0.7, 0.32), (0.55, 0.27), (0.42, 0.24))):
        cv.rect(cx - ww * s / 2, y - wh * s, ww * s, wh * s, wall)
        for k in range(3):
            cv.rect(cx - ww * s / 2 + (k + 0.5) * ww * s / 3 - s * 0.03, y - wh * s * 0.8, s * 0.06, wh * s * 0.6, "#fbe3c4")
        y -= wh * s
        rw = ww + 0.32
        c = cv.ctx
        c.move_to(cx - rw * s / 2 - s * 0.06, y - s * 0.02)
        c.curve_to(cx - rw * s / 3, y + s * 0.02, cx - rw * s / 4, y - s * 0.08, cx - ww * s * 0.25, y - s * 0.16)
        c.line_to(cx + ww * s * 0.25, y - s * 0.16)
        c.curve_to(cx + rw * s / 4, y - s * 0.08, cx + rw * s / 3, y + s * 0.02, cx + rw * s / 2 + s * 0.06, y - s * 0.02)
        c.close_path()
        cv.fill(roof)
        y -= s * 0.14
    cv.line(cx, y, cx, y - s * 0.25, roof, s * 0.04)
    cv.circle(cx, y - s * 0.26, s * 0.04, "#f6c453")
    # Clouds.
    for kx, ky in ((-0.85, -0.75), (0.9, -0.55)):
        for dx, r in ((-0.12, 0.09), (0.0, 0.13), (0.13, 0.09)):
            cv.circle(cx + (kx + dx) * s, gy + ky * s * 1.6, r * s, "#ffffff", 0.9)


def m_wolf(cv, cx, gy, u, st, rnd):
    s = u * 0.5
    # Pines on both sides.
    for px, ph in ((-1.2, 0.9), (-0.95, 1.2), (1.0, 1.1), (1.25, 0.8), (-1.6, 1.0), (1.6, 1.0)):
        _pine(cv, cx + px * s, gy, s * 0.35, s * ph, st["ground"])
    fur, dark, light = "#7a86a8", "#4a5578", "#c9d3ea"
    top = gy - s * 1.25
    hx = cx
    pts_head = [(hx - s * 0.45, top + s * 0.45), (hx - s * 0.38, top), (hx - s * 0.12, top + s * 0.32), (hx + s * 0.12, top + s * 0.32),
                (hx + s * 0.38, top), (hx + s * 0.45, top + s * 0.45), (hx + s * 0.3, top + s * 0.85), (hx, top + s * 1.1),
                (hx - s * 0.3, top + s * 0.85)]
    # Neck and shoulders.
    cv.poly([(hx - s * 0.55, gy + s * 0.1), (hx - s * 0.35, top + s * 0.7), (hx + s * 0.35, top + s * 0.7), (hx + s * 0.55, gy + s * 0.1)], dark)
    cv.poly(pts_head, fur)
    cv.poly([(hx - s * 0.33, top + s * 0.08), (hx - s * 0.2, top + s * 0.3), (hx - s * 0.38, top + s * 0.36)], dark)
    cv.poly([(hx + s * 0.33, top + s * 0.08), (hx + s * 0.2, top + s * 0.3), (hx + s * 0.38, top + s * 0.36)], dark)
    cv.poly([(hx - s * 0.16, top + s * 0.62), (hx + s * 0.16, top + s * 0.62), (hx, top + s * 1.1)], light)
    cv.poly([(hx - s * 0.07, top + s * 0.92), (hx + s * 0.07, top + s * 0.92), (hx, top + s * 1.02)], "#1b2033")
    for sign in (-1, 1):
        cv.poly([(hx + sign * s * 0.12, top + s * 0.52), (hx + sign * s * 0.3, top + s * 0.47), (hx + sign * s * 0.2, top + s * 0.58)],
                st["accent"])


def _pine(cv, x, base, w, h, colour):
    for i in range(3):
        t = i / 3.0
        cv.poly([(x - w * (0.6 - t * 0.15), base - h * t * 0.8), (x, base - h * (t * 0.8 + 0.4)), (x + w * (0.6 - t * 0.15), base - h * t * 0.8)],
                colour)
    cv.rect(x - w * 0.06, base - h * 0.05, w * 0.12, h * 0.1, colour)


def m_ink(cv, cx, gy, u, st, rnd):
    c = cv.ctx
    ink = st["ground"]
    # A broad brush stroke across the scene.
    c.move_to(cx - u * 1.1, gy - u * 0.25)
    c.curve_to(cx - u * 0.5, gy - u * 0.55, cx + u * 0.1, gy - u * 0.05, cx + u * 1.2, gy - u * 0.35)
    cv.stroke(ink, u * 0.09, 0.85)
    # Plum branch with red blossoms.
    c.move_to(cx + u * 0.9, gy - u * 0.95)
    c.curve_to(cx + u * 0.5, gy - u * 0.8, cx + u * 0.2, gy - u * 0.7, cx - u * 0.25, gy - u * 0.72)
    cv.stroke(ink, u * 0.03)
    c.move_to(cx + u * 0.35, gy - u * 0.75)
    c.curve_to(cx + u * 0.3, gy - u * 0.6, cx + u * 0.2, gy - u * 0.55, cx + u * 0.1, gy - u * 0.52)
    cv.stroke(ink, u * 0.018)
    for bx, by in ((-0.2, -0.74), (0.0, -0.66), (0.15, -0.78), (0.1, -0.52), (0.42, -0.86), (0.62, -0.8), (0.3, -0.62)):
        _blossom(cv, cx + bx * u, gy + by * u, u * 0.05, st["accent"])
    # The brush.
    c.save()
    c.translate(cx - u * 0.1, gy - u * 0.2)
    c.rotate(-0.5)
    cv.rrect(-u * 0.025, -u * 0.5, u * 0.05, u * 0.42, u * 0.02, "#a0763f")
    cv.poly([(-u * 0.035, -u * 0.08), (u * 0.035, -u * 0.08), (0, u * 0.1)], ink)
    c.restore()
    # Seal stamp.
    cv.rrect(cx + u * 0.55, gy - u * 0.2, u * 0.12, u * 0.12, u * 0.015, st["accent"])
    cv.rect(cx + u * 0.58, gy - u * 0.17, u * 0.06, u * 0.015, "#ffffff")
    cv.rect(cx + u * 0.58, gy - u * 0.135, u * 0.06, u * 0.015, "#ffffff")


def m_inn(cv, cx, gy, u, st, rnd):
    s = u * 0.5
    wall, roof = "#7b5a8c", "#3a2a55"
    cv.rect(cx - s * 0.55, gy - s * 0.6, s * 1.1, s * 0.62, wall)
    cv.poly([(cx - s * 0.72, gy - s * 0.58), (cx, gy - s * 1.1), (cx + s * 0.72, gy - s * 0.58)], roof)
    cv.rect(cx + s * 0.3, gy - s * 1.05, s * 0.14, s * 0.3, roof)
    for wx in (-0.38, 0.18):
        cv.rrect(cx + wx * s, gy - s * 0.45, s * 0.2, s * 0.2, s * 0.03, st["accent"])
    cv.rrect(cx - s * 0.1, gy - s * 0.35, s * 0.2, s * 0.37, s * 0.08, "#2a1f3d")
    cv.circle(cx, gy - s * 0.8, s * 0.1, st["accent"])
    # Sign post.
    cv.rect(cx + s * 0.7, gy - s * 0.5, s * 0.04, s * 0.52, "#3a2a55")
    cv.rrect(cx + s * 0.62, gy - s * 0.5, s * 0.3, s * 0.14, s * 0.03, "#b08a5a")
    # Falling stars with trails.
    for fx, fy, fs in ((-0.9, -1.3, 1.0), (0.6, -1.5, 0.8), (1.1, -1.0, 0.6), (-0.4, -1.7, 0.6)):
        x0, y0 = cx + fx * s, gy + fy * s
        cv.line(x0, y0, x0 - s * 0.35 * fs, y0 - s * 0.25 * fs, st["accent"], s * 0.035 * fs, 0.45)
        cv.star(x0, y0, s * 0.09 * fs, st["accent"])


def m_torii(cv, cx, gy, u, st, rnd):
    s = u * 0.5
    red = st["accent"]
    # Mountain.
    cv.poly([(cx - s * 1.8, gy), (cx - s * 0.5, gy - s * 1.1), (cx + s * 0.7, gy)], mix(st["mid"], st["sky"], 0.3))
    cv.poly([(cx - s * 0.8, gy - s * 0.82), (cx - s * 0.5, gy - s * 1.1), (cx - s * 0.2, gy - s * 0.82)], "#ffffff")
    # Gate.
    for sign in (-1, 1):
        cv.rect(cx + sign * s * 0.42 - s * 0.05, gy - s * 0.95, s * 0.1, s * 0.97, red)
    cv.rect(cx - s * 0.6, gy - s * 0.78, s * 1.2, s * 0.08, red)
    c = cv.ctx
    c.move_to(cx - s * 0.78, gy - s * 1.04)
    c.curve_to(cx - s * 0.4, gy - s * 0.96, cx + s * 0.4, gy - s * 0.96, cx + s * 0.78, gy - s * 1.04)
    c.line_to(cx + s * 0.72, gy - s * 0.92)
    c.curve_to(cx + s * 0.4, gy - s * 0.86, cx - s * 0.4, gy - s * 0.86, cx - s * 0.72, gy - s * 0.92)
    c.close_path()
    cv.fill(mix(red, "#000000", 0.35))
    # Fox sitting under the gate.
    fx, fb = cx, gy
    orange, white = "#f08a3c", "#fff7ee"
    cv.ellipse(fx, fb - s * 0.2, s * 0.2, s * 0.22, orange)
    cv.ellipse(fx + s * 0.24, fb - s * 0.12, s * 0.18, s * 0.07, orange, angle=-0.6)
    cv.circle(fx + s * 0.36, fb - s * 0.24, s * 0.06, white)
    head_y = fb - s * 0.48
    cv.poly([(fx - s * 0.17, head_y), (fx + s * 0.17, head_y), (fx, head_y + s * 0.2)], orange)
    cv.poly([(fx - s * 0.17, head_y), (fx - s * 0.15, head_y - s * 0.17), (fx - s * 0.04, head_y)], orange)
    cv.poly([(fx + s * 0.17, head_y), (fx + s * 0.15, head_y - s * 0.17), (fx + s * 0.04, head_y)], orange)
    cv.poly([(fx - s * 0.08, head_y + s * 0.08), (fx + s * 0.08, head_y + s * 0.08), (fx, head_y + s * 0.2)], white)
    cv.ellipse(fx, fb - s * 0.15, s * 0.08, s * 0.12, white)


def m_diner(cv, cx, gy, u, st, rnd):
    s = u * 0.5
    # Skyline.
    x = cx - s * 3.2
    while x < cx + s * 3.2:
        bw = s * (0.25 + rnd.random() * 0.3)
        bh = s * (0.5 + rnd.random() * 0.9)
        cv.rect(x, gy - bh, bw, bh, mix(st["mid"], st["ground"], 0.4))
        for wy in range(int(bh / (s * 0.14))):
            for wx in range(int(bw / (s * 0.1))):
                if rnd.random() < 0.35:
                    cv.rect(x + s * 0.04 + wx * s * 0.1, gy - bh + s * 0.06 + wy * s * 0.14, s * 0.045, s * 0.06, "#ffe29a", 0.8)
        x += bw + s * 0.04
    # Diner front.
    cv.rrect(cx - s * 0.75, gy - s * 0.55, s * 1.5, s * 0.57, s * 0.08, "#e9eef2")
    cv.rect(cx - s * 0.75, gy - s * 0.2, s * 1.5, s * 0.06, st["accent"])
    for k in range(4):
        cv.rrect(cx - s * 0.65 + k * s * 0.34, gy - s * 0.47, s * 0.26, s * 0.22, s * 0.03, "#ffe29a")
    cv.rrect(cx - s * 0.55, gy - s * 0.8, s * 1.1, s * 0.2, s * 0.1, st["ground"])
    cv.rrect(cx - s * 0.52, gy - s * 0.77, s * 1.04, s * 0.14, s * 0.07, st["accent"], 0.9)
    # Coffee cup on the sign, with steam.
    cv.rrect(cx - s * 0.1, gy - s * 1.12, s * 0.2, s * 0.2, s * 0.05, "#ffffff")
    cv.ctx.new_sub_path()
    cv.ctx.arc(cx + s * 0.12, gy - s * 1.03, s * 0.05, -math.pi / 2, math.pi / 2)
    cv.stroke("#ffffff", s * 0.025)
    for k in (-0.04, 0.04):
        c = cv.ctx
        c.move_to(cx + k * s, gy - s * 1.16)
        c.curve_to(cx + (k - 0.05) * s, gy - s * 1.24, cx + (k + 0.05) * s, gy - s * 1.28, cx + k * s, gy - s * 1.36)
        cv.stroke("#ffffff", s * 0.02, 0.7)


def m_dragon(cv, cx, gy, u, st, rnd):
    s = u * 0.42
    teal, belly = st["accent"], "#f2d47b"
    c = cv.ctx
    # Clouds first.
    for kx, ky in ((-1.1, -1.2), (1.0, -0.5), (-0.2, -0.2)):
        for dx, r in ((-0.14, 0.1), (0.0, 0.15), (0.15, 0.1)):
            cv.circle(cx + (kx + dx) * s, gy + ky * s, r * s, "#ffffff", 0.95)
    # The body: a thick wave.
    pts = []
    for i in range(41):
        t = i / 40.0
        px = cx - s * 0.3 + (t - 0.5) * s * 2.2
        py = gy - s * 0.8 + math.sin(t * math.pi * 2.2 + 0.4) * s * 0.32
        pts.append((px, py))
    c.move_to(*pts[0])
    for p in pts[1:]:
        c.line_to(*p)
    cv.stroke(teal, s * 0.24)
    c.move_to(*pts[0])
    for p in pts[1:]:
        c.line_to(p[0], p[1] + s * 0.06)
    cv.stroke(belly, s * 0.07)
    for p in pts[4:36:4]:
        cv.poly([(p[0] - s * 0.06, p[1] - s * 0.1), (p[0], p[1] - s * 0.24), (p[0] + s * 0.06, p[1] - s * 0.1)], mix(teal, "#000000", 0.25))
    hx, hy = pts[-1]
    cv.ellipse(hx + s * 0.08, hy - s * 0.06, s * 0.2, s * 0.14, teal)
    cv.poly([(hx + s * 0.18, hy - s * 0.1), (hx + s * 0.42, hy - s * 0.02), (hx + s * 0.2, hy + s * 0.06)], teal)
    cv.poly([(hx - s * 0.02, hy - s * 0.16), (hx - s * 0.18, hy - s * 0.38), (hx + s * 0.05, hy - s * 0.18)], belly)
    cv.circle(hx + s * 0.12, hy - s * 0.1, s * 0.035, "#ffffff")
    c.move_to(hx + s * 0.38, hy - s * 0.02)
    c.curve_to(hx + s * 0.55, hy + s * 0.05, hx + s * 0.5, hy + s * 0.2, hx + s * 0.62, hy + s * 0.25)
    cv.stroke(belly, s * 0.02)


MOTIFS = {
    "castle": m_castle,
    "lanterns": m_lanterns,
    "swords": m_swords,
    "sakura": m_sakura,
    "crown": m_crown,
    "pagoda": m_pagoda,
    "wolf": m_wolf,
    "ink": m_ink,
    "inn": m_inn,
    "torii": m_torii,
    "diner": m_diner,
    "dragon": m_dragon,
}


# --- story pictures --------------------------------------------------------


def title_colours(st):
    light_sky = luminance(st["sky"]) > 0.55
    return ("#2b2140", "#ffffff") if light_sky else ("#ffffff", "#000000")


def cover(st, w=300, h=400):
    cv = Canvas(w, h)
    r = w * 0.045
    cv.clip_rrect(0, 0, w, h, r)
    # The title sits low on the ground, clear of the corner badge at the top left.
    cv.rect(0, 0, w, h, st["ground"])
    draw_scene(cv, 0, 0, w, h * 0.8, st, focus=0.5)
    size = w * 0.13
    lines = wrap(st["name"], "display", size, w * 0.86)
    while len(lines) > 2:
        size *= 0.9
        lines = wrap(st["name"], "display", size, w * 0.86)
    line_h = size * 1.05
    block_bottom = h * 0.955
    top = block_bottom - line_h * len(lines)
    for i, line in enumerate(lines):
        y = top + i * line_h
        cv.text(line, "display", size, w / 2 + w * 0.008, y + w * 0.01, "#000000", alpha=0.3, box="line", anchor=(0.5, 0))
        cv.text(line, "display", size, w / 2, y, "#ffffff", box="line", anchor=(0.5, 0))
    cv.unclip()
    return cv


def featured(st, w, h):
    cv = Canvas(w, h)
    r = h * 0.06
    cv.clip_rrect(0, 0, w, h, r)
    draw_scene(cv, 0, 0, w, h, st, focus=0.7)
    # A flat band on the left carries the words.
    cv.ctx.move_to(0, 0)
    cv.ctx.line_to(w * 0.5, 0)
    cv.ctx.line_to(w * 0.42, h)
    cv.ctx.line_to(0, h)
    cv.ctx.close_path()
    cv.fill(st["sky"], 0.82)
    fg, shade = title_colours(st)
    size = h * 0.19
    lines = wrap(st["name"], "display", size, w * 0.36)
    line_h = size * 1.1
    tag_size = h * 0.075
    tag_lines = wrap(st["tagline"], "regular", tag_size, w * 0.33)
    total = len(lines) * line_h + h * 0.04 + len(tag_lines) * tag_size * 1.3
    y = (h - total) / 2
    for line in lines:
        cv.text(line, "display", size, w * 0.08 + h * 0.01, y + h * 0.012, shade, anchor=(0, 0), alpha=0.25, box="line")
        cv.text(line, "display", size, w * 0.08, y, fg, anchor=(0, 0), box="line")
        y += line_h
    y += h * 0.04
    for line in tag_lines:
        cv.text(line, "regular", tag_size, w * 0.082, y, fg, anchor=(0, 0), alpha=0.9, box="line")
        y += tag_size * 1.3
    cv.unclip()
    return cv


def intro(st, w, h):
    cv = Canvas(w, h)
    draw_scene(cv, 0, 0, w, h, st, focus=0.5)
    return cv


def icon(st, size):
    cv = Canvas(size, size)
    cv.clip_rrect(0, 0, size, size, size * 0.22)
    draw_scene(cv, 0, 0, size, size, st, focus=0.5, detail=0.6)
    cv.unclip()
    return cv
