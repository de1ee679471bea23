"""Drawing helpers for the sample pack: a cairo canvas with text from font files.

Shapes are drawn with cairo (antialiased). Text is rasterised by Pillow from a
named font file, never through fontconfig, so that the output depends only on
the font files and the library versions, not on which fonts are installed.
Files are written without timestamps or other metadata, so a second run gives
the same bytes.
"""

import math
import os

import cairo
from PIL import Image, ImageFilter, ImageFont

FONT_DIRS = {
    "roboto": "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF",
    "cherrybomb": "/usr/share/fonts/opentype/cherrybomb",
}

FONTS = {
    "light": ("roboto", "Roboto-Light.ttf"),
    "regular": ("roboto", "Roboto-Regular.ttf"),
    "medium": ("roboto", "Roboto-Medium.ttf"),
    "bold": ("roboto", "Roboto-Bold.ttf"),
    "display": ("cherrybomb", "CherryBomb-Regular.otf"),
}

_font_cache = {}


def font_path(name):
    folder, file_name = FONTS[name]
    return os.path.join(FONT_DIRS[folder], file_name)


def font(name, size):
    key = (name, int(round(size)))
    if key not in _font_cache:
        # The basic layout engine keeps the glyph placement independent of
        # whether libraqm happens to be installed.
        _font_cache[key] = ImageFont.truetype(
            font_path(name), key[1], layout_engine=ImageFont.Layout.BASIC
        )
    return _font_cache[key]


def rgb(hex_colour, alpha=1.0):
    h = hex_colour.lstrip("#")
    return (int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0, alpha)


def mix(c1, c2, t):
    """Colour between two hex colours, t = 0 gives c1."""
    a, b = rgb(c1), rgb(c2)
    return "#%02x%02x%02x" % tuple(int(round((a[i] + (b[i] - a[i]) * t) * 255)) for i in range(3))


def text_width(text, name, size):
    return font(name, size).getlength(text)


def wrap(text, name, size, max_width):
    """Greedy word wrap; returns the lines."""
    lines, line = [], ""
    for word in text.split():
        trial = word if not line else line + " " + word
        if line and text_width(trial, name, size) > max_width:
            lines.append(line)
            line = word
        else:
            line = trial
    if line:
        lines.append(line)
    return lines


