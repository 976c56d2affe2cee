#!/usr/bin/python3
"""Draws VORQ's artwork and builds its seven-segment font.

Run it from anywhere with Debian's Python (it needs python3-pil and python3-fontforge):

    /usr/bin/python3 resources/generate_resources.py

It rewrites everything under resources/images and resources/fonts. The output is
reproducible: the same script gives the same bytes, so a clean re-run shows no change.

The editor background is shown at half size under controls that the editor and its
panels place with fractions of their own bounds. The Layout class below repeats that
placement with JUCE's rounding, and the background is drawn from it, so the printed
labels, frames, fader tracks and switch slots sit where the widgets end up.
"""

import math
import os
import random
import struct

# FontForge stamps the fonts with this time instead of the clock, so the files are reproducible.
os.environ["SOURCE_DATE_EPOCH"] = "1767225600"

from PIL import Image, ImageChops, ImageDraw, ImageFilter  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
IMAGES = os.path.join(HERE, "images")
FONTS = os.path.join(HERE, "fonts")

# ---------------------------------------------------------------------------------------
# Colours
# ---------------------------------------------------------------------------------------

SLATE = (66, 83, 97)
MENU_GREEN = (0, 255, 0)
READOUT_RED = (0xE4, 0x03, 0x04)
LINK_GREEN = (0x82, 0xE4, 0x00)
SYNC_YELLOW = (0xFF, 0xD2, 0x1E)
MUTE_RED = (0xF0, 0x1A, 0x10)
LABEL_INK = (214, 214, 206)
TITLE_INK = (236, 236, 228)
DIM_INK = (140, 146, 150)
SCREEN = (4, 16, 12)
TRACE = (80, 255, 150)
READOUT_GLASS = (16, 4, 4)

# ---------------------------------------------------------------------------------------
# Layout: the editor's placement of its children, with JUCE's float and rounding rules
# ---------------------------------------------------------------------------------------


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def juce_round(value):
    """roundToInt: to nearest, halves to even (the FPU's default mode)."""
    return int(round(value))


class Rect:
    def __init__(self, x, y, w, h):
        self.x, self.y, self.w, self.h = x, y, w, h

    def relative(self, fx, fy, fw, fh):
        """Component::setBoundsRelative inside this rectangle, returned in the same space."""
        w, h = f32(self.w), f32(self.h)
        return Rect(self.x + juce_round(f32(f32(fx) * w)), self.y + juce_round(f32(f32(fy) * h)),
                    juce_round(f32(f32(fw) * w)), juce_round(f32(f32(fh) * h)))

    def offset(self, dx, dy, w, h):
        return Rect(self.x + dx, self.y + dy, w, h)

    @property
    def cx(self):
        return self.x + self.w / 2

    @property
    def cy(self):
        return self.y + self.h / 2

    @property
    def right(self):
        return self.x + self.w

    @property
    def bottom(self):
        return self.y + self.h


def fitted(area, picture_w, picture_h, left_aligned=False):
    """Where a picture lands when scaled to fit `area` with its proportions kept."""
    scale = min(area.w / picture_w, area.h / picture_h)
    w, h = picture_w * scale, picture_h * scale
    x = area.x if left_aligned else area.x + (area.w - w) / 2
    return Rect(x, area.y + (area.h - h) / 2, w, h)


MENU_BAR_HEIGHT = 49
BACKGROUND_SIZE = (2326, 934)
KNOB_PICTURE = (175, 176)
TOGGLE_PICTURE = (67, 47)
MODE_PICTURE = (82, 142)
FADER_CAP_PICTURE = (111, 103)
LEVER_PICTURE = (34, 37)


class Layout:
    """Controls of the editor in window coordinates (the background starts at y = 49)."""

    def __init__(self):
        container = Rect(0, 0, BACKGROUND_SIZE[0] // 2, BACKGROUND_SIZE[1] // 2 + MENU_BAR_HEIGHT)
        self.container = container

        self.big_knobs = {
            "INPUT": container.relative(0.01, 0.415, 0.078, 0.26),
            "OUTPUT": container.relative(0.912, 0.5625, 0.078, 0.26),
            "FILTER": container.relative(0.912, 0.274, 0.078, 0.26),
        }
        self.chorus = container.relative(0.0975, 0.2, 0.25, 0.705)
        self.delays = [container.relative(0.35, 0.2, 0.555, 0.265),
                       container.relative(0.35, 0.64, 0.555, 0.265)]
        self.link_toggles = [container.relative(0.4325 + i * 0.0595, 0.519, 0.028, 0.05)
                             for i in range(4)]
        self.mode_buttons = [
            ("LINK", container.relative(0.362, 0.395, 0.038, 0.22)),
            ("STEREO", container.relative(0.7265, 0.409, 0.038, 0.22)),
            ("PING-PONG", container.relative(0.792, 0.409, 0.038, 0.22)),
            ("TRI-PAN", container.relative(0.8565, 0.409, 0.038, 0.22)),
        ]

        chorus = self.chorus
        self.chorus_display = chorus.relative(0.035, 0.02, 0.93, 0.26)
        self.chorus_frames = self.chorus_display.relative(0.04, 0.1, 0.92, 0.8)
        self.faders = [(name, chorus.relative(f32(f32(-0.04) + f32(i * f32(0.26))), 0.3, 0.32, 0.55))
                       for i, name in enumerate(["RATE", "DEPTH", "TONE", "MIX"])]
        self.chorus_toggles = [("SYNC", chorus.relative(0.052, 0.86, 0.135, 0.065)),
                               ("MUTE", chorus.relative(0.2, 0.86, 0.135, 0.065))]
        self.switches = [(("SER", "PAR"), chorus.relative(0.76, 0.828, 0.135, 0.065)),
                         (("PRE", "POST"), chorus.relative(0.76, 0.89698, 0.135, 0.065))]

        self.delay_knobs = []
        self.delay_toggles = []
        self.readouts = []
        for panel in self.delays:
            self.delay_knobs.append([
                (name, panel.relative(f32(f32(0.1185) + f32(i * f32(0.1075))), 0.1, 0.104, 0.8))
                for i, name in enumerate(["TIME", "REPEAT", "PAN", "MIX"])])
            self.delay_toggles.append([("SYNC", panel.relative(0.5325, 0.2, 0.1, 0.2)),
                                       ("MUTE", panel.relative(0.5325, 0.55, 0.1, 0.2))])
            self.readouts.append(panel.relative(0.6225, 0.18, 0.355, 0.64))

    # Geometry inside the widgets, fixed in pixels by their look-and-feels.

    @staticmethod
    def big_knob_centre(widget):
        return widget.x + 11 + 35, widget.y + 34 + 35

    @staticmethod
    def small_knob_centre(widget):
        return widget.x + 1 + 35, widget.y + 25 + 35

    @staticmethod
    def big_value_box(widget):
        return widget.offset(11, 3, 70, 20)

    @staticmethod
    def small_value_box(widget):
        return widget.offset(2, 2, 70, 20)

    @staticmethod
    def fader_value_box(widget):
        return widget.offset(10, 3, 70, 20)

    @staticmethod
    def fader_travel(widget):
        """x of the cap's centre and the y of its centre at maximum and at minimum."""
        return widget.x + 10 + 35, widget.y + 70, widget.y + 70 + 98

    @staticmethod
    def switch_travel(widget):
        """Lever centre at off and at on: JUCE's default slider layout without a text box."""
        indent = min(12, int(widget.h * 0.5))
        y = widget.y + widget.h * 0.5
        return (widget.x + indent, y), (widget.right - indent, y)


# ---------------------------------------------------------------------------------------
# Panel lettering: a stroke alphabet on a grid 4 wide and 6 high (y grows downwards)
# ---------------------------------------------------------------------------------------

ROUND_O = [(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)]

LETTERS = {
    "A": (4, [[(0, 6), (0, 1.6), (1.2, 0), (2.8, 0), (4, 1.6), (4, 6)], [(0, 3.6), (4, 3.6)]]),
    "B": (4, [[(0, 3), (3, 3), (3.8, 2.2), (3.8, 0.8), (3, 0), (0, 0), (0, 6), (3.1, 6), (4, 5.1),
               (4, 3.9), (3.1, 3)]]),
    "C": (4, [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5)]]),
    "D": (4, [[(0, 0), (0, 6), (2.6, 6), (4, 4.6), (4, 1.4), (2.6, 0), (0, 0)]]),
    "E": (3.6, [[(3.6, 0), (0, 0), (0, 6), (3.6, 6)], [(0, 3), (3, 3)]]),
    "F": (3.6, [[(3.6, 0), (0, 0), (0, 6)], [(0, 3), (3, 3)]]),
    "G": (4, [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5), (4, 3.3), (2.3, 3.3)]]),
    "H": (4, [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]]),
    "I": (0, [[(0, 0), (0, 6)]]),
    "J": (3.6, [[(3.6, 0), (3.6, 5), (2.6, 6), (1, 6), (0, 5)]]),
    "K": (4, [[(0, 0), (0, 6)], [(4, 0), (0, 3.8)], [(1.4, 2.6), (4, 6)]]),
    "L": (3.6, [[(0, 0), (0, 6), (3.6, 6)]]),
    "M": (4.8, [[(0, 6), (0, 0), (2.4, 4), (4.8, 0), (4.8, 6)]]),
    "N": (4, [[(0, 6), (0, 0), (4, 6), (4, 0)]]),
    "O": (4, [ROUND_O]),
    "P": (4, [[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2.3), (3, 3.3), (0, 3.3)]]),
    "Q": (4, [ROUND_O, [(2.4, 4.4), (4.2, 6.2)]]),
    "R": (4, [[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2.3), (3, 3.3), (0, 3.3)], [(2.2, 3.3), (4, 6)]]),
    "S": (4, [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 2), (1, 3), (3, 3), (4, 4), (4, 5), (3, 6), (1, 6),
               (0, 5)]]),
    "T": (4, [[(0, 0), (4, 0)], [(2, 0), (2, 6)]]),
    "U": (4, [[(0, 0), (0, 5), (1, 6), (3, 6), (4, 5), (4, 0)]]),
    "V": (4.4, [[(0, 0), (2.2, 6), (4.4, 0)]]),
    "W": (5.6, [[(0, 0), (1.3, 6), (2.8, 1.6), (4.3, 6), (5.6, 0)]]),
    "X": (4, [[(0, 0), (4, 6)], [(4, 0), (0, 6)]]),
    "Y": (4.4, [[(0, 0), (2.2, 3.2), (4.4, 0)], [(2.2, 3.2), (2.2, 6)]]),
    "Z": (4, [[(0, 0), (4, 0), (0, 6), (4, 6)]]),
    "0": (4, [ROUND_O]),
    "1": (2, [[(0, 1.2), (1.4, 0), (1.4, 6)]]),
    "2": (4, [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2.2), (0, 6), (4, 6)]]),
    "3": (4, [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (3, 3), (1.6, 3)],
              [(3, 3), (4, 4), (4, 5), (3, 6), (1, 6), (0, 5)]]),
    "4": (4, [[(3, 6), (3, 0), (0, 4.2), (4, 4.2)]]),
    "5": (4, [[(4, 0), (0.3, 0), (0, 2.8), (3, 2.8), (4, 3.8), (4, 5), (3, 6), (1, 6), (0, 5)]]),
    "6": (4, [[(3.6, 0), (1.6, 0), (0, 2), (0, 5), (1, 6), (3, 6), (4, 5), (4, 3.9), (3, 2.9), (0.4, 2.9)]]),
    "7": (4, [[(0, 0), (4, 0), (1.4, 6)]]),
    "8": (4, [[(1, 3), (0, 2), (0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (3, 3), (1, 3), (0, 4), (0, 5),
               (1, 6), (3, 6), (4, 5), (4, 4), (3, 3)]]),
    "9": (4, [[(0.4, 6), (2.4, 6), (4, 4), (4, 1), (3, 0), (1, 0), (0, 1), (0, 2.1), (1, 3.1), (3.6, 3.1)]]),
    "-": (2.6, [[(0, 3.2), (2.6, 3.2)]]),
    "/": (3, [[(0, 6), (3, 0)]]),
    ".": (0, [[(0, 6), (0, 6)]]),
    "&": (4.4, [[(4.4, 6), (0.6, 2.1), (0.6, 0.9), (1.5, 0), (2.5, 0), (3.2, 0.8), (3.2, 1.7), (0, 4),
                 (0, 5.1), (0.9, 6), (2.4, 6), (4.4, 3.4)]]),
    " ": (1.8, []),
}


