"""The invented stories of the sample catalogue, and the two data files made from them.

Every story here is made up for the sample pack; none is a real product.
"""

import json
import os
from xml.sax.saxutils import escape

# code: the story's analytics code, also the start of its picture names.
# scene: the illustration drawn for it (see art.py); sky, mid, ground, accent: its colours.
STORIES = [
    dict(
        code="moonvows", appid=1001, name="Moonlit Vows", kind="WS", feature=1, badge="new",
        rating="4.6,12873", rating_ios="4.7,5321", scene="castle",
        sky="#2b2d6e", mid="#454a9c", ground="#1c1d4a", accent="#ffe9a8",
        tagline="A promise made under a silver moon",
        description=(
            "On the night of the harvest moon, Elena swears to wait for a prince who never comes back. "
            "Ten years later a stranger knocks at the castle gate wearing his ring. "
            "Will you trust him, or unmask him?"
        ),
    ),
    dict(
        code="lanterns", appid=1002, name="Lantern Tides", kind="JP", feature=None, badge="",
        rating="4.4,8120", rating_ios="4.5,2210", scene="lanterns",
        sky="#1f3b63", mid="#2f5a8a", ground="#14294a", accent="#ffb347",
        tagline="Every lantern carries a wish",
        description=(
            "Each summer the village sends a thousand lanterns out to sea, each one carrying a wish. "
            "This year one of them drifts back to Hana with a stranger's answer written inside. "
            "Follow the tide and find out who wrote it."
        ),
    ),
    dict(
        code="crimoath", appid=1003, name="Crimson Oath", kind="WS", feature=None, badge="updata",
        rating="4.5,23417", rating_ios="4.6,9012", scene="swords",
        sky="#5a1a2b", mid="#8a2a3f", ground="#3a0f1c", accent="#ffcf66",
        tagline="Loyalty has a price",
        description=(
            "You are the youngest knight of a kingdom on the edge of war. "
            "The queen asks you to guard her secret, and the king asks you to reveal it. "
            "Every choice you make decides who wears the crown."
        ),
    ),
    dict(
        code="sakurlet", appid=1004, name="Sakura Letters", kind="JP", feature=2, badge="new",
        rating="4.8,31045", rating_ios="4.8,14230", scene="sakura",
        sky="#ffd6e0", mid="#f4a6bd", ground="#c46a8a", accent="#ffffff",
        tagline="Love notes hidden in a blossom tree",
        description=(
            "A letter falls from the old cherry tree behind your new school, addressed to you. "
            "Another one arrives every morning, each one more puzzling than the last. "
            "Solve the riddles before the blossoms fall."
        ),
    ),
    dict(
        code="lastheir", appid=1005, name="The Last Heir", kind="WS", feature=None, badge="",
        rating="4.3,6540", rating_ios="4.4,1988", scene="crown",
        sky="#23424a", mid="#3b6570", ground="#152a30", accent="#f6c453",
        tagline="The throne is yours, if you survive",
        description=(
            "The old duke is dead and you are the only one left with a claim to his lands. "
            "Cousins, councillors and a charming spy all want something from you. "
            "Choose your allies well."
        ),
    ),
    dict(
        code="jadepala", appid=1006, name="Jade Palace", kind="JP", feature=4, badge="updata",
        rating="4.7,18760", rating_ios="4.7,7344", scene="pagoda",
        sky="#d9f2e6", mid="#7cc4a4", ground="#2f7a5e", accent="#e8584f",
        tagline="Rise from servant to empress",
        description=(
            "You enter the Jade Palace as a humble tea maid with a secret of your own. "
            "Rival consorts scheme, ministers whisper and the emperor watches. "
            "Win hearts, keep your secret and rise to the throne."
        ),
    ),
    dict(
        code="wolfacad", appid=1007, name="Wolf Academy", kind="WS", feature=3, badge="",
        rating="4.5,27301", rating_ios="4.6,11820", scene="wolf",
        sky="#1d2440", mid="#35406b", ground="#10152a", accent="#9fd3ff",
        tagline="Some students howl at the moon",
        description=(
            "Your scholarship to a famous boarding school comes with strange rules: "
            "never go out at full moon and never enter the north wood. "
            "On your first night you break both."
        ),
    ),
    dict(
        code="inkbloom", appid=1008, name="Ink & Blossom", kind="JP", feature=None, badge="",
        rating="4.2,3985", rating_ios="4.3,1240", scene="ink",
        sky="#f5efe1", mid="#d9cbb0", ground="#3a3a3a", accent="#d9465b",
        tagline="Paint your own fate",
        description=(
            "Mei's paintings come to life when the ink is still wet. "
            "A jealous master wants her brush, and a masked thief wants her heart. "
            "Paint your way out of trouble, one stroke at a time."
        ),
    ),
    dict(
        code="starfinn", appid=1009, name="Starfall Inn", kind="WS", feature=5, badge="new",
        rating="4.6,9876", rating_ios="4.6,4410", scene="inn",
        sky="#2a1f4f", mid="#4b3a84", ground="#1a1433", accent="#ffd166",
        tagline="Where falling stars check in",
        description=(
            "You inherit a crooked little inn at the end of the world, where the guests arrive on falling stars. "
            "Keep them happy, keep their secrets and keep the lights on."
        ),
    ),
    dict(
        code="foxshrin", appid=1010, name="Fox Shrine", kind="JP", feature=None, badge="updata",
        rating="4.4,15022", rating_ios="4.5,6120", scene="torii",
        sky="#ffe2c2", mid="#f2a65a", ground="#8c3b2a", accent="#e2412f",
        tagline="A spirit bargain at the mountain shrine",
        description=(
            "Lost on a mountain path, you shelter in a forgotten shrine guarded by a fox spirit. "
            "It offers you one wish in exchange for one year of your life. "
            "Bargain wisely."
        ),
    ),
    dict(
        code="midnight", appid=1011, name="Midnight Diner", kind="WS", feature=None, badge="",
        rating="4.1,2764", rating_ios="4.2,903", scene="diner",
        sky="#13263a", mid="#24425f", ground="#0b1826", accent="#ff6f91",
        tagline="Open all night, for the right people",
        description=(
            "The diner on Fifth Street opens only after midnight, and every customer has a story to hide. "
            "As the new waitress you hear them all. "
            "One of them is about you."
        ),
    ),
    dict(
        code="dragonbr", appid=1012, name="Dragon's Bride", kind="JP", feature=None, badge="",
        rating="4.7,20455", rating_ios="4.8,8877", scene="dragon",
        sky="#fff0d1", mid="#f7c873", ground="#b5562d", accent="#2f6f73",
        tagline="Promised to the river dragon",
        description=(
            "To end the drought, your village promises you to the dragon of the river. "
            "But the dragon is nothing like the legends say, and he has a bargain of his own. "
            "Will you tame the storm or join it?"
        ),
    ),
]

