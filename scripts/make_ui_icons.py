#!/usr/bin/python3
"""Draws the HUD's icons into one atlas: assets/ui/icons.png and its
rectangles, assets/ui/icons.json ({"image": "icons.png", "size": [w, h],
"icons": {name: [x, y, w, h]}}, in pixels from the top-left corner).

Every icon is a recipe of filled shapes on a 100 x 100 canvas, drawn four
times larger and scaled down (smooth edges), with one dark outline around
the whole icon so it reads on any button colour. The output depends only on
this file and the game's font, so running it again changes nothing unless a
recipe changed.

    /usr/bin/python3 scripts/make_ui_icons.py
"""
import json
import math
import os

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_DIR = os.path.join(ROOT, "assets", "ui")
FONT = os.path.join(ROOT, "assets", "fonts", "Dosis-ExtraBold.otf")

CELL = 128          # pixels of one icon in the atlas
SS = 4              # supersampling of the drawing
COLUMNS = 4
OUTLINE = 7         # the outline's width, in canvas units (of 100)
INK = (28, 24, 40)  # the outline's colour

WHITE = (255, 255, 255)
GOLD = (255, 204, 48)
GOLD_DARK = (222, 150, 20)
SKIN = (246, 178, 130)
SKIN_DARK = (214, 132, 92)
RED = (232, 70, 70)
GREEN = (90, 214, 96)
CYAN = (120, 232, 240)
GREY = (226, 230, 240)
BROWN = (176, 110, 60)
BROWN_DARK = (130, 78, 40)
INK_SOFT = (60, 56, 76)


class Canvas:
    """A 100 x 100 drawing area at CELL * SS pixels; layers keep their order."""

    def __init__(self):
        self.px = CELL * SS
        self.k = self.px / 100.0
        self.layers = []  # (mask, colour)

    def _new(self):
        m = Image.new("L", (self.px, self.px), 0)
        return m, ImageDraw.Draw(m)

    def _s(self, pts):
        return [(x * self.k, y * self.k) for x, y in pts]

    def polygon(self, pts, colour):
        m, d = self._new()
        d.polygon(self._s(pts), fill=255)
        self.layers.append((m, colour))

    def ellipse(self, box, colour):
        m, d = self._new()
        d.ellipse(self._s([box[:2], box[2:]]), fill=255)
        self.layers.append((m, colour))

    def rounded(self, box, r, colour):
        m, d = self._new()
        d.rounded_rectangle(self._s([box[:2], box[2:]]), radius=r * self.k, fill=255)
        self.layers.append((m, colour))

    def line(self, pts, width, colour):
        m, d = self._new()
        d.line(self._s(pts), fill=255, width=int(width * self.k), joint="curve")
        for x, y in (pts[0], pts[-1]):
            r = width / 2
            d.ellipse(self._s([(x - r, y - r), (x + r, y + r)]), fill=255)
        self.layers.append((m, colour))

    def arc(self, box, start, end, width, colour):
        m, d = self._new()
        d.arc(self._s([box[:2], box[2:]]), start, end, fill=255, width=int(width * self.k))
        self.layers.append((m, colour))

    def text(self, centre, size, s, colour):
        m, d = self._new()
        font = ImageFont.truetype(FONT, int(size * self.k))
        d.text((centre[0] * self.k, centre[1] * self.k), s, font=font, fill=255, anchor="mm")
        self.layers.append((m, colour))

    def cut(self, fn):
        """Removes what `fn` draws on a mask from every layer so far (a hole)."""
        m, d = self._new()
        fn(d, self._s)
        keep = ImageChops.invert(m)
        self.layers = [(ImageChops.multiply(layer, keep), c) for layer, c in self.layers]

    def render(self):
        union = Image.new("L", (self.px, self.px), 0)
        for m, _ in self.layers:
            union = ImageChops.lighter(union, m)
        size = int(OUTLINE * self.k) | 1
        outline = union.filter(ImageFilter.MaxFilter(size))
        out = Image.new("RGBA", (self.px, self.px), INK + (0,))
        out.putalpha(outline)
        for m, colour in self.layers:
            solid = Image.new("RGBA", (self.px, self.px), colour + (255,))
            out = Image.composite(solid, out, m)
        # Keep the outline's alpha where the shapes leave the edge soft.
        alpha = ImageChops.lighter(outline, union)
        out.putalpha(alpha)
        return out.resize((CELL, CELL), Image.LANCZOS)


# ---- The recipes -----------------------------------------------------------------

def icon_money(c):
    c.ellipse((12, 16, 88, 92), GOLD_DARK)       # the coin's edge, seen below
    c.ellipse((12, 8, 88, 84), GOLD)
    c.ellipse((22, 18, 78, 74), GOLD_DARK)
    c.ellipse((25, 21, 75, 71), GOLD)
    c.text((50, 47), 46, "$", GOLD_DARK)