def text_width(text, height, tracking=1.7):
    unit = height / 6
    widths = [LETTERS[c][0] for c in text]
    return unit * (sum(widths) + tracking * (len(text) - 1))


def draw_text(draw, scale, text, x, y, height, colour, weight=0.85, tracking=1.7, align="centre"):
    """Letters with their cap height `height`; (x, y) is the top centre, top left or top right."""
    unit = height / 6
    total = text_width(text, height, tracking)
    if align == "centre":
        x -= total / 2
    elif align == "right":
        x -= total
    stroke = max(1, round(unit * weight * scale))
    for character in text:
        advance, strokes = LETTERS[character]
        for stroke_points in strokes:
            points = [((x + px * unit) * scale, (y + py * unit) * scale) for px, py in stroke_points]
            if len(points) > 1 and points[0] != points[-1]:
                draw.line(points, fill=colour, width=stroke, joint="curve")
            radius = stroke / 2
            for px, py in (points[0], points[-1]):
                draw.ellipse((px - radius, py - radius, px + radius, py + radius), fill=colour)
            if len(points) > 1 and points[0] == points[-1]:
                draw.line(points, fill=colour, width=stroke, joint="curve")
        x += (advance + tracking) * unit


# ---------------------------------------------------------------------------------------
# Drawing helpers
# ---------------------------------------------------------------------------------------


def seeded_noise(width, height, seed):
    return Image.frombytes("L", (width, height), random.Random(seed).randbytes(width * height))


def vertical_gradient(width, height, top, bottom):
    column = Image.new("RGB", (1, height))
    for y in range(height):
        t = y / max(1, height - 1)
        column.putpixel((0, y), tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)))
    return column.resize((width, height))


def radial_mask(size, centre, radius, falloff):
    """A soft disc: 255 inside `radius`, fading to 0 over `falloff` pixels."""
    mask = Image.new("L", size, 0)
    d = ImageDraw.Draw(mask)
    d.ellipse((centre[0] - radius, centre[1] - radius, centre[0] + radius, centre[1] + radius), fill=255)
    return mask.filter(ImageFilter.GaussianBlur(falloff)) if falloff else mask


def shade(colour, amount):
    return tuple(max(0, min(255, round(c * amount))) for c in colour)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def downsample(image, size):
    return image.resize(size, Image.LANCZOS)


def save_png(image, *path):
    target = os.path.join(IMAGES, *path)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    image.save(target, "PNG", optimize=True)


def solid_with_mask(size, colour, mask):
    layer = Image.new("RGBA", size, colour + (0,))
    layer.putalpha(mask)
    return layer


# ---------------------------------------------------------------------------------------
# Control pictures
# ---------------------------------------------------------------------------------------

SS = 4


