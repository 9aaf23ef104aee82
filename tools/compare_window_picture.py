#!/usr/bin/env python3
"""Compares a picture of the main window with the README's, as tools/screenshots.sh --check does.

    compare_window_picture.py EXPECTED.png ACTUAL.png

The two must show the same window: the same layout, the same colours, the same captions. Only the
rasterisation of the glyphs may differ, as it does between two versions of the same font (Debian
12's and 13's Liberation Sans draw the same caption a pixel wider here, a shade lighter there).

How: every pixel is compared exactly, except inside the ink of a caption. The captions lie in the
caption areas below (each on a plain background in the expected picture); in each area the ink
is what differs from that background, and the ink's bounding box grown by SLACK pixels is the
caption's box. Inside a caption's box the two pictures must have the same background, ink of the
same colour, the ink's bounding box within SLACK pixels, the same number of strokes from left to
right (runs of columns with ink) at the same places within SLACK pixels, the same shape (every
inked pixel of each within a pixel of one of the other's), and about as much ink.

Why that still catches what matters:
- A control moved by a pixel or more, or missing: its edges, bevels and fill lie outside the
  caption boxes (the areas hold the captions alone), so they are compared pixel for pixel. A
  caption moved by more than SLACK pixels leaves its box, and its ink is then compared exactly
  too; a caption moved by two pixels moves its bounding box, its strokes and its shape by as
  much.
- A changed colour: of a control, outside the boxes, pixel for pixel; of a caption's ink or
  background, by the colour compared inside the box.
- A missing, longer, shorter or changed caption: no ink, ink outside the box, another bounding
  box, other strokes, or another shape (an "e" for an "o" puts its bar where the "o" has none),
  and a bold one turned regular has much less ink.
Exit status 0 when the pictures match, 1 when they do not (with the reasons), 2 on a bad call.
"""

import subprocess
import sys
from collections import Counter

# The areas of the main window's client area (x, y, width, height) that hold a caption, each on
# a background of one colour, without a control's edge or a focus frame: the controls' faces
# around the captions, the labels' fills, the form's gray around the dashed lines.
CAPTION_AREAS = {
    'row 1 "Click Me"': (144, 50, 63, 19),
    '"Help"': (534, 53, 37, 22),
    "the line under row 1": (7, 84, 596, 9),
    "the company's notice": (344, 128, 273, 33),
    'row 2 "Click Me"': (212, 130, 63, 19),
    "the line under row 2": (7, 164, 608, 10),
    'row 3 "Click Me"': (340, 210, 63, 19),
    "the line under row 3": (7, 252, 616, 10),
    "the banner": (120, 292, 321, 20),
    'row 4 "Click Me"': (504, 298, 63, 19),
    '"Enter Four Sentences"': (223, 334, 186, 16),
    '"Go"': (223, 350, 186, 19),
}

# How far (pixels) a caption's ink may reach beyond the expected ink, and its strokes move.
SLACK = 2
# A pixel is ink when it is at least this far from the background towards the ink's colour.
INK_COVERAGE = 0.5
# How far (pixels) an inked pixel of either picture may be from the nearest of the other's.
SHAPE_SLACK = 1
# How much more or less ink (the sum of every pixel's coverage) a caption may have: the dashed
# lines, bold, lose a quarter of theirs from Debian 12's fonts to Debian 13's.
INK_AMOUNT = 0.3


class Picture:
    def __init__(self, path):
        size = subprocess.run(["identify", "-format", "%w %h", path + "[0]"], capture_output=True,
                              text=True, check=True).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.data = subprocess.run(["convert", path + "[0]", "-alpha", "off", "-depth", "8", "rgb:-"],
                                   capture_output=True, check=True).stdout
        if len(self.data) != 3 * self.width * self.height:
            raise ValueError(f"{path}: not {self.width} x {self.height} pixels of RGB")

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])


def pixels(box):
    x, y, w, h = box
    return ((i, j) for j in range(y, y + h) for i in range(x, x + w))


def distance(a, b):
    return max(abs(p - q) for p, q in zip(a, b))


def coverage(colour, background, ink):
    """How far colour lies from the background towards the ink, from 0 to 1."""
    d = [i - b for i, b in zip(ink, background)]
    norm = sum(v * v for v in d)
    return max(0.0, min(1.0, sum((c - b) * v for c, b, v in zip(colour, background, d)) / norm))