def icon_muscle(c):
    # A flexed arm: the upper arm from the shoulder to the elbow, the
    # forearm up from it, the fist on top and the biceps bulging.
    c.line([(12, 84), (76, 80)], 22, SKIN)
    c.line([(76, 80), (66, 34)], 20, SKIN)
    c.ellipse((50, 8, 84, 40), SKIN)             # the fist
    c.ellipse((24, 44, 66, 84), SKIN)            # the biceps
    c.arc((28, 48, 62, 82), 190, 290, 4, SKIN_DARK)
    c.line([(56, 22), (74, 18)], 3, SKIN_DARK)


def icon_x2(c):
    # A lightning bolt: double speed.
    c.polygon([(58, 6), (22, 56), (46, 56), (38, 94), (78, 40), (54, 40), (64, 6)], GOLD)
    c.polygon([(58, 6), (40, 32), (52, 32), (64, 6)], WHITE)


def icon_auto(c):
    # Circling arrows around a tap.
    c.arc((12, 12, 88, 88), 200, 340, 11, WHITE)
    c.polygon([(80, 22), (94, 44), (70, 44)], WHITE)
    c.arc((12, 12, 88, 88), 20, 160, 11, WHITE)
    c.polygon([(20, 78), (6, 56), (30, 56)], WHITE)
    c.ellipse((36, 36, 64, 64), CYAN)


def _dumbbell(c, x0, y0, x1, y1, colour):
    c.line([(x0, y0), (x1, y1)], 9, GREY)
    for t in (0.14, 0.86):
        x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
        c.ellipse((x - 12, y - 12, x + 12, y + 12), colour)


def icon_dual(c):
    _dumbbell(c, 10, 62, 56, 18, RED)
    _dumbbell(c, 44, 82, 90, 38, RED)


def icon_upgrade(c):
    c.polygon([(50, 6), (90, 50), (66, 50), (66, 92), (34, 92), (34, 50), (10, 50)], GREEN)
    c.polygon([(50, 14), (78, 44), (62, 44), (50, 30), (38, 44), (22, 44)], WHITE)


def icon_bag(c):
    c.arc((30, 6, 70, 46), 180, 360, 8, BROWN_DARK)
    c.line([(30, 26), (30, 34)], 8, BROWN_DARK)
    c.line([(70, 26), (70, 34)], 8, BROWN_DARK)
    c.rounded((10, 30, 90, 92), 16, BROWN)
    c.rounded((10, 30, 90, 46), 8, BROWN_DARK)
    c.rounded((42, 52, 58, 64), 3, GOLD)


def icon_free(c):
    # A gift: the box, its lid, a ribbon and a bow.
    c.ellipse((24, 6, 50, 32), GOLD)
    c.ellipse((50, 6, 76, 32), GOLD)
    c.rounded((14, 44, 86, 92), 6, RED)
    c.rounded((8, 28, 92, 48), 6, RED)
    c.polygon([(42, 28), (58, 28), (58, 92), (42, 92)], GOLD)


def icon_sell(c):
    # A price tag with a coin hole and a dollar sign.
    c.polygon([(8, 46), (46, 8), (90, 8), (92, 10), (92, 54), (54, 92)], GOLD)
    c.text((54, 54), 40, "$", GOLD_DARK)
    c.cut(lambda d, s: d.ellipse(s([(70, 18), (82, 30)]), fill=255))


def icon_settings(c):
    # A gear: eight square teeth around a wheel with a hole.
    teeth = []
    for i in range(8):
        a = math.radians(i * 45)
        for da, r in ((-17, 34), (-11, 46), (11, 46), (17, 34)):
            teeth.append((50 + r * math.cos(a + math.radians(da)), 50 + r * math.sin(a + math.radians(da))))
    c.polygon(teeth, GREY)
    c.ellipse((16, 16, 84, 84), GREY)
    c.cut(lambda d, s: d.ellipse(s([(36, 36), (64, 64)]), fill=255))


def icon_lift_speed(c):
    # A stopwatch: the crown, the face and a hand near the top.
    c.rounded((42, 2, 58, 14), 3, GREY)
    c.line([(50, 12), (50, 20)], 8, GREY)
    c.line([(78, 22), (86, 14)], 7, GREY)
    c.ellipse((10, 18, 90, 98), GREY)
    c.ellipse((19, 27, 81, 89), WHITE)
    c.polygon([(50, 58), (47, 34), (50, 30), (53, 34)], RED)
    c.ellipse((44, 52, 56, 64), INK_SOFT)
    for a in range(0, 360, 45):
        x, y = 50 + 27 * math.sin(math.radians(a)), 58 - 27 * math.cos(math.radians(a))
        c.ellipse((x - 2.5, y - 2.5, x + 2.5, y + 2.5), INK_SOFT)


