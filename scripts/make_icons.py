#!/usr/bin/env python3
"""Lays out the web app's icons from one frame the game drew (scripts/make-icons).

    make_icons.py FRAME.png OUT_DIR

FRAME is a 1080 x 1920 frame of a new lifter standing in the gym. The
lifter's head, shirt and dumbbell are cropped out of it (CROP, in frame
pixels: between the side buttons and below the height gauge's line) and
set over the game's name:

  icon-512.png, icon-192.png   rounded corners, transparent outside ("any");
                               the 192 is also the page's loading picture and
                               its tab icon, which a first visit downloads
                               before the game's first frame, so it is kept
                               in a palette (small_png)
  icon-maskable-512.png        full bleed, everything that matters inside
                               the central 80 % circle a launcher may keep
                               (the name too: a round mask cuts nothing)
  apple-touch-icon.png         180 px, full bleed (the phone rounds it)
  startup-1170x2532.png        what an iPhone shows while the installed app
                               starts: the loading screen's look (the icon
                               over the game's name on the theme colour)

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


def title_band(size, height_share, text_share=0.8):
    """A band with the game's name, as tall as height_share of size, the
    name at most text_share of its width."""
    band = Image.new("RGBA", (size, round(size * height_share)), BACKGROUND + (235,))
    draw = ImageDraw.Draw(band)
    font_size = round(band.height * 0.62)
    font = ImageFont.truetype(FONT, font_size)
    while draw.textlength(TITLE, font=font) > size * text_share:
        font_size -= 1
        font = ImageFont.truetype(FONT, font_size)
    draw.text((size / 2, band.height / 2), TITLE, font=font, fill=GOLD, anchor="mm")
    return band


SAFE_RADIUS = 0.4                     # a maskable icon's safe circle, of its size


def compose(lifter, size, content_share, safe_circle=False):
    """The lifter filling the central content_share of the square (over the
    theme colour), the name band at the bottom of that part; with
    safe_circle, the band is raised and the name narrowed until the name's
    box lies inside the central circle of radius SAFE_RADIUS."""
    icon = Image.new("RGBA", (size, size), BACKGROUND + (255,))
    inner = round(size * content_share) if content_share < 0.9 else size
    icon.paste(lifter.resize((inner, inner), Image.LANCZOS), ((size - inner) // 2, (size - inner) // 2))
    # A soft shade towards the bottom, so the name reads over any wall colour.
    shade = Image.linear_gradient("L").resize((size, size)).point(lambda v: int(v * 0.55))
    icon = Image.composite(Image.new("RGBA", (size, size), BACKGROUND + (255,)), icon, shade)
    margin = (1 - content_share) / 2
    band_share = 0.2 * content_share
    bottom = 1 - margin                   # of the size
    text_share = 0.8
    if safe_circle:
        # The name's box: 62 % of the band's height, centred in it. Its lower
        # corners lie on the circle when half its width is the circle's
        # half-chord there.
        bottom = 0.5 + SAFE_RADIUS * 0.78
        text_bottom = bottom - band_share * 0.19
        half_chord = (SAFE_RADIUS ** 2 - (text_bottom - 0.5) ** 2) ** 0.5
        text_share = 2 * half_chord * 0.96 / content_share
    band = title_band(round(size * content_share), band_share, text_share)
    icon.alpha_composite(band, (round(size * margin), round(size * bottom - band.height)))
    return icon


def startup_image(icon, width, height):
    """The loading screen's look at a phone's size: the icon a fifth of the
    width, the name in the accent colour under it, on the theme colour."""
    out = Image.new("RGB", (width, height), BACKGROUND)
    side = round(width * 0.25)
    small = icon.resize((side, side), Image.LANCZOS)
    top = round(height * 0.5 - side * 0.75)
    out.paste(small, ((width - side) // 2, top), small)
    draw = ImageDraw.Draw(out)
    font = ImageFont.truetype(FONT, round(side * 0.26))
    draw.text((width / 2, top + side * 1.25), TITLE, font=font, fill=GOLD, anchor="mm")
    return out


def small_png(icon):
    """The icon in 256 palette entries: the opaque pixels in 240 colours,
    error-diffused so gradients stay smooth instead of banding, and the
    anti-aliased edge of its rounded corners in the other 15 with their
    alpha, so the edge stays soft on any home screen; fully transparent
    pixels take the last entry. About a third of a full-colour PNG's size."""
    rgba = icon.convert("RGBA")
    alpha = rgba.getchannel("A")
    opaque = Image.new("RGB", rgba.size, BACKGROUND)
    opaque.paste(rgba, (0, 0), rgba)
    body = opaque.quantize(240, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.FLOYDSTEINBERG)
    edge_pixels = [p for p in rgba.getdata() if 0 < p[3] < 255]
    edge = Image.new("RGBA", (max(1, len(edge_pixels)), 1))
    edge.putdata(edge_pixels or [(0, 0, 0, 0)])
    edge_palette = edge.quantize(15, method=Image.Quantize.FASTOCTREE)
    edge_colours = edge_palette.getpalette(rawmode="RGBA")[: 15 * 4]
    edge_colours += [0, 0, 0, 0] * (15 - len(edge_colours) // 4)
    palette = body.getpalette()[: 240 * 3]
    palette += [0] * (240 * 3 - len(palette))
    transparency = [255] * 240
    for i in range(15):
        palette += edge_colours[i * 4 : i * 4 + 3]
        transparency.append(edge_colours[i * 4 + 3])
    palette += [0, 0, 0]
    transparency.append(0)
    out = body.copy()
    out.putpalette(palette)
    pixels, a = out.load(), alpha.load()
    edge_index = edge_palette.load()
    n = 0
    for y in range(rgba.size[1]):
        for x in range(rgba.size[0]):
            if a[x, y] == 0:
                pixels[x, y] = 255
            elif a[x, y] < 255:
                pixels[x, y] = 240 + edge_index[n, 0]
                n += 1
    out.info["transparency"] = bytes(transparency)
    return out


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
    small_png(icon.resize((192, 192), Image.LANCZOS)).save(out / "icon-192.png", optimize=True)
    # A maskable icon keeps what matters inside the central 80 % circle.
    maskable = compose(lifter, 512, 0.8, safe_circle=True)
    maskable.convert("RGB").save(out / "icon-maskable-512.png", optimize=True)
    maskable.resize((180, 180), Image.LANCZOS).convert("RGB").save(out / "apple-touch-icon.png", optimize=True)
    startup_image(icon, 1170, 2532).save(out / "startup-1170x2532.png", optimize=True)
    for name in ("icon-512.png", "icon-192.png", "icon-maskable-512.png", "apple-touch-icon.png", "startup-1170x2532.png"):
        print(out / name)


if __name__ == "__main__":
    main()
