#!/usr/bin/python3
"""Review aid: composes the hub's screens from a pack with the screens' layout rules.

    tools/samplepack/mockup.py ASSET_ROOT OUT_DIR

Writes home, story page, prompt, share sheet, side menu and web page mock-ups
for the phone and the tablet layout, so that picture sizes can be judged
before (or besides) running the hub itself. Labels are drawn with the pack's
own fonts; their sizes are close to, not exactly, what the engine measures.
"""

import json
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont


class Screen:
    def __init__(self, root, pad):
        self.root, self.pad = root, pad
        self.W, self.H = (1536, 2048) if pad else (750, 1334)
        self.ui = "ui_pad/" if pad else "ui/"
        self.im = Image.new("RGBA", (self.W, self.H), (0, 0, 0, 255))

    def path(self, name, common=False, cover=False):
        folder = "kiv/res/common/" if (common or cover) else "kiv/res/language/english/"
        return os.path.join(self.root, folder + ("ui/" if cover else self.ui) + name)

    def pic(self, name, **kw):
        return Image.open(self.path(name, **kw)).convert("RGBA")

    def size(self, name, **kw):
        return Image.open(self.path(name, **kw)).size

    def put(self, im, x, y, anchor=(0.5, 0.5), scale=(1.0, 1.0), opacity=1.0, rotate=0):
        """Draws im with its anchor at (x, y), y measured up from the bottom."""
        w, h = im.size
        sw, sh = max(1, int(round(w * scale[0]))), max(1, int(round(h * scale[1])))
        if (sw, sh) != (w, h):
            im = im.resize((sw, sh), Image.BILINEAR)
        if opacity < 1.0:
            a = im.split()[3].point(lambda v: int(v * opacity))
            im.putalpha(a)
        left = int(round(x - anchor[0] * sw))
        top = int(round(self.H - (y + (1 - anchor[1]) * sh)))
        self.im.alpha_composite(im, (max(0, left), max(0, top)), (max(0, -left), max(0, -top)))
        return left, top, sw, sh

    def label(self, text, font, size, colour=(0, 0, 0), max_width=None, align="left", line_height=None):
        f = ImageFont.truetype(os.path.join(self.root, "fonts", font), int(size))
        lines = []
        for para in text.split("\n"):
            line = ""
            for word in para.split(" "):
                trial = word if not line else line + " " + word
                if max_width and line and f.getlength(trial) > max_width:
                    lines.append(line)
                    line = word
                else:
                    line = trial
            lines.append(line)
        asc, desc = f.getmetrics()
        lh = line_height or (asc + desc)
        w = int(math.ceil(max(f.getlength(l) for l in lines))) if lines else 0
        h = int(lh * (len(lines) - 1) + asc + desc)
        im = Image.new("RGBA", (max(1, w), max(1, h)), (0, 0, 0, 0))
        d = ImageDraw.Draw(im)
        for i, l in enumerate(lines):
            lw = f.getlength(l)
            x = 0 if align == "left" else (w - lw) / 2
            d.text((x, i * lh), l, font=f, fill=colour + (255,))
        return im


def load_catalogue(root):
    with open(os.path.join(root, "kiv/Source.json"), encoding="utf-8") as f:
        recs = json.load(f)
    grid = sorted([r for r in recs if r["order_normal"] is not None], key=lambda r: int(r["order_normal"]))
    feat = sorted([r for r in recs if r["order_feature"] is not None], key=lambda r: int(r["order_feature"]))
    return recs, grid, feat


def nav_bar(s):
    nav = s.pic("nav.png")
    navW, navH = nav.size
    s.put(nav, s.W / 2, s.H, (0.5, 1))
    title = s.label("Morvel", "BALONEY_.TTF", 92 if s.pad else 60, (255, 255, 255))
    ny = s.H - navH
    s.put(title, navW * 0.5, ny + navH * 0.3)
    return navW, navH, ny


