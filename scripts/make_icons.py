#!/usr/bin/env python3
"""Lays out the web app's icons from one frame the game drew (scripts/make-icons).

    make_icons.py FRAME.png OUT_DIR

FRAME is a 1080 x 1920 frame of a new lifter standing in the gym. The
lifter's head, shirt and dumbbell are cropped out of it (CROP, in frame
pixels: between the side buttons and below the height gauge's line) and
set over the game's name:

  icon-512.png, icon-192.png   rounded corners, transparent outside ("any")
  icon-maskable-512.png        full bleed, everything that matters inside
                               the central 80 % circle a launcher may keep
  apple-touch-icon.png         180 px, full bleed (the phone rounds it)

The output is deterministic for a given frame.
"""
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFilter, ImageFont

CROP = (350, 662, 770, 1082)          # the lifter, in frame pixels
BACKGROUND = (27, 31, 42)             # the page's theme colour, #1b1f2a
GOLD = (245, 184, 61)                 # the page's accent, #f5b83d
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
TITLE = "IRON IDLE"


def title_band(size, height_share):
    """A band with the game's name, as tall as height_share of size."""
    band = Image.new("RGBA", (size, round(size * height_share)), BACKGROUND + (235,))
    draw = ImageDraw.Draw(band)
    font_size = round(band.height * 0.62)
    font = ImageFont.truetype(FONT, font_size)
    while draw.textlength(TITLE, font=font) > size * 0.8:
        font_size -= 1
        font = ImageFont.truetype(FONT, font_size)
    draw.text((size / 2, band.height / 2), TITLE, font=font, fill=GOLD, anchor="mm")
    return band


def compose(lifter, size, content_share):
    """The lifter filling the central content_share of the square (over the
    theme colour), the name band at the bottom of that part."""
    icon = Image.new("RGBA", (size, size), BACKGROUND + (255,))
    inner = round(size * content_share) if content_share < 0.9 else size
    icon.paste(lifter.resize((inner, inner), Image.LANCZOS), ((size - inner) // 2, (size - inner) // 2))
    # A soft shade towards the bottom, so the name reads over any wall colour.
    shade = Image.linear_gradient("L").resize((size, size)).point(lambda v: int(v * 0.55))
    icon = Image.composite(Image.new("RGBA", (size, size), BACKGROUND + (255,)), icon, shade)
    margin = (1 - content_share) / 2
    band = title_band(round(size * content_share), 0.2 * content_share)
    icon.alpha_composite(band, (round(size * margin), round(size * (1 - margin) - band.height)))
    return icon


def rounded(icon, radius_share):
    mask = Image.new("L", icon.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, icon.width - 1, icon.height - 1),
                                           radius=round(icon.width * radius_share), fill=255)
    out = Image.new("RGBA", icon.size, (0, 0, 0, 0))
    out.paste(icon, (0, 0), mask.filter(ImageFilter.GaussianBlur(0.6)))
    return out


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_icons.py FRAME.png OUT_DIR")
    frame_path, out = Path(sys.argv[1]), Path(sys.argv[2])
    frame = Image.open(frame_path).convert("RGBA")
    if frame.size != (1080, 1920):
        sys.exit(f"make_icons.py: {frame_path} is {frame.size[0]} x {frame.size[1]}, not the 1080 x 1920 frame it crops")
    lifter = frame.crop(CROP)
    out.mkdir(parents=True, exist_ok=True)
    icon = rounded(compose(lifter, 512, 0.92), 0.2)
    icon.save(out / "icon-512.png", optimize=True)
    icon.resize((192, 192), Image.LANCZOS).save(out / "icon-192.png", optimize=True)
    # A maskable icon keeps what matters inside the central 80 % circle.
    maskable = compose(lifter, 512, 0.8)
    maskable.convert("RGB").save(out / "icon-maskable-512.png", optimize=True)
    maskable.resize((180, 180), Image.LANCZOS).convert("RGB").save(out / "apple-touch-icon.png", optimize=True)
    for name in ("icon-512.png", "icon-192.png", "icon-maskable-512.png", "apple-touch-icon.png"):
        print(out / name)


if __name__ == "__main__":
    main()
