"""The screen pictures of the hub, for the phone ("ui/") and tablet ("ui_pad/") layouts.

Sizes come from the screens' layout rules: the bars, panels and sheets are as
wide as the screen or panel they belong to, buttons fill the places the
layouts leave for them. One brand colour, flat shapes, white words on it.
"""

import math

from PIL import Image

from .paint import Canvas, mix, soft_shadow

BRAND = "#5b3cc4"  # deep violet
BRAND_DARK = "#452c9e"
BRAND_TINT = "#eeeafb"
INK = "#2b2140"
GREY_TEXT = "#6b6b78"
GREY_LINE = "#e4e2ea"
GREY_FILL = "#f3f2f7"
STAR_YELLOW = "#ffc21a"
STAR_GREY = "#d3d1db"
PINK = "#ff5c93"
AMBER = "#ffad1f"


class Layout:
    def __init__(self, pad):
        self.pad = pad
        self.folder = "ui_pad/" if pad else "ui/"
        self.W, self.H = (1536, 2048) if pad else (750, 1334)
        self.f = 1.5 if pad else 1.0  # size of small pictures relative to the phone

    def n(self, phone, tablet=None):
        """A phone size, or its tablet counterpart (given, or scaled)."""
        if self.pad:
            return tablet if tablet is not None else int(round(phone * self.f))
        return phone


# --- bars and backgrounds -------------------------------------------------------


def _status_strip(cv, w, strip, f):
    cv.rect(0, 0, w, strip, BRAND_DARK)
    # Mock status icons: signal bars, battery; clock dots on the left.
    y = strip / 2.0
    s = strip / 40.0
    cv.text("12:00", "medium", 20 * s, 24 * s, y, "#ffffff", anchor=(0, 0.5), alpha=0.9)
    bx = w - 24 * s
    cv.rrect(bx - 30 * s, y - 8 * s, 26 * s, 16 * s, 3 * s, "#ffffff", 0.9)
    cv.rect(bx - 4 * s, y - 4 * s, 3 * s, 8 * s, "#ffffff", 0.9)
    for i in range(4):
        h = (5 + i * 3.5) * s
        cv.rect(bx - 72 * s + i * 7 * s, y + 8 * s - h, 4.5 * s, h, "#ffffff", 0.9)


def nav(L):
    w, h = L.W, L.n(128, 196)
    strip = L.n(40, 60)
    cv = Canvas(w, h)
    cv.rect(0, 0, w, h, BRAND)
    _status_strip(cv, w, strip, L.f)
    return cv


def android_nav(L):
    w, h = L.W, L.n(100, 150)
    cv = Canvas(w, h)
    cv.rect(0, 0, w, h, BRAND)
    return cv


def bg(L):
    # Background of the web page view: only its top tenth shows, as the title bar.
    cv = Canvas(L.W, L.H)
    cv.rect(0, 0, L.W, L.H, BRAND)
    _status_strip(cv, L.W, L.n(40, 60), L.f)
    return cv


def white(L):
    cv = Canvas(L.W, L.H)
    cv.rect(0, 0, L.W, L.H, "#ffffff")
    return cv


def touming_bg(L):
    cv = Canvas(L.W, L.H)
    cv.rect(0, 0, L.W, L.H, "#000000", 0.5)
    return cv


def starup(L):
    cv = Canvas(L.W, L.H)
    cv.rect(0, 0, L.W, L.H, BRAND)
    s = L.W / 750.0
    cx, cy = L.W / 2.0, L.H * 0.44
    cv.circle(cx, cy, 150 * s, "#ffffff", 0.08)
    cv.circle(cx, cy, 110 * s, "#ffffff")
    _book(cv, cx, cy + 6 * s, 120 * s, BRAND)
    cv.text("Morvel", "display", 110 * s, cx, cy + 190 * s, "#ffffff", anchor=(0.5, 0), box="line")
    cv.text("interactive stories", "light", 34 * s, cx, cy + 330 * s, "#ffffff", anchor=(0.5, 0), alpha=0.85, box="line")
    return cv