def home(s, grid, feat, menu_open=False):
    W, H = s.W, s.H
    s.put(s.pic("white.jpg"), W / 2, H / 2)
    sx, sy = (1.0, 1.0) if s.pad else (0.646, 0.66)
    cols = 4 if s.pad else 3
    T = int(H * 0.12)
    B = 0
    S = 0
    navW, navH = s.size("nav.png")
    rollH = s.size("roll1.png", common=True)[1]
    cw, ch = s.size(grid[0]["cover_pic"], cover=True)
    cellH, cellW = int(ch * sy), int(cw * sx)
    P, E = int(cellH * 1.33), int(cellH * 0.4)
    G = int((W - cols * cellW) / (cols + 1))
    rows = (len(grid) + cols - 1) // cols
    R = rows * P + E
    if s.pad:
        off = -(R - H * 0.58 + T + B)
        feat_y = R - H * 0.595 + T + B
    else:
        off = -(R - H * 0.636 + rollH * 0.08 + T + B)
        feat_y = R - H * 0.663 + rollH * 0.1 + T + B
    off = float(int(off))

    def C(y):  # container y to window y
        return y + off

    # Carousel.
    shadowW, shadowH = s.size("roll_shadow.png", common=True)
    picW = s.size(feat[0]["feature_pic"], common=True)[0]
    CH = int(shadowH * 1.06)
    svy = C(feat_y) + (H - CH - navH)
    f = feat[0]
    s.put(s.pic("roll_shadow.png", common=True), W * 0.5, svy + (H * (0.002 if s.pad else 0.003) + shadowH), (0.5, 1))
    fp = s.pic(f["feature_pic"], common=True)
    l, t, fw, fh = s.put(fp, W * 0.5, svy + (H * (0.003 if s.pad else 0.004) + shadowH), (0.5, 1))
    badge = {"new": "new.png", "updata": "update.png"}.get(f["type"])
    if badge:
        bx = W * 0.5 - fw / 2 + -0.01 * fw
        by = svy + (H * (0.003 if s.pad else 0.004) + shadowH) - fh + 0.96 * fh
        s.put(s.pic(badge), bx, by, (0, 1))
    s.put(s.pic("point1.png"), W / 2, C(R + H * 0.031 + T + S * 0.45 + B))
    if s.pad:
        s.put(s.pic("block.png"), W * 0.038, C(R - H * 0.0345 + T + S * 0.65 + B))
        s.put(s.label("STORIES", "Roboto-Light.ttf", 50, max_width=int(W * 0.5)), W * 0.05, C(R - H * 0.035 + T + S * 0.75 + B), (0, 0.5))
    else:
        s.put(s.pic("block.png"), W * 0.05, C(R - H * 0.0415 + T + S * 0.65 + B))
        s.put(s.label("STORIES", "Roboto-Light.ttf", 34, max_width=int(W * 0.5)), W * 0.07, C(R - H * 0.044 + T + S * 0.75 + B), (0, 0.5))
    shadow = s.pic("img_shadow.png", common=True)
    for i, rec in enumerate(grid):
        r = rows - 1 - i // cols
        c = i % cols + 1
        x = c * G + cellW * (c - 0.5)
        if s.pad:
            ys, yc, yn = r * P + E - H * 0.009, r * P + E + H * 0.002, r * P + E - H * 0.044 + cellH * 0.05
        else:
            ys, yc, yn = r * P + E - H * 0.0185, r * P + E - H * 0.007, r * P + E - H * 0.056 + cellH * 0.05
        s.put(shadow, x, C(ys + T + S * 0.6 + B), (0.5, 0), (sx, sy))
        cov = s.pic(rec["cover_pic"], cover=True)
        l, t, w2, h2 = s.put(cov, x, C(yc + T + S * 0.6 + B), (0.5, 0), (sx, sy))
        badge = {"new": "new.png", "updata": "update.png"}.get(rec["type"])
        if badge:
            bx = x - w2 / 2 + (-0.02 * cw) * sx
            by = C(yc + T + S * 0.6 + B) + 0.96 * ch * sy
            s.put(s.pic(badge), bx, by, (0, 1))
        name = s.label(rec["name"], "Roboto-Light.ttf", 36 if s.pad else 22, max_width=cellW, align="center")
        s.put(name, x, C(yn + T + S * 0.6 + B), (0.5, 0))
    # Bar on top of the grid (z 10 over the grid's z 3 inside Main).
    navW, navH, ny = nav_bar(s)
    k = 3.5
    s.put(s.pic("menu.png"), navW * (0.055 if s.pad else 0.07), ny + navH * k / 10)
    dbg = s.pic("story_debug.png")
    s.put(dbg, W * 0.88, H * 0.95, scale=(0.8, 0.8))
    if menu_open:
        s.put(s.pic("touming_bg.png"), W / 2, H / 2)
        side_menu(s)