class Caption:
    """The ink of one caption area of a picture, measured against the expected background and
    ink colour, inside the given box."""

    def __init__(self, picture, box, background, ink):
        self.background = Counter(picture.pixel(x, y) for x, y in pixels(box)).most_common(1)[0][0]
        covered = {(x, y): coverage(picture.pixel(x, y), background, ink) for x, y in pixels(box)}
        self.amount = sum(covered.values())
        inked = [p for p, c in covered.items() if c >= INK_COVERAGE]
        self.inked = set(inked)
        self.ink = max((picture.pixel(x, y) for x, y in inked),
                       key=lambda c: distance(c, background), default=None)
        self.bounds = None
        self.strokes = []
        if inked:
            xs = [x for x, _ in inked]
            ys = [y for _, y in inked]
            self.bounds = (min(xs), min(ys), max(xs), max(ys))
            columns = sorted(set(xs))
            start = columns[0]
            for before, column in zip(columns, columns[1:] + [None]):
                if column != before + 1:
                    self.strokes.append((start, before))
                    start = column


def compare(expected, actual):
    """The reasons why the actual picture is not the expected one; none when it is."""
    if (expected.width, expected.height) != (actual.width, actual.height):
        return [f"the picture is {actual.width} x {actual.height} pixels, not {expected.width} x {expected.height}"]
    reasons = []
    free = set()
    for name, area in CAPTION_AREAS.items():
        x, y, w, h = area
        background = Counter(expected.pixel(i, j) for i, j in pixels(area)).most_common(1)[0][0]
        strongest = max((expected.pixel(i, j) for i, j in pixels(area)), key=lambda c: distance(c, background))
        if distance(strongest, background) < 64:
            reasons.append(f"{name}: the expected picture has no caption at {area}")
            continue
        left, top, right, bottom = Caption(expected, area, background, strongest).bounds
        box = (max(x, left - SLACK), max(y, top - SLACK))
        box += (min(x + w, right + SLACK + 1) - box[0], min(y + h, bottom + SLACK + 1) - box[1])
        free.update(pixels(box))
        want = Caption(expected, box, background, strongest)
        have = Caption(actual, box, background, strongest)
        if have.background != want.background:
            reasons.append(f"{name}: background {have.background}, not {want.background}")
            continue
        if have.bounds is None:
            reasons.append(f"{name}: no caption in {box}")
            continue
        if distance(have.ink, want.ink) > 24:
            reasons.append(f"{name}: ink of colour {have.ink}, not {want.ink}")
        if max(abs(p - q) for p, q in zip(have.bounds, want.bounds)) > SLACK:
            reasons.append(f"{name}: the ink spans {have.bounds}, not {want.bounds} (left, top, right, bottom)")
        if len(have.strokes) != len(want.strokes):
            reasons.append(f"{name}: {len(have.strokes)} strokes from left to right, not {len(want.strokes)}")
        else:
            moved = [(h, w) for h, w in zip(have.strokes, want.strokes)
                     if max(abs(h[0] - w[0]), abs(h[1] - w[1])) > SLACK]
            if moved:
                reasons.append(f"{name}: strokes at columns {moved[0][0]}, not {moved[0][1]}")
        stray = [p for a, b in ((have, want), (want, have)) for p in sorted(a.inked)
                 if not any((p[0] + dx, p[1] + dy) in b.inked
                            for dx in range(-SHAPE_SLACK, SHAPE_SLACK + 1) for dy in range(-SHAPE_SLACK, SHAPE_SLACK + 1))]
        if stray:
            reasons.append(f"{name}: not the same shape: {len(stray)} inked pixels further than {SHAPE_SLACK} "
                           f"from the other picture's ink, the first at {stray[0]}")
        if abs(have.amount - want.amount) > INK_AMOUNT * want.amount:
            reasons.append(f"{name}: {have.amount:.0f} pixels' worth of ink, not about {want.amount:.0f}")
    differing = [(x, y) for y in range(expected.height) for x in range(expected.width)
                 if (x, y) not in free and expected.pixel(x, y) != actual.pixel(x, y)]
    if differing:
        xs = [x for x, _ in differing]
        ys = [y for _, y in differing]
        reasons.append(f"{len(differing)} pixels outside the captions differ, between ({min(xs)}, {min(ys)}) "
                       f"and ({max(xs)}, {max(ys)})")
    return reasons


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    reasons = compare(Picture(sys.argv[1]), Picture(sys.argv[2]))
    for reason in reasons:
        print(reason)
    return 1 if reasons else 0


if __name__ == "__main__":
    sys.exit(main())