def _book(cv, cx, cy, s, colour, page="#ffffff"):
    """An open book seen from the front, s wide."""
    c = cv.ctx
    for sign in (-1, 1):
        c.move_to(cx, cy - s * 0.28)
        c.curve_to(cx + sign * s * 0.2, cy - s * 0.38, cx + sign * s * 0.38, cy - s * 0.36, cx + sign * s * 0.5, cy - s * 0.3)
        c.line_to(cx + sign * s * 0.5, cy + s * 0.3)
        c.curve_to(cx + sign * s * 0.38, cy + s * 0.24, cx + sign * s * 0.2, cy + s * 0.26, cx, cy + s * 0.34)
        c.close_path()
        cv.fill(colour)
    for sign in (-1, 1):
        for k in range(3):
            y = cy - s * 0.12 + k * s * 0.13
            cv.line(cx + sign * s * 0.1, y, cx + sign * s * 0.38, y - s * 0.02, page, s * 0.035, 0.9)


def logo(L):
    w, h = L.n(320, 480), L.n(200, 300)
    s = w / 320.0
    cv = Canvas(w, h)
    cv.circle(w / 2, 62 * s, 58 * s, BRAND)
    _book(cv, w / 2, 64 * s, 70 * s, "#ffffff", page=BRAND)
    cv.text("Morvel", "display", 62 * s, w / 2, 128 * s, BRAND, anchor=(0.5, 0), box="line")
    return cv


# --- home ------------------------------------------------------------------------


def menu(L):
    s = L.n(56, 84)
    cv = Canvas(s, s)
    t = s * 0.08
    for k in (-1, 0, 1):
        y = s / 2 + k * s * 0.24
        cv.line(s * 0.2, y, s * 0.8, y, "#ffffff", t)
    return cv


def story_debug(L):
    s = L.n(64, 96)
    cv = Canvas(s, s)
    cv.circle(s / 2, s / 2, s * 0.48, AMBER)
    # A bug: body, head, legs, antennae.
    bx, by = s / 2, s * 0.56
    for k in (-1, 0, 1):
        for sign in (-1, 1):
            cv.line(bx, by + k * s * 0.1, bx + sign * s * 0.27, by + k * s * 0.13 - s * 0.03, INK, s * 0.035)
    cv.ellipse(bx, by, s * 0.15, s * 0.2, INK)
    cv.circle(bx, by - s * 0.22, s * 0.09, INK)
    for sign in (-1, 1):
        cv.line(bx + sign * s * 0.04, by - s * 0.29, bx + sign * s * 0.12, by - s * 0.38, INK, s * 0.03)
    cv.line(bx, by - s * 0.17, bx, by + s * 0.19, AMBER, s * 0.025)
    return cv


def block(L):
    w, h = L.n(8, 12), L.n(34, 50)
    cv = Canvas(w, h)
    cv.rrect(0, 0, w, h, w / 2.0, BRAND)
    return cv


def points(L, active):
    w, h = L.n(80, 120), L.n(16, 24)
    cv = Canvas(w, h)
    r = h * 0.36
    for i in range(4):
        cx = w * (i + 0.5) / 4.0
        if i == active:
            cv.circle(cx, h / 2, h * 0.48, BRAND)
        else:
            cv.circle(cx, h / 2, r, "#cfc8e8")
    return cv


def home_line(L):
    w, h = L.n(690, 1436), L.n(2, 3)
    cv = Canvas(w, h)
    cv.rect(0, 0, w, h, GREY_LINE)
    return cv


def ribbon(word, colour):
    """A corner ribbon for the top-left of a cover or banner, 90 x 90."""
    s = 90
    cv = Canvas(s, s)
    # Shadow fold ends peeking out at the two edges.
    dark = mix(colour, "#000000", 0.35)
    cv.poly([(0, 58), (6, 52), (6, 66)], dark)
    cv.poly([(52, 6), (58, 0), (66, 6)], dark)
    cv.poly([(6, 40), (40, 6), (66, 6), (6, 66)], colour)
    size = 17 if len(word) <= 3 else 12.5
    cv.text(word, "bold", size, 28.5, 28.5, "#ffffff", rotate=-math.pi / 4)
    return cv


# --- story page ---------------------------------------------------------------------