def icon_earnings(c):
    # The flexed arm of the muscle icon with a green plus: more per lift.
    c.line([(16, 86), (68, 82)], 20, SKIN)
    c.line([(68, 82), (60, 42)], 18, SKIN)
    c.ellipse((45, 18, 75, 48), SKIN)
    c.ellipse((24, 48, 62, 86), SKIN)
    c.arc((28, 52, 58, 82), 190, 290, 4, SKIN_DARK)
    c.rounded((72, 4, 86, 40), 4, GREEN)
    c.rounded((61, 15, 97, 29), 4, GREEN)


def icon_offline(c):
    # A crescent moon and two small letters Z: earnings while away.
    c.ellipse((8, 20, 80, 92), GOLD)
    c.cut(lambda d, s: d.ellipse(s([(30, 6), (100, 76)]), fill=255))
    c.text((72, 30), 34, "Z", WHITE)
    c.text((88, 10), 22, "z", WHITE)


def icon_lock(c):
    # A padlock: the shackle over the body, with a keyhole.
    c.arc((24, 4, 76, 60), 180, 360, 12, GREY)
    c.line([(30, 32), (30, 46)], 12, GREY)
    c.line([(70, 32), (70, 46)], 12, GREY)
    c.rounded((12, 42, 88, 96), 12, GOLD)
    c.cut(lambda d, s: (d.ellipse(s([(42, 54), (58, 70)]), fill=255),
                        d.polygon(s([(46, 64), (54, 64), (57, 86), (43, 86)]), fill=255)))


def icon_video(c):
    # A screen with a play triangle: watch a video.
    c.rounded((6, 18, 94, 82), 14, WHITE)
    c.rounded((12, 24, 88, 76), 10, RED)
    c.polygon([(40, 34), (40, 66), (68, 50)], WHITE)


def icon_hand(c):
    # A hand with the index finger pointing down, as a finger tapping: the
    # cuff at the top, the back of the hand, the thumb at its side and the
    # folded fingers' knuckles.
    c.rounded((26, 0, 74, 12), 5, CYAN)
    c.rounded((24, 10, 76, 62), 20, SKIN)
    c.rounded((12, 22, 32, 52), 10, SKIN)                 # the thumb
    c.rounded((42, 44, 60, 98), 9, SKIN)                  # the index finger
    c.arc((54, 40, 74, 62), 20, 160, 3, SKIN_DARK)        # the knuckles
    c.arc((62, 30, 80, 52), 20, 160, 3, SKIN_DARK)
    c.line([(46, 88), (56, 88)], 3, SKIN_DARK)            # the nail


ICONS = [
    ("icon_money", icon_money),
    ("icon_muscle", icon_muscle),
    ("icon_x2", icon_x2),
    ("icon_auto", icon_auto),
    ("icon_dual", icon_dual),
    ("icon_upgrade", icon_upgrade),
    ("icon_bag", icon_bag),
    ("icon_free", icon_free),
    ("icon_sell", icon_sell),
    ("icon_settings", icon_settings),
    ("icon_lift_speed", icon_lift_speed),
    ("icon_earnings", icon_earnings),
    ("icon_offline", icon_offline),
    ("icon_lock", icon_lock),
    ("icon_video", icon_video),
    ("icon_hand", icon_hand),
]


def main():
    rows = (len(ICONS) + COLUMNS - 1) // COLUMNS
    atlas = Image.new("RGBA", (CELL * COLUMNS, CELL * rows), (0, 0, 0, 0))
    rects = {}
    for i, (name, recipe) in enumerate(ICONS):
        c = Canvas()
        recipe(c)
        x, y = (i % COLUMNS) * CELL, (i // COLUMNS) * CELL
        atlas.paste(c.render(), (x, y))
        rects[name] = [x, y, CELL, CELL]
    os.makedirs(OUT_DIR, exist_ok=True)
    # Saved as 256 colours with their alpha: a fifth of the bytes of full
    # RGBA, which the phone downloads before its first frame, and the same
    # icons to the eye (each channel of the drawn atlas moves by under one
    # level on average; the icons are flat colours and one outline).
    palette = atlas.quantize(256, method=Image.Quantize.FASTOCTREE)
    palette.save(os.path.join(OUT_DIR, "icons.png"), optimize=True)
    with open(os.path.join(OUT_DIR, "icons.json"), "w") as f:
        json.dump({"image": "icons.png", "size": [atlas.width, atlas.height], "icons": rects}, f, indent=1, sort_keys=True)
        f.write("\n")
    print("wrote %d icons to %s" % (len(ICONS), os.path.relpath(OUT_DIR, ROOT)))


if __name__ == "__main__":
    main()
