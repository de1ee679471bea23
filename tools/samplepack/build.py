"""Writes the whole sample pack: data files, pictures, sounds and fonts."""

import os
import shutil

from . import art, sound, stories, ui
from .paint import font_path, save

LANG = "kiv/res/language/english/"
COMMON = "kiv/res/common/"
MUSIC = "kiv/res/common/music/"


def screen_pictures(L):
    """name -> picture for one UI folder of the language folder."""
    p = {
        "Introduction_close.png": ui.spinner(L),
        "android_nav.png": ui.android_nav(L),
        "back.png": ui.back(L),
        "bg.png": ui.bg(L),
        "block.png": ui.block(L),
        "cancel_btn.png": ui.cancel_btn(L),
        "close.png": ui.close(L),
        "copy_link.png": ui.target_copy_link(L),
        "facebook.png": ui.target_facebook(L),
        "facebook_icon.png": ui.facebook_icon(L),
        "free.png": ui.free(L),
        "getit_btn.png": ui.getit(L),
        "gray.png": ui.like_star(L, liked=False),
        "graystar.png": ui.rating_star(L, "empty"),
        "half_yellow.png": ui.rating_star(L, "half"),
        "home_line.png": ui.home_line(L),
        "later_btn.png": ui.popup_button(L, "LATER", right=False, primary=False),
        "link_copied.png": ui.link_copied(L),
        "logo.png": ui.logo(L),
        "mail_icon.png": ui.mail_icon(L),
        "menu.png": ui.menu(L),
        "menu_bg.png": ui.menu_bg(L, clicked=False),
        "menu_click.png": ui.menu_bg(L, clicked=True),
        "message.png": ui.target_message(L),
        "more.png": ui.target_more(L),
        "nav.png": ui.nav(L),
        "new.png": ui.ribbon("NEW", ui.PINK),
        "no_btn.png": ui.popup_button(L, "NO", right=False, primary=False),
        "pinkstar.png": ui.like_star(L, liked=True),
        "popup.png": ui.popup(L),
        "preview_icon.png": ui.preview_icon(L),
        "rateus_icon.png": ui.rateus_icon(L),
        "share.png": ui.share(L),
        "share_popup.png": ui.share_popup(L),
        "starup.png": ui.starup(L),
        "story_debug.png": ui.story_debug(L),
        "touming_bg.png": ui.touming_bg(L),
        "twitter.png": ui.target_twitter(L),
        "update.png": ui.ribbon("UPDATE", ui.AMBER),
        "white.jpg": ui.white(L),
        "yellow.png": ui.rating_star(L, "full"),
        "yes_btn.png": ui.popup_button(L, "YES", right=True, primary=True),
    }
    for i in range(4):
        p["point%d.png" % (i + 1)] = ui.points(L, i)
    # The developer test screen shows one story cover with rounded corners.
    test_story = next(s for s in stories.STORIES if s["appid"] == 1011)
    p["vorl11_cover.jpg"] = art.cover(test_story)
    return p


def common_pictures(L):
    p = {
        "roll1.png": ui.roll1(L),
        "img_shadow.png": ui.img_shadow(),
        "roll_shadow.png": ui.roll_shadow(L),
    }
    fw, fh = (1380, 500) if L.pad else (690, 280)
    iw, ih = (1536, 515) if L.pad else (750, 335)
    isz = 230 if L.pad else 150
    for st in stories.STORIES:
        names = stories.pictures(st)
        p[names["feature"]] = art.featured(st, fw, fh)
        p[names["intro"]] = art.intro(st, iw, ih)
        p[names["icon"]] = art.icon(st, isz)
        if not L.pad:
            # Covers are read from the phone folder in both layouts.
            p[names["cover"]] = art.cover(st)
    return p


def write_fonts(out):
    folder = os.path.join(out, "fonts")
    os.makedirs(folder, exist_ok=True)
    shutil.copyfile(font_path("light"), os.path.join(folder, "Roboto-Light.ttf"))
    shutil.copyfile(font_path("display"), os.path.join(folder, "BALONEY_.TTF"))
    with open("/usr/share/common-licenses/Apache-2.0", encoding="utf-8") as f:
        apache = f.read()
    with open(os.path.join(folder, "LICENSE-Roboto.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(
            "Roboto-Light.ttf is Roboto Light, Copyright 2015 Google Inc., copied unchanged\n"
            "from Debian's fonts-roboto package. It is licensed under the Apache License,\n"
            "Version 2.0, whose text follows.\n\n"
        )
        f.write(apache)
    with open(os.path.join(folder, "LICENSE-BALONEY_.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(
            "BALONEY_.TTF is the font Cherry Bomb (Regular), by satsuyako and Marc Foley,\n"
            "Copyright 2019-2020 The Cherry Bomb Project Authors, copied unchanged from\n"
            "Debian's fonts-cherrybomb package (CherryBomb-Regular.otf, OpenType outlines).\n"
            "Only the file name differs: the app looks its title font up under this name.\n"
            "It is licensed under the SIL Open Font License, Version 1.1, whose text follows.\n\n"
        )
        f.write(_ofl_text())


def _ofl_text():
    """The OFL text as the Debian package's copyright file carries it."""
    import gzip

    path = "/usr/share/doc/fonts-cherrybomb/copyright"
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt", encoding="utf-8") as f:
        lines = f.read().splitlines()
    out, inside = [], False
    for line in lines:
        if line.startswith("License: OFL-1.1"):
            inside = True
            continue
        if inside:
            if line and not line.startswith(" "):
                break
            body = line[1:] if line.startswith(" ") else line
            out.append("" if body.strip() == "." else body)
    while out and not out[-1].strip():
        out.pop()
    return "\n".join(out) + "\n"


def build(out, log=print):
    stories.write_source_json(os.path.join(out, "kiv/Source.json"))
    stories.write_app_configs(os.path.join(out, "kiv/AppConfigs.plist"))
    count = 2
    for pad in (False, True):
        L = ui.Layout(pad)
        for name, pic in sorted(screen_pictures(L).items()):
            save(pic, os.path.join(out, LANG + L.folder + name))
            count += 1
        for name, pic in sorted(common_pictures(L).items()):
            save(pic, os.path.join(out, COMMON + L.folder + name))
            count += 1
    sound.write_all(os.path.join(out, MUSIC))
    write_fonts(out)
    log("gen-sample-pack: wrote %d data files and pictures, 3 sounds and 2 fonts under %s" % (count, out))