def back(L):
    s = L.n(56, 84)
    cv = Canvas(s, s)
    c = cv.ctx
    c.move_to(s * 0.6, s * 0.2)
    c.line_to(s * 0.32, s * 0.5)
    c.line_to(s * 0.6, s * 0.8)
    cv.stroke("#ffffff", s * 0.09)
    return cv


def share(L):
    s = L.n(56, 84)
    cv = Canvas(s, s)
    a, b, c_ = (s * 0.7, s * 0.25), (s * 0.3, s * 0.5), (s * 0.7, s * 0.75)
    cv.line(a[0], a[1], b[0], b[1], "#ffffff", s * 0.06)
    cv.line(c_[0], c_[1], b[0], b[1], "#ffffff", s * 0.06)
    for p in (a, b, c_):
        cv.circle(p[0], p[1], s * 0.12, "#ffffff")
    return cv


def like_star(L, liked):
    s = L.n(56, 84)
    cv = Canvas(s, s)
    if liked:
        cv.star(s / 2, s * 0.53, s * 0.46, "#ffffff", r_in=s * 0.22)
        cv.star(s / 2, s * 0.53, s * 0.38, PINK, r_in=s * 0.18)
    else:
        cv.star(s / 2, s * 0.53, s * 0.46, "#ffffff", 0.55, r_in=s * 0.22)
        cv.star(s / 2, s * 0.53, s * 0.38, "#d9d4ea", r_in=s * 0.18)
    return cv


def rating_star(L, kind):
    s = L.n(36, 54)
    cv = Canvas(s, s)
    cx, cy, r = s / 2, s * 0.53, s * 0.5
    cv.star(cx, cy, r, STAR_GREY if kind != "full" else STAR_YELLOW, r_in=r * 0.48)
    if kind == "half":
        cv.ctx.save()
        cv.ctx.rectangle(0, 0, s / 2, s)
        cv.ctx.clip()
        cv.star(cx, cy, r, STAR_YELLOW, r_in=r * 0.48)
        cv.ctx.restore()
    return cv


def free(L):
    w, h = L.n(84, 126), L.n(36, 54)
    cv = Canvas(w, h)
    cv.rrect(0, 0, w, h, h / 2, BRAND)
    cv.text("FREE", "bold", h * 0.5, w / 2, h / 2, "#ffffff")
    return cv


def pill_button(w, h, word, fill, fg, size):
    cv = Canvas(w, h)
    cv.rrect(0, 0, w, h, h / 2.0, fill)
    cv.text(word, "bold", size, w / 2, h / 2, fg)
    return cv


def getit(L):
    return pill_button(L.n(600, 1000), L.n(96, 140), "GET IT", BRAND, "#ffffff", L.n(40, 58))


# --- prompts ------------------------------------------------------------------------


def popup(L):
    w, h = L.n(600, 1100), L.n(360, 640)
    cv = Canvas(w, h)
    cv.rrect(0, 0, w, h, L.n(24, 40), "#ffffff")
    # A brand stripe at the top ties the panel to the rest of the app.
    cv.ctx.save()
    cv.rrect_path(0, 0, w, h, L.n(24, 40))
    cv.ctx.clip()
    cv.rect(0, 0, w, L.n(10, 16), BRAND)
    cv.ctx.restore()
    return cv


def popup_button(L, word, right, primary):
    w, h = L.n(300, 550), L.n(90, 150)
    r = L.n(24, 40)
    cv = Canvas(w, h)
    corners = (False, False, True, False) if right else (False, False, False, True)
    cv.rrect(0, 0, w, h, r, BRAND if primary else GREY_FILL, corners=corners)
    cv.rect(0, 0, w, max(1, L.n(2, 3)), GREY_LINE if not primary else BRAND)
    cv.text(word, "bold", L.n(32, 52), w / 2, h / 2, "#ffffff" if primary else GREY_TEXT)
    return cv


# --- share sheet ----------------------------------------------------------------------


def share_popup(L):
    w, h = L.W, L.n(520, 760)
    r = L.n(28, 40)
    cv = Canvas(w, h)
    cv.rrect(0, 0, w, h, r, "#ffffff", corners=(True, True, False, False))
    cv.rrect(w / 2 - L.n(36, 54), L.n(12, 18), L.n(72, 108), L.n(8, 12), L.n(4, 6), GREY_LINE)
    return cv