def side_menu(s):
    W, H = s.W, s.H
    w, h = s.size("menu_bg.png")
    ox = -W + w  # the layer's x once open
    s.put(s.pic("white.jpg"), ox + W / 2, H / 2)
    k = 7.1
    icons = ["rateus_icon.png", "mail_icon.png", "facebook_icon.png", "preview_icon.png"]
    labels = ["Rate Us", "Contact Us", "Go to Facebook", "Privacy Policy"]
    fs = 46 if s.pad else 30
    for i in range(4):
        ex, ey = ox + W, H * k / 10 - h * i * 1.13
        l, t, _, _ = s.put(s.pic("menu_click.png" if i == 0 else "menu_bg.png"), ex, ey, (1, 0.5))
        left, bottom = ex - w, ey - h / 2
        s.put(s.pic(icons[i]), left + w * 1.3 / 10, bottom + h * 5 / 10)
        s.put(s.label(labels[i], "Roboto-Light.ttf", fs, max_width=int(w * 0.7)), left + w * 2.5 / 10, bottom + h * 5 / 10, (0, 0.5))
    s.put(s.pic("logo.png"), ox + W - w / 2, H * 8.8 / 10)
    s.put(s.label("Version 1.0.0 (2017)", "Roboto-Light.ttf", 25 if s.pad else 16, max_width=int(w * 0.7), align="center"),
          ox + W - w / 2, H * 0.5 / 10)


def story_page(s, rec):
    W, H = s.W, s.H
    s.put(s.pic("white.jpg"), W / 2, H / 2)
    navW, navH, ny = nav_bar(s)
    k = 3.5
    by = ny + navH * k / 10
    s.put(s.pic("back.png"), navW * (0.045 if s.pad else 0.06), by)
    s.put(s.pic("gray.png"), navW * (0.87 if s.pad else 0.82), by)
    s.put(s.pic("share.png"), navW * (0.95 if s.pad else 0.94), by)
    intro = s.pic(rec["intro_pic"], common=True)
    introTop = int(H - navH + H * 0.003)
    s.put(intro, W / 2, introTop, (0.5, 1), (1.0, 0.95))
    s.put(s.pic(rec["icon"], common=True), W * (0.075 if s.pad else 0.045), int(H * 0.57), (0, 0.5))
    nameTop = int(introTop - intro.size[1] - H * 0.03)
    name = s.label(rec["name"], "Roboto-Light.ttf", 50 if s.pad else 34, max_width=int(W * 0.5), align="center")
    nx = W * (0.345 if s.pad else 0.385)
    s.put(name, nx, nameTop, (0, 1))
    starRowY = int(nameTop - name.size[1] - H * 0.02)
    yw = s.size("yellow.png")[0]
    step = int(yw * 1.1)
    value, count = rec["ratings_android"].split(",", 1)
    rating = float(value)
    for j in range(5):
        p = "yellow.png" if j + 1 <= rating else "half_yellow.png" if j < rating else "graystar.png"
        s.put(s.pic(p), nx + j * step, starRowY, (0, 0.5))
    if 4 <= len(count) <= 6:
        count = count[:-3] + "," + count[-3:]
    cl = s.label("(" + count + ")", "Roboto-Light.ttf", 36 if s.pad else 24, (141, 141, 144))
    s.put(cl, nx + 5 * step + W * 0.01, starRowY, (0, 0.5))
    s.put(s.pic("free.png"), nx + 5 * step + cl.size[0] + W * 0.03, starRowY, (0, 0.5))
    descTop = int(starRowY - s.size("yellow.png")[1] - H * 0.04)
    desc = s.label(rec["description"], "Roboto-Light.ttf", 46 if s.pad else 28, max_width=int(W * (0.84 if s.pad else 0.9)),
                   line_height=H * 0.035)
    s.put(desc, W * (0.08 if s.pad else 0.05), descTop, (0, 1))
    s.put(s.pic("getit_btn.png"), W * 0.5, H * 0.21, (0.5, 1))