def knob_picture(body_radius, cap_radius, seed):
    """A knob seen from above with its pointer straight up; shading is rotation-symmetric
    because the whole picture turns with the value."""
    width, height = KNOB_PICTURE
    size = (width * SS, height * SS)
    cx, cy = width / 2 * SS, height / 2 * SS
    image = Image.new("RGBA", size, (0, 0, 0, 0))

    shadow = radial_mask(size, (cx, cy), (body_radius + 1) * SS, 3 * SS)
    image = Image.alpha_composite(image, solid_with_mask(size, (0, 0, 0), shadow.point(lambda v: v * 150 // 255)))

    d = ImageDraw.Draw(image)
    r = body_radius * SS
    d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=(22, 23, 25, 255))
    teeth = 48
    for i in range(teeth):
        a = 2 * math.pi * i / teeth
        inner, outer = (cap_radius + 2) * SS, r - 1.5 * SS
        d.line((cx + math.sin(a) * inner, cy - math.cos(a) * inner, cx + math.sin(a) * outer, cy - math.cos(a) * outer),
               fill=(58, 60, 64, 255), width=int(1.4 * SS))

    cap = Image.new("RGBA", size, (0, 0, 0, 0))
    cd = ImageDraw.Draw(cap)
    rc = cap_radius * SS
    steps = 48
    for i in range(steps):
        t = i / (steps - 1)
        rr = rc * (1 - t * 0.999)
        cd.ellipse((cx - rr, cy - rr, cx + rr, cy + rr), fill=mix((34, 36, 40), (72, 75, 80), t ** 1.6) + (255,))
    rings = random.Random(seed)  # concentric machining marks on the cap
    for _ in range(int(cap_radius * 0.8)):
        rr = rings.uniform(0.18, 0.97) * rc
        colour = (255, 255, 255, 12) if rings.random() < 0.5 else (0, 0, 0, 16)
        ring = Image.new("RGBA", size, (0, 0, 0, 0))
        ImageDraw.Draw(ring).ellipse((cx - rr, cy - rr, cx + rr, cy + rr), outline=colour, width=SS)
        cap = Image.alpha_composite(cap, ring)
    cd = ImageDraw.Draw(cap)
    cd.ellipse((cx - rc, cy - rc, cx + rc, cy + rc), outline=(96, 100, 106, 255), width=int(1.2 * SS))
    image = Image.alpha_composite(image, cap)

    d = ImageDraw.Draw(image)
    pointer_width = max(3, cap_radius * 0.11) * SS
    d.line((cx, cy - rc * 0.30, cx, cy - rc * 0.93), fill=(242, 242, 236, 255), width=round(pointer_width))
    notch = pointer_width * 0.5
    d.polygon([(cx - notch, cy - rc - 2 * SS), (cx + notch, cy - rc - 2 * SS), (cx + notch * 0.6, cy - r + 1 * SS),
               (cx - notch * 0.6, cy - r + 1 * SS)], fill=(242, 242, 236, 255))
    return downsample(image, (width, height))


def fader_cap_picture():
    width, height = FADER_CAP_PICTURE
    size = (width * SS, height * SS)
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    shadow = Image.new("L", size, 0)
    ImageDraw.Draw(shadow).rounded_rectangle((10 * SS, 12 * SS, (width - 10) * SS, (height - 4) * SS),
                                             radius=10 * SS, fill=190)
    image = Image.alpha_composite(image, solid_with_mask(size, (0, 0, 0), shadow.filter(ImageFilter.GaussianBlur(3 * SS))))

    body = (12 * SS, 8 * SS, (width - 12) * SS, (height - 10) * SS)
    face = vertical_gradient(body[2] - body[0], body[3] - body[1], (88, 91, 96), (30, 31, 34)).convert("RGBA")
    fd = ImageDraw.Draw(face)
    fw, fh = face.size
    for i in range(1, 10):
        y = fh * i / 10
        if i == 5:
            continue
        fd.line((6 * SS, y - SS, fw - 6 * SS, y - SS), fill=(16, 16, 18, 255), width=int(1.6 * SS))
        fd.line((6 * SS, y + SS, fw - 6 * SS, y + SS), fill=(120, 124, 130, 255), width=SS)
    fd.rectangle((0, fh / 2 - 2.2 * SS, fw, fh / 2 + 2.2 * SS), fill=(244, 244, 238, 255))
    mask = Image.new("L", face.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, fw - 1, fh - 1), radius=9 * SS, fill=255)
    image.paste(face, body[:2], mask)
    ImageDraw.Draw(image).rounded_rectangle(body, radius=9 * SS, outline=(12, 12, 14, 255), width=int(1.5 * SS))
    return downsample(image, (width, height))


def switch_lever_picture():
    width, height = LEVER_PICTURE
    size = (width * SS, height * SS)
    cx, cy = width / 2 * SS, height / 2 * SS
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    shadow = radial_mask(size, (cx, cy + 1.5 * SS), 14 * SS, 1.5 * SS)
    image = Image.alpha_composite(image, solid_with_mask(size, (0, 0, 0), shadow.point(lambda v: v * 200 // 255)))
    d = ImageDraw.Draw(image)
    r = 13 * SS
    for i in range(40):
        t = i / 39
        rr = r * (1 - 0.98 * t)
        ox, oy = -3 * SS * t, -3.5 * SS * t
        d.ellipse((cx + ox - rr, cy + oy - rr, cx + ox + rr, cy + oy + rr),
                  fill=mix((92, 96, 102), (236, 238, 240), t ** 0.8) + (255,))
    d.ellipse((cx - r, cy - r, cx + r, cy + r), outline=(28, 29, 32, 255), width=int(1.2 * SS))
    return downsample(image, (width, height))


def toggle_picture(lit_colour):
    """Push-button cap; lit caps glow in their colour, the unlit one is dark grey."""
    width, height = TOGGLE_PICTURE
    size = (width * SS, height * SS)
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    body = (5 * SS, 5 * SS, (width - 5) * SS, (height - 5) * SS)

    shadow = Image.new("L", size, 0)
    ImageDraw.Draw(shadow).rounded_rectangle((body[0], body[1] + 2 * SS, body[2], body[3] + 2 * SS),
                                             radius=8 * SS, fill=210)
    image = Image.alpha_composite(image, solid_with_mask(size, (0, 0, 0), shadow.filter(ImageFilter.GaussianBlur(2 * SS))))
    if lit_colour:
        halo = Image.new("L", size, 0)
        ImageDraw.Draw(halo).rounded_rectangle(body, radius=8 * SS, fill=255)
        halo = halo.filter(ImageFilter.GaussianBlur(3 * SS)).point(lambda v: v * 170 // 255)
        image = Image.alpha_composite(image, solid_with_mask(size, lit_colour, halo))

    d = ImageDraw.Draw(image)
    d.rounded_rectangle(body, radius=8 * SS, fill=(14, 14, 16, 255))
    face = (body[0] + 2 * SS, body[1] + 2 * SS, body[2] - 2 * SS, body[3] - 2 * SS)
    fw, fh = face[2] - face[0], face[3] - face[1]
    if lit_colour:
        top, bottom = mix(lit_colour, (255, 255, 255), 0.45), shade(lit_colour, 0.72)
    else:
        top, bottom = (74, 77, 82), (36, 38, 41)
    face_image = vertical_gradient(fw, fh, top, bottom).convert("RGBA")
    if lit_colour:
        hot = radial_mask((fw, fh), (fw / 2, fh * 0.45), fh * 0.18, fh * 0.22)
        face_image = Image.alpha_composite(face_image, solid_with_mask((fw, fh), mix(lit_colour, (255, 255, 255), 0.7),
                                                                hot.point(lambda v: v * 150 // 255)))
    mask = Image.new("L", (fw, fh), 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, fw - 1, fh - 1), radius=6 * SS, fill=255)
    image.paste(face_image, face[:2], mask)
    d = ImageDraw.Draw(image)
    highlight = (255, 255, 255, 90) if lit_colour else (255, 255, 255, 40)
    d.line((face[0] + 6 * SS, face[1] + 1.2 * SS, face[2] - 6 * SS, face[1] + 1.2 * SS), fill=highlight, width=SS)
    return downsample(image, (width, height))


def mode_picture(lit):
    """Lamp in the upper half, the lever (the clickable band) in the lower half."""
    width, height = MODE_PICTURE
    size = (width * SS, height * SS)
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    lamp = (width / 2 * SS, 34 * SS)
    radius = 15 * SS

    if lit:
        halo = radial_mask(size, lamp, radius * 1.05, 7 * SS).point(lambda v: v * 190 // 255)
        image = Image.alpha_composite(image, solid_with_mask(size, LINK_GREEN, halo))
    d = ImageDraw.Draw(image)
    bezel = radius + 5 * SS
    d.ellipse((lamp[0] - bezel, lamp[1] - bezel, lamp[0] + bezel, lamp[1] + bezel), fill=(18, 19, 21, 255))
    d.ellipse((lamp[0] - bezel, lamp[1] - bezel, lamp[0] + bezel, lamp[1] + bezel), outline=(90, 94, 100, 255),
              width=int(1.5 * SS))
    inner, outer = ((200, 255, 140), (40, 170, 0)) if lit else ((42, 60, 40), (12, 22, 12))
    for i in range(36):
        t = i / 35
        rr = radius * (1 - 0.97 * t)
        ox, oy = -3 * SS * t, -4 * SS * t
        d.ellipse((lamp[0] + ox - rr, lamp[1] + oy - rr, lamp[0] + ox + rr, lamp[1] + oy + rr),
                  fill=mix(outer, inner, t ** 1.3) + (255,))
    glint = 3.5 * SS
    d.ellipse((lamp[0] - 8 * SS - glint, lamp[1] - 8 * SS - glint, lamp[0] - 8 * SS + glint, lamp[1] - 8 * SS + glint),
              fill=(255, 255, 255, 120 if lit else 50))

    press = 3 if lit else 0  # an engaged mode's lever sits lower, pressed in
    lever = (16 * SS, (80 + press) * SS, (width - 16) * SS, (132 + press) * SS)
    shadow = Image.new("L", size, 0)
    ImageDraw.Draw(shadow).rounded_rectangle((lever[0], lever[1] + 3 * SS, lever[2], lever[3] + 3 * SS),
                                             radius=7 * SS, fill=200)
    image = Image.alpha_composite(image, solid_with_mask(size, (0, 0, 0), shadow.filter(ImageFilter.GaussianBlur(2.5 * SS))))
    lw, lh = lever[2] - lever[0], lever[3] - lever[1]
    face = vertical_gradient(lw, lh, (78, 82, 88) if lit else (98, 102, 108), (34, 36, 39)).convert("RGBA")
    fd = ImageDraw.Draw(face)
    for i in range(4):
        y = lh * (0.32 + i * 0.12)
        fd.line((8 * SS, y, lw - 8 * SS, y), fill=(18, 18, 20, 255), width=int(1.5 * SS))
        fd.line((8 * SS, y + 1.5 * SS, lw - 8 * SS, y + 1.5 * SS), fill=(130, 134, 140, 255), width=SS)
    mask = Image.new("L", (lw, lh), 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, lw - 1, lh - 1), radius=7 * SS, fill=255)
    image.paste(face, lever[:2], mask)
    ImageDraw.Draw(image).rounded_rectangle(lever, radius=7 * SS, outline=(10, 10, 12, 255), width=int(1.5 * SS))
    return downsample(image, (width, height))


def red_glyph_picture(size, draw_shapes):
    """Red readout lettering on a transparent ground, with a faint glow like the digits."""
    big = (size[0] * SS, size[1] * SS)
    mask = Image.new("L", big, 0)
    draw_shapes(ImageDraw.Draw(mask))
    halo = mask.filter(ImageFilter.GaussianBlur(1.2 * SS)).point(lambda v: v * 90 // 255)
    image = solid_with_mask(big, READOUT_RED, ImageChops.lighter(mask, halo))
    return downsample(image, size)


def readout_word_picture(word, size):
    def shapes(d):
        height = size[1] - 5
        draw_text(d, SS, word, size[0] / 2, 2.5, height, 255, weight=1.1, tracking=1.5)
    return red_glyph_picture(size, shapes)


def repeat_bar_picture():
    width, height = 21, 69

    def shapes(d):
        t = 7 * SS
        cx = width / 2 * SS
        for top, bottom in ((4 * SS, 33.5 * SS), (35.5 * SS, 65 * SS)):
            d.polygon([(cx, top), (cx + t / 2, top + t / 2), (cx + t / 2, bottom - t / 2), (cx, bottom),
                       (cx - t / 2, bottom - t / 2), (cx - t / 2, top + t / 2)], fill=255)
    return red_glyph_picture((width, height), shapes)


def write_control_pictures():
    save_png(knob_picture(70, 55, 11), "controls", "knob_big.png")
    save_png(knob_picture(58, 45, 12), "controls", "knob_small.png")
    save_png(fader_cap_picture(), "controls", "fader_cap.png")
    save_png(switch_lever_picture(), "controls", "switch_lever.png")
    save_png(toggle_picture(None), "controls", "toggle_off.png")
    save_png(toggle_picture(SYNC_YELLOW), "controls", "toggle_sync_on.png")
    save_png(toggle_picture(MUTE_RED), "controls", "toggle_mute_on.png")
    save_png(toggle_picture(LINK_GREEN), "controls", "toggle_link_on.png")
    save_png(mode_picture(False), "controls", "mode_lamp_off.png")
    save_png(mode_picture(True), "controls", "mode_lamp_on.png")
    save_png(readout_word_picture("MS", (34, 19)), "controls", "readout_ms.png")
    save_png(readout_word_picture("TIME", (57, 19)), "controls", "readout_time.png")
    save_png(repeat_bar_picture(), "controls", "readout_repeat_bar.png")



# ---------------------------------------------------------------------------------------
# Menu strip and its button icons
# ---------------------------------------------------------------------------------------

MENU_STRIP_SIZE = (2326, 98)
ICON_SS = 8

# (name, picture size, strip rectangle); the order is the menu bar's button order.
MENU_BUTTONS = [
    ("power", (22, 22), (20, 28, 46, 46)),
    ("home", (41, 41), (102, 28, 46, 46)),
    ("info", (16, 41), (158, 25, 45, 45)),
    ("manual", (51, 41), (210, 25, 56, 56)),
    ("load", (40, 41), (620, 26, 44, 44)),
    ("preset_list", (40, 41), (710, 26, 44, 44)),
    ("previous", (26, 41), (795, 29, 40, 40)),
    ("next", (26, 41), (1490, 29, 40, 40)),
    ("save", (41, 41), (1578, 29, 40, 40)),
    ("delete", (32, 41), (1667, 26, 44, 44)),
    ("slot_a", (34, 33), (1755, 32, 35, 35)),
    ("copy_slot", (35, 33), (1810, 30, 35, 35)),
    ("slot_b", (24, 33), (1865, 32, 35, 35)),
]
PRESET_NAME_FIELD = (856, 31, 608, 40)


def icon_power(d, w, h):
    s = min(w, h)
    cx, cy, r, t = w / 2, h / 2 + s * 0.04, s * 0.36, s * 0.12
    d.arc((cx - r, cy - r, cx + r, cy + r), start=-60, end=240, fill=255, width=round(t))
    d.line((cx, cy - r - t * 0.6, cx, cy - t * 0.2), fill=255, width=round(t))


def icon_home(d, w, h):
    cx, cy, r = w / 2, h / 2, w * 0.46
    t = w * 0.07
    d.ellipse((cx - r, cy - r, cx + r, cy + r), outline=255, width=round(t))
    points = [(cx - r * 0.62 + r * 1.24 * i / 60,
               cy - math.sin(2 * math.pi * i / 60) * r * 0.32 * (1 - abs(i - 30) / 45)) for i in range(61)]
    d.line(points, fill=255, width=round(t * 1.1), joint="curve")
    d.ellipse((cx - t, cy - r * 0.62 - t, cx + t, cy - r * 0.62 + t), fill=255)


def icon_info(d, w, h):
    t = w * 0.36
    cx = w / 2
    d.ellipse((cx - t * 0.6, h * 0.1 - t * 0.6 + t * 0.6, cx + t * 0.6, h * 0.1 + t * 0.6 + t * 0.6), fill=255)
    d.rectangle((cx - t / 2, h * 0.36, cx + t / 2, h * 0.86), fill=255)
    d.rectangle((cx - t, h * 0.36, cx + t / 2, h * 0.36 + t * 0.55), fill=255)
    d.rectangle((cx - t * 1.1, h * 0.86 - t * 0.55, cx + t * 1.1, h * 0.86), fill=255)


def icon_manual(d, w, h):
    """An open book with a hand pointing at it."""
    t = h * 0.06
    spine = w * 0.38
    for outer in (w * 0.03, w * 0.73):
        d.polygon([(spine, h * 0.2), (outer, h * 0.12), (outer, h * 0.78), (spine, h * 0.86)], outline=255,
                  width=round(t))
    for i in range(4):
        y = h * (0.3 + i * 0.12)
        d.line((w * 0.09, y - h * 0.03, spine - w * 0.05, y), fill=255, width=round(t * 0.7))
        d.line((spine + w * 0.05, y, w * 0.55, y - h * 0.02), fill=255, width=round(t * 0.7))

    def hand(colour, grow):
        g = grow * w * 0.03
        d.rounded_rectangle((w * 0.44 - g, h * 0.55 - g, w * 0.68 + g, h * 0.66 + g), radius=h * 0.05 + g,
                            fill=colour)
        d.rounded_rectangle((w * 0.6 - g, h * 0.5 - g, w * 0.86 + g, h * 0.94 + g), radius=h * 0.09 + g,
                            fill=colour)
        d.rounded_rectangle((w * 0.62 - g, h * 0.38 - g, w * 0.74 + g, h * 0.56 + g), radius=h * 0.05 + g,
                            fill=colour)
        d.rectangle((w * 0.88 - g, h * 0.46 - g, w * 0.98 + g, h * 0.98 + g), fill=colour)

    hand(0, 1)
    hand(255, 0)
    d.line((w * 0.86, h * 0.46, w * 0.86, h * 0.98), fill=0, width=round(t * 0.6))


def icon_load(d, w, h):
    t = h * 0.07
    d.polygon([(w * 0.04, h * 0.18), (w * 0.38, h * 0.18), (w * 0.46, h * 0.28), (w * 0.96, h * 0.28),
               (w * 0.96, h * 0.84), (w * 0.04, h * 0.84)], outline=255, width=round(t))
    d.polygon([(w * 0.04, h * 0.84), (w * 0.2, h * 0.44), (w * 0.99, h * 0.44), (w * 0.96, h * 0.84)], fill=255)


def icon_preset_list(d, w, h):
    t = h * 0.09
    for i in range(3):
        y = h * (0.2 + i * 0.2)
        d.rectangle((w * 0.04, y, w * 0.64, y + t), fill=255)
    d.polygon([(w * 0.66, h * 0.56), (w * 0.98, h * 0.56), (w * 0.82, h * 0.84)], fill=255)


def icon_previous(d, w, h):
    t = w * 0.22
    d.line([(w * 0.8, h * 0.16), (w * 0.22, h * 0.5), (w * 0.8, h * 0.84)], fill=255, width=round(t), joint="curve")


def icon_next(d, w, h):
    t = w * 0.22
    d.line([(w * 0.2, h * 0.16), (w * 0.78, h * 0.5), (w * 0.2, h * 0.84)], fill=255, width=round(t), joint="curve")


def icon_save(d, w, h):
    d.polygon([(w * 0.06, h * 0.06), (w * 0.78, h * 0.06), (w * 0.94, h * 0.22), (w * 0.94, h * 0.94),
               (w * 0.06, h * 0.94)], fill=255)
    d.rectangle((w * 0.24, h * 0.06, w * 0.7, h * 0.34), fill=0)
    d.rectangle((w * 0.54, h * 0.1, w * 0.64, h * 0.3), fill=255)
    d.rectangle((w * 0.18, h * 0.52, w * 0.82, h * 0.94), fill=0)
    for i in range(3):
        y = h * (0.62 + i * 0.1)
        d.rectangle((w * 0.26, y, w * 0.74, y + h * 0.04), fill=255)


def icon_delete(d, w, h):
    t = w * 0.09
    d.rectangle((w * 0.04, h * 0.16, w * 0.96, h * 0.16 + t), fill=255)
    d.rectangle((w * 0.36, h * 0.06, w * 0.64, h * 0.16), fill=255)
    d.polygon([(w * 0.12, h * 0.28), (w * 0.88, h * 0.28), (w * 0.8, h * 0.96), (w * 0.2, h * 0.96)], fill=255)
    for x in (0.34, 0.5, 0.66):
        d.line((w * x, h * 0.38, w * x, h * 0.86), fill=0, width=round(t * 0.9))


def icon_letter(letter):
    def draw(d, w, h):
        height = h * 0.84
        width = text_width(letter, height)
        scale_x = min(1.0, (w * 0.86) / max(1, width))
        draw_text(d, 1, letter, w / 2, (h - height) / 2, height, 255, weight=1.45 / max(scale_x, 0.6))
    return draw


def icon_copy_slot(d, w, h):
    t = h * 0.1
    d.line([(w * 0.06, h * 0.28), (w * 0.5, h * 0.28), (w * 0.5, h * 0.72), (w * 0.8, h * 0.72)], fill=255,
           width=round(t))
    d.polygon([(w * 0.78, h * 0.56), (w * 0.98, h * 0.72), (w * 0.78, h * 0.88)], fill=255)
    d.line([(w * 0.94, h * 0.28), (w * 0.62, h * 0.28)], fill=255, width=round(t))
    d.line([(w * 0.38, h * 0.72), (w * 0.2, h * 0.72)], fill=255, width=round(t))
    d.polygon([(w * 0.22, h * 0.56), (w * 0.02, h * 0.72), (w * 0.22, h * 0.88)], fill=255)
    d.polygon([(w * 0.8, h * 0.12), (w * 0.98, h * 0.28), (w * 0.8, h * 0.44)], fill=0)


ICON_DRAWERS = {
    "power": icon_power, "home": icon_home, "info": icon_info, "manual": icon_manual, "load": icon_load,
    "preset_list": icon_preset_list, "previous": icon_previous, "next": icon_next, "save": icon_save,
    "delete": icon_delete, "slot_a": icon_letter("A"), "copy_slot": icon_copy_slot, "slot_b": icon_letter("B"),
}


def icon_mask(name, size):
    big = (size[0] * ICON_SS, size[1] * ICON_SS)
    mask = Image.new("L", big, 0)
    ICON_DRAWERS[name](ImageDraw.Draw(mask), big[0], big[1])
    return mask.resize(size, Image.BOX)


def write_menu_pictures():
    for index, (name, size, _) in enumerate(MENU_BUTTONS):
        mask = icon_mask(name, size)
        dark = SLATE if index <= 3 else (0, 0, 0)
        save_png(solid_with_mask(size, dark, mask), "menu", f"menu_{name}_off.png")
        save_png(solid_with_mask(size, MENU_GREEN, mask), "menu", f"menu_{name}_on.png")
    save_png(menu_strip_picture(), "menu", "menu_strip.png")


def menu_strip_picture():
    """Black strip; slate panels behind the preset and compare groups, a black name field."""
    scale = 2
    width, height = MENU_STRIP_SIZE
    image = Image.new("RGB", (width * scale, height * scale), (0, 0, 0))
    d = ImageDraw.Draw(image)
    rect = {name: r for name, _, r in MENU_BUTTONS}

    def panel(first, last, pad=14):
        x0, y0 = rect[first][0] - pad, 14
        x1, y1 = rect[last][0] + rect[last][2] + pad, height - 14
        d.rounded_rectangle((x0 * scale, y0 * scale, x1 * scale, y1 * scale), radius=12 * scale, fill=SLATE)
        d.line(((x0 + 10) * scale, (y0 + 1) * scale, (x1 - 10) * scale, (y0 + 1) * scale),
               fill=mix(SLATE, (255, 255, 255), 0.18), width=scale)

    panel("load", "delete")
    panel("slot_a", "slot_b")
    x, y, w, h = PRESET_NAME_FIELD
    d.rounded_rectangle(((x - 6) * scale, (y - 6) * scale, (x + w + 6) * scale, (y + h + 6) * scale),
                        radius=8 * scale, fill=(0, 0, 0))
    d.rounded_rectangle(((x - 6) * scale, (y - 6) * scale, (x + w + 6) * scale, (y + h + 6) * scale),
                        radius=8 * scale, outline=mix(SLATE, (0, 0, 0), 0.45), width=2 * scale)
    d.line((0, (height - 2) * scale, width * scale, (height - 2) * scale), fill=(34, 40, 46), width=2 * scale)
    draw_text(d, scale, "VORQ", width - 60, 30, 38, mix(SLATE, (255, 255, 255), 0.25), weight=1.3, tracking=2.2,
              align="right")
    return downsample(image, (width, height))



# ---------------------------------------------------------------------------------------
# Seven-segment font: one monospaced face, written as TrueType and as OpenType/CFF
# ---------------------------------------------------------------------------------------

FONT_FAMILY = "Digital-7 Mono"
FONT_POSTSCRIPT_NAME = "Digital-7Mono"
FONT_ASCENT, FONT_DESCENT = 880, 220
GLYPH_ADVANCE = 500

SEG_LEFT, SEG_RIGHT, SEG_TOP, SEG_BOTTOM = 60, 440, 760, 0
SEG_THICKNESS, SEG_GAP = 76, 10


def segment_outlines():
    """Every segment as a closed polygon in font units (y up)."""
    t, g = SEG_THICKNESS, SEG_GAP
    xl, xr, xc = SEG_LEFT + t / 2, SEG_RIGHT - t / 2, (SEG_LEFT + SEG_RIGHT) / 2
    yt, yb = SEG_TOP - t / 2, SEG_BOTTOM + t / 2
    ym = (yt + yb) / 2

    def horizontal(x0, x1, y):
        x0, x1 = x0 + g, x1 - g
        return [(x0, y), (x0 + t / 2, y - t / 2), (x1 - t / 2, y - t / 2), (x1, y), (x1 - t / 2, y + t / 2),
                (x0 + t / 2, y + t / 2)]

    def vertical(x, y0, y1):
        y0, y1 = y0 + g, y1 - g
        return [(x, y0), (x + t / 2, y0 + t / 2), (x + t / 2, y1 - t / 2), (x, y1), (x - t / 2, y1 - t / 2),
                (x - t / 2, y0 + t / 2)]

    def stroke(p0, p1, width=t * 0.9):
        dx, dy = p1[0] - p0[0], p1[1] - p0[1]
        length = math.hypot(dx, dy)
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        return [(p0[0] + nx, p0[1] + ny), (p0[0] - nx, p0[1] - ny), (p1[0] - nx, p1[1] - ny), (p1[0] + nx, p1[1] + ny)]

    def square(x, y, side=t):
        return [(x - side / 2, y - side / 2), (x + side / 2, y - side / 2), (x + side / 2, y + side / 2),
                (x - side / 2, y + side / 2)]

    inset = t * 0.78
    return {
        "a": horizontal(xl, xr, yt), "d": horizontal(xl, xr, yb), "g": horizontal(xl, xr, ym),
        "g1": horizontal(xl, xc, ym), "g2": horizontal(xc, xr, ym),
        "f": vertical(xl, ym, yt), "e": vertical(xl, yb, ym), "b": vertical(xr, ym, yt), "c": vertical(xr, yb, ym),
        "ct": vertical(xc, ym, yt), "cb": vertical(xc, yb, ym),
        "dUL": stroke((xl + inset, yt - inset), (xc - t * 0.42, ym + inset)),
        "dUR": stroke((xr - inset, yt - inset), (xc + t * 0.42, ym + inset)),
        "dLL": stroke((xl + inset, yb + inset), (xc - t * 0.42, ym - inset)),
        "dLR": stroke((xr - inset, yb + inset), (xc + t * 0.42, ym - inset)),
        "vl": stroke((xl, ym - g), (xc - t * 0.2, yb + t * 0.1)),
        "vr": stroke((xr, ym - g), (xc + t * 0.2, yb + t * 0.1)),
        "dot": square(xc, yb), "dotHigh": square(xc, ym + (yt - ym) * 0.45),
        "dotLow": square(xc, ym - (ym - yb) * 0.45), "idot": square(xc, yt),
        "comma": [(xc - t / 2, yb + t / 2), (xc + t / 2, yb + t / 2), (xc + t / 2, yb - t * 0.2),
                  (xc - t * 0.2, yb - t * 1.3), (xc - t / 2, yb - t * 1.3)],
    }


DIGIT_SEGMENTS = {
    "0": "a b c d e f", "1": "b c", "2": "a b g e d", "3": "a b g c d", "4": "f g b c", "5": "a f g c d",
    "6": "a f g e d c", "7": "a b c", "8": "a b c d e f g", "9": "a b c d f g",
}
UPPER_SEGMENTS = {
    "A": "a b c e f g", "B": "a b c d g2 ct cb", "C": "a d e f", "D": "a b c d ct cb", "E": "a d e f g1",
    "F": "a e f g1", "G": "a c d e f g2", "H": "b c e f g", "I": "a d ct cb", "J": "b c d e",
    "K": "e f g1 dUR dLR", "L": "d e f", "M": "b c e f dUL dUR", "N": "b c e f dUL dLR", "O": "a b c d e f",
    "P": "a b e f g", "Q": "a b c d e f dLR", "R": "a b e f g dLR", "S": "a f g c d", "T": "a ct cb",
    "U": "b c d e f", "V": "f b vl vr", "W": "b c e f dLL dLR", "X": "dUL dUR dLL dLR", "Y": "dUL dUR cb",
    "Z": "a d dUR dLL",
}
LOWER_SEGMENTS = {
    "a": "a b c d e g", "b": "c d e f g", "c": "d e g", "d": "b c d e g", "e": "a b d e f g", "f": "a e f g1",
    "g": "a b c d f g", "h": "c e f g", "i": "cb idot", "j": "b c d", "k": "e f g1 dUR dLR", "l": "e f",
    "m": "c e g cb", "n": "c e g", "o": "c d e g", "p": "a b e f g", "q": "a b c f g", "r": "e g",
    "s": "a f g c d", "t": "d e f g", "u": "c d e", "v": "vl vr", "w": "c d e cb", "x": "dUL dUR dLL dLR",
    "y": "b c d f g", "z": "a d dUR dLL",
}
PUNCTUATION_SEGMENTS = {
    " ": "", ".": "dot", ",": "comma", ":": "dotHigh dotLow", ";": "dotHigh comma", "-": "g", "_": "d",
    "+": "g ct cb", "=": "g d", "/": "dUR dLL", "\\": "dUL dLR", "|": "ct cb", "(": "a d e f",
    ")": "a b c d", "[": "a d e f", "]": "a b c d", "{": "a d e f g1", "}": "a b c d g2", "<": "dUR dLR",
    ">": "dUL dLL", "!": "ct dot", "?": "a b g2 cb", '"': "f b", "'": "ct", "`": "dUL", "^": "dLL dLR",
    "~": "g", "#": "b c ct cb g d", "$": "a f g c d ct cb", "%": "f c dUR dLL", "&": "a d e f g1 dLR",
    "*": "dUL dUR dLL dLR ct cb g", "@": "a b d e f g2 ct",
}


def glyph_segments():
    table = {}
    for group in (DIGIT_SEGMENTS, UPPER_SEGMENTS, LOWER_SEGMENTS, PUNCTUATION_SEGMENTS):
        table.update(group)
    return table


def build_font():
    import fontforge

    font = fontforge.font()
    font.encoding = "UnicodeBmp"
    font.ascent, font.descent = FONT_ASCENT, FONT_DESCENT
    font.familyname = FONT_FAMILY
    font.fullname = FONT_FAMILY
    font.fontname = FONT_POSTSCRIPT_NAME
    font.weight = "Regular"
    font.version = "1.000"
    font.copyright = "Seven-segment face drawn for VORQ by resources/generate_resources.py"
    font.appendSFNTName("English (US)", "SubFamily", "Regular")
    font.appendSFNTName("English (US)", "UniqueID", FONT_POSTSCRIPT_NAME + " 1.000")
    font.os2_panose = (2, 0, 5, 9, 0, 0, 0, 0, 0, 0)
    font.os2_vendor = "VORQ"
    for name in ("os2_winascent", "os2_typoascent", "hhea_ascent"):
        setattr(font, name + "_add", False)
        setattr(font, name, FONT_ASCENT)
    for name in ("os2_windescent",):
        setattr(font, name + "_add", False)
        setattr(font, name, FONT_DESCENT)
    for name in ("os2_typodescent", "hhea_descent"):
        setattr(font, name + "_add", False)
        setattr(font, name, -FONT_DESCENT)
    font.os2_typolinegap = 0
    font.hhea_linegap = 0

    outlines = segment_outlines()
    notdef = font.createChar(-1, ".notdef")
    pen = notdef.glyphPen()
    for contour in ([(60, 0), (440, 0), (440, 760), (60, 760)], [(110, 50), (110, 710), (390, 710), (390, 50)]):
        pen.moveTo(contour[0])
        for point in contour[1:]:
            pen.lineTo(point)
        pen.closePath()
    pen = None
    notdef.width = GLYPH_ADVANCE

    for character, segments in sorted(glyph_segments().items()):
        glyph = font.createChar(ord(character))
        pen = glyph.glyphPen()
        for segment in segments.split():
            points = [(round(x), round(y)) for x, y in outlines[segment]]
            pen.moveTo(points[0])
            for point in points[1:]:
                pen.lineTo(point)
            pen.closePath()
        pen = None
        glyph.removeOverlap()
        glyph.correctDirection()
        glyph.width = GLYPH_ADVANCE

    os.makedirs(FONTS, exist_ok=True)
    flags = ("opentype", "no-FFTM-table", "omit-instructions")
    font.generate(os.path.join(FONTS, "seven_segment_mono.ttf"), flags=flags)
    font.generate(os.path.join(FONTS, "seven_segment_mono.otf"), flags=flags)
    font.close()



# ---------------------------------------------------------------------------------------
# Chorus display: 85 frames, one loop of the LFO
# ---------------------------------------------------------------------------------------

CHORUS_FRAME_COUNT = 85
CHORUS_FRAME_SIZE = (500, 146)


def tinted(mask, colour, gain=1.0):
    return Image.merge("RGB", [mask.point(lambda v, c=c: min(255, round(v * c * gain / 255))) for c in colour])


def glowing_trace(size, scale, phase, ground):
    """Two chorus voices as glowing waves scrolled by `phase` (0..1 of the LFO cycle), and a
    bright dot riding the first wave at the centre."""
    width, height = size[0] * scale, size[1] * scale
    image = Image.new("RGB", (width, height), ground)
    grid = Image.new("L", (width, height), 0)
    gd = ImageDraw.Draw(grid)
    for i in range(1, 10):
        x = width * i / 10
        gd.line((x, 0, x, height), fill=40 if i != 5 else 64, width=scale)
    for i in range(1, 4):
        y = height * i / 4
        gd.line((0, y, width, y), fill=40 if i != 2 else 64, width=scale)
    image = ImageChops.add(image, tinted(grid, TRACE, 0.35))

    wavelength = width / 2
    amplitude = height * 0.30
    centre_y = height / 2

    def wave(offset):
        return [(x, centre_y - amplitude * math.sin(2 * math.pi * (x / wavelength + phase + offset)))
                for x in range(0, width + scale, scale)]

    for offset, strength in ((0.0, 1.0), (0.07, 0.45)):
        mask = Image.new("L", (width, height), 0)
        ImageDraw.Draw(mask).line(wave(offset), fill=255, width=max(1, round(2.2 * scale)), joint="curve")
        wide = mask.filter(ImageFilter.GaussianBlur(7 * scale))
        near = mask.filter(ImageFilter.GaussianBlur(2 * scale))
        image = ImageChops.add(image, tinted(wide, TRACE, 1.1 * strength))
        image = ImageChops.add(image, tinted(near, TRACE, 1.3 * strength))
        image = ImageChops.add(image, tinted(mask, mix(TRACE, (255, 255, 255), 0.55), strength))

    dot_x = width / 2
    dot_y = centre_y - amplitude * math.sin(2 * math.pi * (dot_x / wavelength + phase))
    dot = radial_mask((width, height), (dot_x, dot_y), 4 * scale, 0)
    image = ImageChops.add(image, tinted(dot.filter(ImageFilter.GaussianBlur(9 * scale)), TRACE, 1.6))
    image = ImageChops.add(image, tinted(dot.filter(ImageFilter.GaussianBlur(1.5 * scale)), (255, 255, 255)))
    return image


def write_chorus_frames():
    folder = os.path.join(IMAGES, "chorus_display")
    os.makedirs(folder, exist_ok=True)
    for frame in range(CHORUS_FRAME_COUNT):
        picture = glowing_trace(CHORUS_FRAME_SIZE, 2, frame / CHORUS_FRAME_COUNT, SCREEN)
        picture = downsample(picture, CHORUS_FRAME_SIZE)
        paletted = picture.quantize(colors=32, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
        paletted.save(os.path.join(folder, f"chorus_display_{frame:02d}.gif"), "GIF", optimize=True)



# ---------------------------------------------------------------------------------------
# Editor background: the panel under the controls, drawn from the Layout
# ---------------------------------------------------------------------------------------

BASE_TOP, BASE_BOTTOM = (30, 32, 35), (19, 20, 22)
PLATE_TOP, PLATE_BOTTOM = (50, 53, 58), (37, 39, 43)
WELL = (11, 12, 13)
KNOB_ARC_DEGREES = 117  # the knobs turn 117 degrees each way from pointing up
BIG_KNOB_BODY = 70 / KNOB_PICTURE[0] * 86  # knob radius on screen: the picture is drawn 86 px wide
SMALL_KNOB_BODY = 58 / KNOB_PICTURE[0] * 86
LABEL_HEIGHT = 7
TITLE_HEIGHT = 10


def brushed_metal(size, top, bottom, seed, depth=7):
    width, height = size
    base = vertical_gradient(width, height, top, bottom)
    streaks = seeded_noise(max(1, width // 48), height, seed).resize((width, height), Image.BILINEAR)
    grain = seeded_noise(width, height, seed + 1)
    texture = Image.blend(streaks, grain, 0.25).point(lambda v: v * depth // 255)
    return ImageChops.add(base, Image.merge("RGB", [texture] * 3), 1.0, -depth // 2)


class PanelPainter:
    """Draws in window coordinates onto a canvas that starts below the menu bar."""

    def __init__(self, canvas, scale, top):
        self.canvas = canvas
        self.scale = scale
        self.top = top
        self.draw = ImageDraw.Draw(canvas)

    def box(self, x0, y0, x1, y1):
        s = self.scale
        return (x0 * s, (y0 - self.top) * s, x1 * s, (y1 - self.top) * s)

    def point(self, x, y):
        return x * self.scale, (y - self.top) * self.scale

    def text(self, text, x, y, height=LABEL_HEIGHT, colour=LABEL_INK, weight=0.9, align="centre", tracking=1.7):
        draw_text(self.draw, self.scale, text, x, y - self.top, height, colour, weight=weight, tracking=tracking,
                  align=align)

    def plate(self, x0, y0, x1, y1, radius=7):
        s = self.scale
        b = self.box(x0, y0, x1, y1)
        shadow = Image.new("L", self.canvas.size, 0)
        ImageDraw.Draw(shadow).rounded_rectangle((b[0], b[1] + 2 * s, b[2], b[3] + 2 * s), radius=radius * s,
                                                 fill=170)
        shadow = shadow.filter(ImageFilter.GaussianBlur(2 * s))
        self.canvas.paste((4, 4, 5), (0, 0), shadow)
        w, h = int(b[2] - b[0]), int(b[3] - b[1])
        face = brushed_metal((w, h), PLATE_TOP, PLATE_BOTTOM, int(x0 * 31 + y0), depth=6)
        mask = Image.new("L", (w, h), 0)
        ImageDraw.Draw(mask).rounded_rectangle((0, 0, w - 1, h - 1), radius=radius * s, fill=255)
        self.canvas.paste(face, (int(b[0]), int(b[1])), mask)
        self.draw = ImageDraw.Draw(self.canvas)
        self.draw.rounded_rectangle(b, radius=radius * s, outline=(14, 15, 16), width=s)
        self.draw.line((b[0] + radius * s, b[1] + s, b[2] - radius * s, b[1] + s), fill=(86, 90, 96), width=s)

    def well(self, x0, y0, x1, y1, radius=3, fill=WELL, rim=2):
        """A recess: light lower edge, dark upper edge, dark floor."""
        s = self.scale
        self.draw.rounded_rectangle(self.box(x0 - rim, y0 - rim, x1 + rim, y1 + rim), radius=(radius + rim) * s,
                                    fill=(8, 8, 9))
        self.draw.rounded_rectangle(self.box(x0 - rim + 0.5, y0 - rim + 1, x1 + rim - 0.5, y1 + rim),
                                    radius=(radius + rim) * s, fill=(74, 78, 84))
        self.draw.rounded_rectangle(self.box(x0 - rim + 0.5, y0 - rim, x1 + rim - 0.5, y1 + rim - 1),
                                    radius=(radius + rim) * s, fill=(10, 10, 11))
        self.draw.rounded_rectangle(self.box(x0, y0, x1, y1), radius=radius * s, fill=fill)

    def knob_scale(self, cx, cy, inner, outer, major, ticks=11):
        s = self.scale
        for i in range(ticks):
            angle = math.radians(-KNOB_ARC_DEGREES + 2 * KNOB_ARC_DEGREES * i / (ticks - 1))
            end = major if i in (0, ticks // 2, ticks - 1) else outer
            p0 = self.point(cx + math.sin(angle) * inner, cy - math.cos(angle) * inner)
            p1 = self.point(cx + math.sin(angle) * end, cy - math.cos(angle) * end)
            self.draw.line((p0, p1), fill=(168, 170, 166) if end == major else (120, 122, 120), width=round(1.2 * s))

    def screw(self, cx, cy, radius=4.5, angle=35):
        s = self.scale
        self.draw.ellipse(self.box(cx - radius - 1, cy - radius - 0.5, cx + radius + 1, cy + radius + 1.5),
                          fill=(8, 8, 9))
        for i in range(12):
            t = i / 11
            r = radius * (1 - 0.9 * t)
            self.draw.ellipse(self.box(cx - r - t, cy - r - t, cx + r - t, cy + r - t), fill=mix((70, 72, 76),
                                                                                             (150, 152, 156), t))
        a = math.radians(angle)
        dx, dy = math.cos(a) * radius * 0.8, math.sin(a) * radius * 0.8
        self.draw.line((self.point(cx - dx, cy - dy), self.point(cx + dx, cy + dy)), fill=(26, 27, 29),
                       width=round(1.3 * s))


def editor_background_picture(layout):
    scale = 4  # canvas pixels per window pixel; the picture itself has two per window pixel
    width, height = BACKGROUND_SIZE
    top = MENU_BAR_HEIGHT
    canvas = brushed_metal((width * 2, height * 2), BASE_TOP, BASE_BOTTOM, 7)
    p = PanelPainter(canvas, scale, top)
    right = layout.container.w

    p.text("VORQ", 16, 58, 17, TITLE_INK, weight=1.25, align="left", tracking=2.0)
    p.text("STEREO CHORUS / DELAY", 16 + text_width("VORQ", 17, 2.0) + 12, 68, 6.5, DIM_INK, align="left")
    for x, y in ((right - 12, 64), (12, 503), (right - 12, 503)):
        p.screw(x, y)

    chorus, delay1, delay2 = layout.chorus, layout.delays[0], layout.delays[1]
    knobs = layout.big_knobs
    plate_top, plate_bottom = 84, layout.container.h - 26
    split = (layout.mode_buttons[1][1].bottom + delay2.y) // 2 - 3

    p.plate(4, plate_top, chorus.x - 3, plate_bottom)
    p.plate(chorus.x - 3, plate_top, delay1.x + 2, plate_bottom)
    p.plate(delay1.x + 2, plate_top, delay1.right + 1, split)
    p.plate(delay1.x + 2, split + 4, delay1.right + 1, plate_bottom)
    p.plate(delay1.right + 5, plate_top, right - 4, plate_bottom)

    # Big knobs: scale, value window, name below.
    for name, widget in knobs.items():
        cx, cy = layout.big_knob_centre(widget)
        box = layout.big_value_box(widget)
        p.well(box.cx - 21, box.y + 2, box.cx + 21, box.bottom - 2)
        p.knob_scale(cx, cy, BIG_KNOB_BODY + 3, BIG_KNOB_BODY + 6.5, BIG_KNOB_BODY + 8.5)
        p.text(name, cx, cy + BIG_KNOB_BODY + 6)

    # Chorus panel.
    p.text("CHORUS", chorus.cx, plate_top + 6, TITLE_HEIGHT, TITLE_INK, weight=1.0, tracking=2.2)
    display = layout.chorus_display
    p.well(display.x, display.y, display.right, display.bottom, radius=4, fill=SCREEN, rim=4)
    for name, widget in layout.faders:
        x, y_max, y_min = layout.fader_travel(widget)
        box = layout.fader_value_box(widget)
        p.well(box.cx - 19, box.y + 2, box.cx + 19, box.bottom - 2)
        p.text(name, x, box.bottom + 5)
        for i in range(11):
            y = y_max + (y_min - y_max) * i / 10
            long_tick = i in (0, 5, 10)
            for side in (-1, 1):
                x0 = x + side * 9
                x1 = x + side * (16 if long_tick else 13)
                p.draw.line((p.point(x0, y), p.point(x1, y)), fill=(150, 152, 150) if long_tick else (104, 106, 106),
                            width=round(1.1 * scale))
        p.well(x - 2.5, y_max - 6, x + 2.5, y_min + 6, radius=2.5, fill=(4, 4, 5), rim=1.5)
    for name, widget in layout.chorus_toggles:
        cap = fitted(widget, *TOGGLE_PICTURE)
        p.text(name, cap.cx, cap.bottom + 2.5)
    for (left_name, right_name), widget in layout.switches:
        (x0, y), (x1, _) = layout.switch_travel(widget)
        p.well(x0 - 7, y - 4, x1 + 7, y + 4, radius=4, fill=(5, 5, 6), rim=1.5)
        p.text(left_name, x0 - 13, y - LABEL_HEIGHT / 2, align="right")
        p.text(right_name, x1 + 13, y - LABEL_HEIGHT / 2, align="left")

    # Delay panels.
    for number, (panel, knob_row, toggles, readout) in enumerate(
            zip(layout.delays, layout.delay_knobs, layout.delay_toggles, layout.readouts), start=1):
        title_y = plate_top + 6 if number == 1 else split + 10
        p.text(f"DELAY {number}", panel.x + 10, title_y, TITLE_HEIGHT, TITLE_INK, weight=1.0, align="left",
               tracking=2.0)
        for name, widget in knob_row:
            cx, cy = layout.small_knob_centre(widget)
            box = layout.small_value_box(widget)
            p.well(box.cx - 19, box.y + 3, box.cx + 19, box.bottom - 2)
            p.knob_scale(cx, cy, SMALL_KNOB_BODY + 2.5, SMALL_KNOB_BODY + 5, SMALL_KNOB_BODY + 6.5)
            p.text(name, cx, cy + SMALL_KNOB_BODY + 4)
        for name, widget in toggles:
            cap = fitted(widget, *TOGGLE_PICTURE)
            p.text(name, cap.cx, cap.bottom + 2.5)
        p.well(readout.x, readout.y, readout.right, readout.bottom, radius=4, fill=READOUT_GLASS, rim=4)

    # Link row and mode buttons between the two delay panels.
    caps = [fitted(widget, *TOGGLE_PICTURE) for widget in layout.link_toggles]
    label_top = max(cap.bottom for cap in caps) + 3
    p.draw.rounded_rectangle(p.box(caps[0].x - 14, caps[0].y - 9, caps[-1].right + 14, label_top + LABEL_HEIGHT + 6),
                             radius=5 * scale, outline=(96, 100, 106), width=round(1.1 * scale))
    for name, cap in zip(["TIME", "REPEAT", "PAN", "MIX"], caps):
        p.text(name, cap.cx, label_top)
    for name, widget in layout.mode_buttons:
        picture = fitted(widget, *MODE_PICTURE, left_aligned=True)
        p.text(name, picture.cx, picture.bottom + 2, height=6.5, tracking=1.4)

    return downsample(canvas, (width, height))


def write_editor_background(layout):
    picture = editor_background_picture(layout)
    target = os.path.join(IMAGES, "editor", "editor_background.jpg")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    picture.save(target, "JPEG", quality=90, progressive=True, optimize=True, subsampling=0)



# ---------------------------------------------------------------------------------------
# Information picture: shown at 0.4 of its size, the version drawn over it at (370, 63)
# ---------------------------------------------------------------------------------------

INFO_SIZE = (1088, 1354)
INFO_SCALE = 0.4
VERSION_BOX = (370, 63, 50, 50)  # window coordinates of the version text's box
VERSION_TEXT_HEIGHT = 14
VERSION_LABEL_GAP = 26  # picture pixels between the printed word and the drawn version number


def draw_segment_text(draw, text, x, baseline, height, colour, scale=1):
    """Text in the seven-segment face's own outlines, `height` being the digit height."""
    outlines = segment_outlines()
    table = glyph_segments()
    unit = height / SEG_TOP
    for character in text:
        for segment in table[character].split():
            draw.polygon([((x + px * unit) * scale, (baseline - py * unit) * scale) for px, py in outlines[segment]],
                         fill=colour)
        x += GLYPH_ADVANCE * unit


def info_picture():
    scale = 2
    width, height = INFO_SIZE
    canvas = brushed_metal((width * scale, height * scale), (34, 36, 40), (14, 15, 17), 21, depth=6)
    p = PanelPainter(canvas, scale, 0)

    margin = 90
    p.text("VORQ", margin, 120, 120, TITLE_INK, weight=1.15, align="left", tracking=2.0)
    p.text("STEREO CHORUS / DELAY", margin + 4, 282, 30, DIM_INK, weight=0.9, align="left", tracking=1.8)

    version_x = VERSION_BOX[0] / INFO_SCALE
    version_mid = (VERSION_BOX[1] + VERSION_BOX[3] / 2) / INFO_SCALE
    label_height = VERSION_TEXT_HEIGHT / INFO_SCALE * 0.62
    p.text("VERSION", version_x - VERSION_LABEL_GAP, version_mid - label_height / 2, label_height, (150, 150, 150), weight=0.9,
           align="right")

    p.draw.line(p.box(margin, 356, width - margin, 357.5), fill=(78, 82, 88))

    screen = (margin, 420, width - margin, 760)
    p.well(*screen, radius=10, fill=SCREEN, rim=10)
    trace_size = (screen[2] - screen[0], screen[3] - screen[1])
    trace = glowing_trace(trace_size, scale, 0.2, SCREEN)
    canvas.paste(trace, (screen[0] * scale, screen[1] * scale))
    p.draw = ImageDraw.Draw(canvas)

    readout = (margin, 830, width - margin, 1030)
    p.well(*readout, radius=10, fill=READOUT_GLASS, rim=10)
    glow_layer = Image.new("L", canvas.size, 0)
    draw_segment_text(ImageDraw.Draw(glow_layer), "0400", margin + 70, 985, 120, 255, scale)
    draw_text(ImageDraw.Draw(glow_layer), scale, "MS", margin + 590, 955, 30, 255, weight=1.1)
    for i, level in enumerate((1.0, 0.72, 0.5, 0.34, 0.22)):
        x = margin + 700 + i * 40
        ImageDraw.Draw(glow_layer).rounded_rectangle(
            (x * scale, (985 - 120 * level) * scale, (x + 22) * scale, 985 * scale), radius=4 * scale, fill=255)
    halo = glow_layer.filter(ImageFilter.GaussianBlur(8 * scale))
    canvas.paste(tinted(halo, READOUT_RED, 0.8), (0, 0), halo)
    canvas.paste(READOUT_RED, (0, 0), glow_layer)
    p.draw = ImageDraw.Draw(canvas)

    logo = Image.new("L", (120 * scale, 120 * scale), 0)
    icon_home(ImageDraw.Draw(logo), logo.width, logo.height)
    logo_x = width // 2 - 60
    canvas.paste(DIM_INK, (logo_x * scale, 1130 * scale), logo)
    p.text("QUENDAL", width / 2, 1272, 26, DIM_INK, weight=0.9, tracking=2.4)

    return downsample(canvas, INFO_SIZE).convert("RGBA")


def write_info_picture():
    save_png(info_picture(), "info", "info_picture.png")


def main():
    write_control_pictures()
    write_menu_pictures()
    write_chorus_frames()
    write_editor_background(Layout())
    write_info_picture()
    build_font()


if __name__ == "__main__":
    main()