def _target_base(L, colour):
    s = L.n(100, 160)
    cv = Canvas(s, s)
    cv.circle(s / 2, s / 2, s * 0.48, colour)
    return cv, s


def target_facebook(L):
    cv, s = _target_base(L, "#3b64b0")
    cv.text("f", "bold", s * 0.62, s * 0.53, s * 0.55, "#ffffff")
    return cv


def target_twitter(L):
    cv, s = _target_base(L, "#2aa3ef")
    # A small bird: body, head, beak, wing, tail.
    bx, by = s * 0.48, s * 0.55
    w = "#ffffff"
    cv.ellipse(bx, by, s * 0.2, s * 0.14, w, angle=-0.25)
    cv.circle(bx + s * 0.14, by - s * 0.12, s * 0.085, w)
    cv.poly([(bx + s * 0.2, by - s * 0.16), (bx + s * 0.3, by - s * 0.13), (bx + s * 0.21, by - s * 0.08)], w)
    cv.poly([(bx - s * 0.16, by - s * 0.02), (bx - s * 0.3, by - s * 0.14), (bx - s * 0.26, by + s * 0.02)], w)
    cv.ellipse(bx - s * 0.03, by - s * 0.03, s * 0.12, s * 0.06, "#2aa3ef", angle=-0.6)
    cv.circle(bx + s * 0.16, by - s * 0.14, s * 0.018, "#2aa3ef")
    return cv


def target_message(L):
    cv, s = _target_base(L, "#2fbf71")
    cv.rrect(s * 0.24, s * 0.28, s * 0.52, s * 0.36, s * 0.12, "#ffffff")
    cv.poly([(s * 0.33, s * 0.6), (s * 0.3, s * 0.75), (s * 0.48, s * 0.62)], "#ffffff")
    for k in range(3):
        cv.circle(s * (0.38 + k * 0.12), s * 0.46, s * 0.035, "#2fbf71")
    return cv


def target_copy_link(L):
    cv, s = _target_base(L, BRAND)
    c = cv.ctx
    for dx in (-1, 1):
        c.save()
        c.translate(s / 2 + dx * s * 0.1, s / 2 - dx * s * 0.1)
        c.rotate(-math.pi / 4)
        cv.rrect_path(-s * 0.15, -s * 0.085, s * 0.3, s * 0.17, s * 0.085)
        cv.stroke("#ffffff", s * 0.055)
        c.restore()
    return cv


def target_more(L):
    cv, s = _target_base(L, "#8e8e9a")
    for k in (-1, 0, 1):
        cv.circle(s / 2 + k * s * 0.17, s / 2, s * 0.06, "#ffffff")
    return cv


def cancel_btn(L):
    w, h = L.W, L.n(90, 130)
    cv = Canvas(w, h)
    cv.rect(0, 0, w, h, GREY_FILL)
    cv.rect(0, 0, w, max(1, L.n(2, 3)), GREY_LINE)
    cv.text("CANCEL", "bold", L.n(30, 46), w / 2, h / 2, GREY_TEXT)
    return cv


def link_copied(L):
    w, h = L.n(360, 540), L.n(96, 144)
    cv = Canvas(w, h)
    cv.rrect(0, 0, w, h, h * 0.25, "#1f1a2e", 0.88)
    cx, cy, r = h * 0.55, h / 2, h * 0.22
    cv.circle(cx, cy, r, "#2fbf71")
    c = cv.ctx
    c.move_to(cx - r * 0.45, cy)
    c.line_to(cx - r * 0.1, cy + r * 0.38)
    c.line_to(cx + r * 0.5, cy - r * 0.35)
    cv.stroke("#ffffff", r * 0.22)
    cv.text("Link copied", "medium", L.n(30, 45), h * 0.95, h / 2, "#ffffff", anchor=(0, 0.5), box="line")
    return cv


# --- side menu --------------------------------------------------------------------------