APP_CONFIG = [
    ("AppId", "1000"),
    ("AppName", "Morvel"),
    ("EmailAddress", "support@morvelstories.com"),
    ("BundleId", "com.morvel.storyhub"),
    ("Version", "1.0.0"),
    ("flurryID", "MORVEL-SAMPLE-0000"),
    ("isDebug", "1"),
    ("FacebookPage", "https://www.facebook.com/morvelstories"),
    ("PrivacyPolicy", "https://www.morvelstories.com/privacy"),
    ("StoreHost", "play.google.com"),
]


def pictures(story):
    code = story["code"]
    return dict(
        cover=code + "_cover.png",
        feature=code + "_feature.png",
        intro=code + "_intro.png",
        icon=code + "_icon.png",
    )


def record(story, order):
    pics = pictures(story)
    slug = story["name"].lower().replace("'", "").replace("&", "and").replace(" ", "")
    # Member order as the catalogue lists its fields.
    return {
        "appid": story["appid"],
        "bundleid_android": "com.morvel." + slug,
        "bundleid_ios": "com.morvel.ios." + slug,
        "description": story["description"],
        "feature_pic": pics["feature"],
        "cover_pic": pics["cover"],
        "intro_pic": pics["intro"],
        "icon": pics["icon"],
        "Content Typle": story["kind"],
        "order_normal": order,
        "order_feature": story["feature"],
        "type": story["badge"],
        "name": story["name"],
        "ratings_ios": story["rating_ios"],
        "ratings_android": story["rating"],
        "share": "I'm reading %s on Morvel: %s. Come and read it with me!" % (story["name"], story["tagline"].lower()),
    }


def write_source_json(path):
    records = [record(s, i + 1) for i, s in enumerate(STORIES)]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(json.dumps(records, indent=2, ensure_ascii=False))
        f.write("\n")


def write_app_configs(path):
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
        '<plist version="1.0">',
        "<dict>",
        "\t<key>Android</key>",
        "\t<dict>",
    ]
    for key, value in APP_CONFIG:
        lines.append("\t\t<key>%s</key>" % escape(key))
        lines.append("\t\t<string>%s</string>" % escape(value))
    lines += ["\t</dict>", "</dict>", "</plist>", ""]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines))