class Canvas:
    """A w x h ARGB picture; y grows downwards as in the file."""

    def __init__(self, w, h):
        self.w, self.h = int(w), int(h)
        self.surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, self.w, self.h)
        self.ctx = cairo.Context(self.surface)
        self.ctx.set_antialias(cairo.ANTIALIAS_BEST)

    # --- paths -------------------------------------------------------------
    def rrect_path(self, x, y, w, h, r, corners=(True, True, True, True)):
        """Rounded rectangle path; corners = (top-left, top-right, bottom-right, bottom-left)."""
        c = self.ctx
        r = max(0.0, min(r, w / 2.0, h / 2.0))
        tl, tr, br, bl = [r if k else 0.0 for k in corners]
        c.new_sub_path()
        c.move_to(x + tl, y)
        c.line_to(x + w - tr, y)
        if tr:
            c.arc(x + w - tr, y + tr, tr, -math.pi / 2, 0)
        c.line_to(x + w, y + h - br)
        if br:
            c.arc(x + w - br, y + h - br, br, 0, math.pi / 2)
        c.line_to(x + bl, y + h)
        if bl:
            c.arc(x + bl, y + h - bl, bl, math.pi / 2, math.pi)
        c.line_to(x, y + tl)
        if tl:
            c.arc(x + tl, y + tl, tl, math.pi, 3 * math.pi / 2)
        c.close_path()

    def poly_path(self, pts):
        c = self.ctx
        c.move_to(*pts[0])
        for p in pts[1:]:
            c.line_to(*p)
        c.close_path()

    # --- fills -------------------------------------------------------------
    def _source(self, colour, alpha=None):
        if isinstance(colour, str):
            colour = rgb(colour, 1.0 if alpha is None else alpha)
        elif alpha is not None:
            colour = (colour[0], colour[1], colour[2], alpha)
        self.ctx.set_source_rgba(*colour)

    def fill(self, colour, alpha=None):
        self._source(colour, alpha)
        self.ctx.fill()

    def stroke(self, colour, width, alpha=None, cap=cairo.LINE_CAP_ROUND, join=cairo.LINE_JOIN_ROUND):
        self._source(colour, alpha)
        self.ctx.set_line_width(width)
        self.ctx.set_line_cap(cap)
        self.ctx.set_line_join(join)
        self.ctx.stroke()

    def paint(self, colour, alpha=None):
        self._source(colour, alpha)
        self.ctx.paint()

    def rect(self, x, y, w, h, colour, alpha=None):
        self.ctx.rectangle(x, y, w, h)
        self.fill(colour, alpha)

    def rrect(self, x, y, w, h, r, colour, alpha=None, corners=(True, True, True, True)):
        self.rrect_path(x, y, w, h, r, corners)
        self.fill(colour, alpha)

    def circle(self, cx, cy, r, colour, alpha=None):
        self.ctx.new_sub_path()
        self.ctx.arc(cx, cy, r, 0, 2 * math.pi)
        self.fill(colour, alpha)

    def ellipse(self, cx, cy, rx, ry, colour, alpha=None, angle=0.0):
        c = self.ctx
        c.save()
        c.translate(cx, cy)
        c.rotate(angle)
        c.scale(rx, ry)
        c.new_sub_path()
        c.arc(0, 0, 1, 0, 2 * math.pi)
        c.restore()
        self.fill(colour, alpha)

    def poly(self, pts, colour, alpha=None):
        self.poly_path(pts)
        self.fill(colour, alpha)

    def line(self, x1, y1, x2, y2, colour, width, alpha=None, cap=cairo.LINE_CAP_ROUND):
        self.ctx.move_to(x1, y1)
        self.ctx.line_to(x2, y2)
        self.stroke(colour, width, alpha, cap=cap)

    def star_path(self, cx, cy, r_out, r_in=None, points=5, rotation=-math.pi / 2):
        r_in = r_out * 0.5 if r_in is None else r_in
        pts = []
        for i in range(points * 2):
            r = r_out if i % 2 == 0 else r_in
            a = rotation + i * math.pi / points
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        self.poly_path(pts)

    def star(self, cx, cy, r_out, colour, alpha=None, r_in=None):
        self.star_path(cx, cy, r_out, r_in)
        self.fill(colour, alpha)

    # --- clipping ------------------------------------------------------------
    def clip_rrect(self, x, y, w, h, r):
        self.ctx.save()
        self.rrect_path(x, y, w, h, r)
        self.ctx.clip()

    def unclip(self):
        self.ctx.restore()

    # --- text ----------------------------------------------------------------
    def text(self, s, name, size, x, y, colour, anchor=(0.5, 0.5), rotate=0.0, alpha=None, box="ink"):
        """Draws s with its box's anchor point at (x, y).

        box "ink" aligns the drawn glyphs themselves (good for button words);
        box "line" aligns the typographic line (ascender to descender), so that
        words of one size share a baseline.
        """
        if not s:
            return 0, 0
        f = font(name, size)
        x0, y0, x1, y1 = f.getbbox(s)
        if box == "line":
            ascent, descent = f.getmetrics()
            y0, y1 = 0, ascent + descent
            x0, x1 = 0, int(math.ceil(f.getlength(s)))
        pad = 2
        w, h = x1 - x0 + 2 * pad, y1 - y0 + 2 * pad
        mask = Image.new("L", (w, h), 0)
        from PIL import ImageDraw

        ImageDraw.Draw(mask).text((pad - x0, pad - y0), s, fill=255, font=f)
        surf = _a8_surface(mask)
        c = self.ctx
        c.save()
        c.translate(x, y)
        c.rotate(rotate)
        self._source(colour, alpha)
        c.mask_surface(surf, -anchor[0] * (w - 2 * pad) - pad, -anchor[1] * (h - 2 * pad) - pad)
        c.restore()
        return w - 2 * pad, h - 2 * pad

    # --- pictures ------------------------------------------------------------
    def image(self):
        self.surface.flush()
        return Image.frombuffer(
            "RGBA", (self.w, self.h), bytes(self.surface.get_data()), "raw", "BGRa", self.surface.get_stride(), 1
        ).copy()

    def draw_image(self, im, x, y, alpha=1.0):
        """Composites a Pillow RGBA picture at (x, y)."""
        surf = _argb_surface(im)
        self.ctx.set_source_surface(surf, x, y)
        self.ctx.paint_with_alpha(alpha)


def _a8_surface(mask):
    w, h = mask.size
    stride = cairo.ImageSurface.format_stride_for_width(cairo.FORMAT_A8, w)
    raw = mask.tobytes()
    buf = bytearray(stride * h)
    for row in range(h):
        buf[row * stride : row * stride + w] = raw[row * w : (row + 1) * w]
    return cairo.ImageSurface.create_for_data(buf, cairo.FORMAT_A8, w, h, stride)


def _argb_surface(im):
    im = im.convert("RGBA")
    w, h = im.size
    data = bytearray(im.tobytes("raw", "BGRa"))
    stride = cairo.ImageSurface.format_stride_for_width(cairo.FORMAT_ARGB32, w)
    assert stride == 4 * w
    return cairo.ImageSurface.create_for_data(data, cairo.FORMAT_ARGB32, w, h, stride)


def soft_shadow(w, h, box, radius, blur, opacity, colour=(0, 0, 0)):
    """A w x h picture holding the blurred shadow of the rounded box (x, y, bw, bh)."""
    c = Canvas(w, h)
    c.rrect(box[0], box[1], box[2], box[3], radius, "#000000")
    alpha = c.image().split()[3]
    if blur > 0:
        alpha = alpha.filter(ImageFilter.GaussianBlur(blur))
    alpha = alpha.point(lambda v: int(round(v * opacity)))
    im = Image.new("RGBA", (w, h), colour + (0,))
    im.putalpha(alpha)
    return im


def save(picture, path):
    """Writes a Canvas or Pillow picture as PNG (or JPEG by extension), no metadata."""
    im = picture.image() if isinstance(picture, Canvas) else picture
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if path.lower().endswith(".jpg"):
        flat = Image.new("RGB", im.size, (255, 255, 255))
        flat.paste(im, mask=im.split()[3] if im.mode == "RGBA" else None)
        flat.save(path, "JPEG", quality=90, optimize=True)
        return
    if im.mode == "RGBA" and im.split()[3].getextrema() == (255, 255):
        im = im.convert("RGB")
    im.save(path, "PNG", optimize=True)
