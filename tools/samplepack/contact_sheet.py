#!/usr/bin/python3
"""Review aid: lays the pictures of a pack folder out on one sheet per folder.

    tools/samplepack/contact_sheet.py ASSET_ROOT OUT_DIR

Each picture is drawn over a checkerboard (so transparency shows), scaled to
fit its cell, with its name and size under it. The sheets are for looking at,
not for committing.
"""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

CELL = 220
LABEL = 30


def checker(w, h, step=10):
    im = Image.new("RGB", (w, h), (255, 255, 255))
    d = ImageDraw.Draw(im)
    for y in range(0, h, step):
        for x in range(0, w, step):
            if (x // step + y // step) % 2:
                d.rectangle([x, y, x + step - 1, y + step - 1], fill=(214, 214, 214))
    return im


def sheet(folder, files, out_path, cols=6):
    rows = (len(files) + cols - 1) // cols
    im = Image.new("RGB", (cols * CELL, rows * (CELL + LABEL)), (90, 90, 90))
    font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 11)
    d = ImageDraw.Draw(im)
    for i, name in enumerate(files):
        pic = Image.open(os.path.join(folder, name)).convert("RGBA")
        w, h = pic.size
        scale = min(1.0, (CELL - 10.0) / max(w, h))
        pic = pic.resize((max(1, int(w * scale)), max(1, int(h * scale))), Image.LANCZOS)
        x0, y0 = (i % cols) * CELL, (i // cols) * (CELL + LABEL)
        bg = checker(pic.size[0], pic.size[1])
        bg.paste(pic, (0, 0), pic)
        im.paste(bg, (x0 + (CELL - pic.size[0]) // 2, y0 + (CELL - pic.size[1]) // 2))
        d.text((x0 + 4, y0 + CELL + 2), name, fill=(255, 255, 255), font=font)
        d.text((x0 + 4, y0 + CELL + 15), "%d x %d" % (w, h), fill=(200, 200, 200), font=font)
    im.save(out_path)


def main():
    root, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for sub in ("kiv/res/language/english/ui", "kiv/res/language/english/ui_pad", "kiv/res/common/ui", "kiv/res/common/ui_pad"):
        folder = os.path.join(root, sub)
        files = sorted(f for f in os.listdir(folder) if f.endswith((".png", ".jpg")))
        name = sub.replace("kiv/res/", "").replace("/", "_")
        sheet(folder, files, os.path.join(out, name + ".png"))
        print(os.path.join(out, name + ".png"))


if __name__ == "__main__":
    main()