def popup(s, title, message, yes, no):
    W, H = s.W, s.H
    s.put(s.pic("touming_bg.png"), W / 2, H / 2)
    panel = s.pic("popup.png")
    pw, ph = panel.size
    s.put(panel, W / 2, H / 2)
    ox, oy = W / 2 - pw / 2, H / 2 - ph / 2
    s.put(s.label(title, "Roboto-Light.ttf", 50 if s.pad else 34, max_width=int(pw * 0.8), align="center"), ox + pw * 0.5, oy + ph * 0.8)
    s.put(s.label(message, "Roboto-Light.ttf", 46 if s.pad else 28, max_width=int(pw * 0.8), align="center"), ox + pw * 0.5, oy + ph * 0.51)
    s.put(s.pic(yes), ox + pw, oy, (1, 0))
    s.put(s.pic(no), ox, oy, (0, 0))


def share_sheet(s):
    W, H = s.W, s.H
    s.put(s.pic("touming_bg.png"), W / 2, H / 2)
    sheet = s.pic("share_popup.png")
    sw, sh = sheet.size
    s.put(sheet, W / 2, sh, (0.5, 1))
    ox = W / 2 - sw / 2
    fs = 36 if s.pad else 24
    for pic, text, fx, fy in (("facebook.png", "Facebook", 0.17, 0.8), ("twitter.png", "Twitter", 0.39, 0.8),
                              ("message.png", "Message", 0.61, 0.8), ("copy_link.png", "Copy Link", 0.83, 0.8),
                              ("more.png", "More", 0.17, 0.39)):
        s.put(s.pic(pic), ox + sw * fx, sh * fy)
        s.put(s.label(text, "Roboto-Light.ttf", fs, max_width=int(sw * 0.8), align="center"), ox + sw * fx, sh * (fy - 0.13))
    s.put(s.pic("cancel_btn.png"), ox + sw * 0.5, 0, (0.5, 0))
    s.put(s.pic("home_line.png"), ox + sw / 2, sh * 0.57)
    s.put(s.pic("link_copied.png"), W / 2, H / 2)


def web_page(s):
    W, H = s.W, s.H
    s.put(s.pic("bg.png"), W / 2, H / 2)
    s.put(s.pic("white.jpg"), W / 2, H * 0.4)
    s.put(s.pic("close.png"), W * 0.9, H * 0.935, scale=((0.8, 0.8) if s.pad else (0.9, 0.9)))
    f = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 80 if s.pad else 60)
    im = Image.new("RGBA", (int(f.getlength("Info")) + 4, int(sum(f.getmetrics()))), (0, 0, 0, 0))
    ImageDraw.Draw(im).text((0, 0), "Info", font=f, fill=(255, 255, 255, 255))
    s.put(im, W * 0.5, H * 0.935)
    s.put(s.pic("Introduction_close.png"), W / 2, H / 2)


def main():
    root, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    recs, grid, feat = load_catalogue(root)
    for pad in (False, True):
        tag = "pad" if pad else "phone"
        shots = {}
        s = Screen(root, pad)
        home(s, grid, feat)
        shots["home"] = s
        s = Screen(root, pad)
        home(s, grid, feat, menu_open=True)
        shots["menu"] = s
        s = Screen(root, pad)
        story_page(s, grid[0])
        shots["story"] = s
        s = Screen(root, pad)
        story_page(s, grid[0])
        share_sheet(s)
        shots["share"] = s
        s = Screen(root, pad)
        home(s, grid, feat)
        popup(s, "RATE US", "Do you want to see more stories? Rate us and share your story ideas in the comment. "
              "Thank you for your support!", "yes_btn.png", "no_btn.png")
        shots["popup"] = s
        s = Screen(root, pad)
        web_page(s)
        shots["web"] = s
        for name, scr in shots.items():
            p = os.path.join(out, "%s_%s.png" % (tag, name))
            scr.im.convert("RGB").save(p)
            print(p)


if __name__ == "__main__":
    main()
