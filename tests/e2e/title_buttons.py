"""The buttons a window's title bar shows on the screen, where the program draws its title bars
itself (Qt's own decoration on a Wayland desktop that draws none: weston, mutter, GNOME Shell).

place() finds where a window of a known size lies on the screen: the place of that size holding
the most pixels that changed between a screenshot without the window and one with it (a window
that the compositor placed anywhere, over other windows that may change a little meanwhile).

glyphs() reads the top strip of that place, the title bar: the pixels there of another colour
than the strip's own are its ink, gathered into blobs of columns; the right end of a title bar
holds its buttons' glyphs, the close glyph rightmost. buttons() counts the glyphs that lie
within the buttons' reach of the close glyph: the main window's must be three (minimise,
maximise, close), which gives the buttons' pitch; a dialog's only the close glyph.
"""

import itertools
import operator


def changed_counts(before, after, step):
    """The summed-area table of the changed pixels on a grid of step screen pixels."""
    w, h = before.width // step, before.height // step
    stride = before.width * 3
    table = [[0] * (w + 1)]
    for j in range(h):
        y = j * step
        a = before.rgb[y * stride:(y + 1) * stride]
        b = after.rgb[y * stride:(y + 1) * stride]
        if a == b:
            row = [0] * w
        else:
            row = [a[k:k + 3] != b[k:k + 3] for k in range(0, w * step * 3, step * 3)]
        table.append(list(map(operator.add, table[-1], itertools.accumulate(row, initial=0))))
    return table


def place(before, after, size, step):
    """Where (x, y, w, h, in screen pixels) a window of size (w, h, in the desktop's units; step
    screen pixels each) is on the screen after, or None when no place of that size changed for
    the most part (seven in ten of its pixels)."""
    table = changed_counts(before, after, step)
    gh, gw = len(table) - 1, len(table[0]) - 1
    w, h = min(size[0], gw), min(size[1], gh)
    best, where = -1, None
    for y in range(0, gh - h + 1):
        top, bottom = table[y], table[y + h]
        sums = [bottom[x + w] - bottom[x] - top[x + w] + top[x] for x in range(0, gw - w + 1)]
        m = max(sums)
        if m > best:
            best, where = m, (sums.index(m), y)
    if where is None or best < 0.7 * w * h:
        return None
    return (where[0] * step, where[1] * step, w * step, h * step)


def ground(shot, rect, bar, scale):
    """The colour of most of the title bar's pixels (a row through its middle)."""
    x0, y0, w, _ = rect
    y = y0 + bar * scale // 2
    counts = {}
    for x in range(x0 + 4 * scale, x0 + w - 4 * scale):
        p = shot.pixel(x, y)
        counts[p] = counts.get(p, 0) + 1
    return max(counts, key=counts.get) if counts else None


def glyphs(shot, rect, bar, scale, reach=140):
    """The ink blobs (left, top, right, bottom, screen pixels, right and bottom inclusive) in the
    right end (reach of the desktop's units) of the title bar bar units high at the top of rect,
    rightmost first. The strip leaves out the window's outline and rounded corners."""
    x0, y0, w, _ = rect
    inset = 4 * scale
    left = max(x0 + inset, x0 + w - reach * scale)
    right = min(shot.width, x0 + w - inset)
    top, bottom = y0 + inset, min(shot.height, y0 + bar * scale - inset)
    if right <= left or bottom <= top:
        return []
    counts = {}
    for y in range(top, bottom):
        for x in range(left, right):
            p = shot.pixel(x, y)
            counts[p] = counts.get(p, 0) + 1
    ground = max(counts, key=counts.get)
    ink = [[x for x in range(left, right)
            if max(abs(c - g) for c, g in zip(shot.pixel(x, y), ground)) > 24] for y in range(top, bottom)]
    columns = sorted({x for row in ink for x in row})
    blobs = []
    for x in columns:
        if blobs and x - blobs[-1][1] <= 2 * scale:
            blobs[-1][1] = x
        else:
            blobs.append([x, x])
    found = []
    for a, b in blobs:
        rows = [top + i for i, row in enumerate(ink) if any(a <= x <= b for x in row)]
        found.append((a, rows[0], b, rows[-1]))
    return found[::-1]


def blob_text(b):
    return "%dx%d+%d+%d" % (b[2] - b[0] + 1, b[3] - b[1] + 1, b[0], b[1])


def buttons(blobs, rect, scale, pitch=None):
    """The button glyphs in the title bar: the close glyph (the rightmost blob, glyph-sized, near
    the window's right edge) and the blobs left of it within the buttons' reach, pitch screen
    pixels each (the main window's spacing; two and a half pitches before the close glyph).
    Gives the glyphs, rightmost first, or [] when no close glyph is there."""
    if not blobs:
        return []
    close = blobs[0]
    cw, ch = close[2] - close[0] + 1, close[3] - close[1] + 1
    if not (3 * scale <= cw <= 20 * scale and 3 * scale <= ch <= 20 * scale):
        return []
    if rect[0] + rect[2] - close[2] > 40 * scale:
        return []
    reach = 2.5 * (pitch or 23 * scale)
    centre = (close[0] + close[2]) / 2
    return [close] + [b for b in blobs[1:] if centre - (b[0] + b[2]) / 2 <= reach
                      and b[2] - b[0] + 1 <= 20 * scale and b[3] - b[1] + 1 <= 20 * scale]