def menu_bg(L, clicked):
    w, h = L.n(560, 1000), L.n(100, 150)
    cv = Canvas(w, h)
    if clicked:
        cv.rect(0, 0, w, h, BRAND_TINT)
        cv.rect(0, 0, L.n(6, 9), h, BRAND)
    else:
        cv.rect(0, 0, w, h, "#ffffff")
        cv.rect(w * 0.25, h - max(1, L.n(2, 3)), w * 0.75, max(1, L.n(2, 3)), GREY_LINE)
    return cv


def _menu_icon(L):
    s = L.n(56, 84)
    return Canvas(s, s), s


def rateus_icon(L):
    cv, s = _menu_icon(L)
    cv.star_path(s / 2, s * 0.54, s * 0.44, s * 0.2)
    cv.stroke(BRAND, s * 0.07)
    return cv


def mail_icon(L):
    cv, s = _menu_icon(L)
    cv.rrect_path(s * 0.1, s * 0.22, s * 0.8, s * 0.56, s * 0.07)
    cv.stroke(BRAND, s * 0.07)
    c = cv.ctx
    c.move_to(s * 0.14, s * 0.28)
    c.line_to(s * 0.5, s * 0.55)
    c.line_to(s * 0.86, s * 0.28)
    cv.stroke(BRAND, s * 0.07)
    return cv


def facebook_icon(L):
    cv, s = _menu_icon(L)
    cv.rrect(s * 0.1, s * 0.1, s * 0.8, s * 0.8, s * 0.18, BRAND)
    cv.text("f", "bold", s * 0.62, s * 0.55, s * 0.55, "#ffffff")
    return cv


def preview_icon(L):
    cv, s = _menu_icon(L)
    c = cv.ctx
    # A shield with a tick: the privacy policy.
    c.move_to(s * 0.5, s * 0.08)
    c.line_to(s * 0.85, s * 0.22)
    c.curve_to(s * 0.85, s * 0.6, s * 0.7, s * 0.8, s * 0.5, s * 0.92)
    c.curve_to(s * 0.3, s * 0.8, s * 0.15, s * 0.6, s * 0.15, s * 0.22)
    c.close_path()
    cv.stroke(BRAND, s * 0.07)
    c.move_to(s * 0.34, s * 0.5)
    c.line_to(s * 0.46, s * 0.62)
    c.line_to(s * 0.67, s * 0.38)
    cv.stroke(BRAND, s * 0.07)
    return cv


# --- web page view -------------------------------------------------------------------------


def close(L):
    s = L.n(64, 96)
    cv = Canvas(s, s)
    cv.circle(s / 2, s / 2, s * 0.46, "#ffffff", 0.18)
    d = s * 0.2
    cv.line(s / 2 - d, s / 2 - d, s / 2 + d, s / 2 + d, "#ffffff", s * 0.08)
    cv.line(s / 2 + d, s / 2 - d, s / 2 - d, s / 2 + d, "#ffffff", s * 0.08)
    return cv


def spinner(L):
    s = L.n(96, 144)
    cv = Canvas(s, s)
    for i in range(12):
        a = i * math.pi / 6
        alpha = 0.15 + 0.85 * i / 11.0
        x1, y1 = s / 2 + math.cos(a) * s * 0.24, s / 2 + math.sin(a) * s * 0.24
        x2, y2 = s / 2 + math.cos(a) * s * 0.42, s / 2 + math.sin(a) * s * 0.42
        cv.line(x1, y1, x2, y2, BRAND, s * 0.08, alpha)
    return cv


# --- common pictures ---------------------------------------------------------------------------


def roll1(L):
    # Only measured by the grid: its height sets the pull-down margin above the carousel.
    w, h = L.W, L.n(400, 600)
    cv = Canvas(w, h)
    cv.rect(0, 0, w, h, BRAND_TINT)
    return cv


def img_shadow():
    # 316 x 416 around a 300 x 400 cover: 8 each side, the cover's bottom 23 above the shadow's.
    return soft_shadow(316, 416, (8, 10, 300, 390), 14, 5, 0.45)


def roll_shadow(L):
    if L.pad:
        # 1410 x 520 around 1380 x 500: 15 each side, picture bottom 22 above the shadow's.
        return soft_shadow(1410, 520, (15, 10, 1380, 500), 30, 6, 0.45)
    return soft_shadow(710, 290, (10, 6, 690, 278), 17, 4, 0.45)
