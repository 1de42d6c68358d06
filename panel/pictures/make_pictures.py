#!/usr/bin/env python3
"""Draws the pictures of Pelorin2 (standard library only) and writes them as
PNG files: the program icon, the button glyphs, the running strip's icon, the
noise picture, and the desktop icons (48 x 48 PNG and a scalable SVG).

    python3 panel/pictures/make_pictures.py      # rewrites the files in place

The results are committed; run this again only to change a picture.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(os.path.dirname(HERE), "data")
APP_ID = "org.pelorin.Pelorin2"

# The sixteen colours of the classic palette, by one-letter name; '.' is
# transparent. A picture may add colours of its own (at most 16 in all).
COLOURS = {
    "k": (0, 0, 0), "m": (128, 0, 0), "g": (0, 128, 0), "o": (128, 128, 0),
    "n": (0, 0, 128), "p": (128, 0, 128), "t": (0, 128, 128), "s": (192, 192, 192),
    "d": (128, 128, 128), "r": (255, 0, 0), "l": (0, 255, 0), "y": (255, 255, 0),
    "b": (0, 0, 255), "f": (255, 0, 255), "a": (0, 255, 255), "w": (255, 255, 255),
}


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def write_indexed_png(path, rows, extra_colours=None):
    """rows: strings of colour letters, all of one length; at most 16 colours."""
    colours = dict(COLOURS)
    colours.update(extra_colours or {})
    width, height = len(rows[0]), len(rows)
    assert all(len(r) == width for r in rows), path
    used = sorted(set("".join(rows)), key=lambda c: (c != ".", c))
    assert len(used) <= 16, (path, used)
    index = {c: i for i, c in enumerate(used)}
    palette = b"".join(bytes(colours.get(c, (192, 192, 192))) for c in used)
    raw = bytearray()
    for r in rows:
        raw.append(0)
        nibbles = [index[c] for c in r] + [0] * (width % 2)
        raw.extend((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, len(nibbles), 2))
    out = b"\x89PNG\r\n\x1a\n"
    out += png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 4, 3, 0, 0, 0))
    out += png_chunk(b"PLTE", palette)
    if "." in index:
        out += png_chunk(b"tRNS", bytes([0 if c == "." else 255 for c in used]))
    out += png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    out += png_chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(out)


def write_rgba_png(path, pixels, width, height):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixels[y * width + x])
    out = b"\x89PNG\r\n\x1a\n"
    out += png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    out += png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    out += png_chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(out)


# Shapes in unit coordinates (0..1 across the picture), painted in order.
def inside_round_rect(x, y, s):
    x0, y0, x1, y1, r = s["rect"]
    if not (x0 <= x <= x1 and y0 <= y <= y1):
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def inside_polygon(x, y, points):
    hit = False
    for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            hit = not hit
    return hit


def shape_colour(shapes, x, y):
    colour = None
    for s in shapes:
        kind = s["kind"]
        if kind == "roundrect":
            if inside_round_rect(x, y, s):
                colour = s["fill"]
            elif s.get("outline") and inside_round_rect(x, y, dict(s, rect=grow(s["rect"], s["width"]))):
                colour = s["outline"]
        elif kind == "circle":
            cx, cy, r = s["centre"]
            d = math.hypot(x - cx, y - cy)
            if d <= r:
                colour = s["fill"]
            elif s.get("outline") and d <= r + s["width"]:
                colour = s["outline"]
        elif kind == "polyline":
            pts = s["points"]
            if any(distance_to_segment(x, y, *a, *b) <= s["width"] / 2 for a, b in zip(pts, pts[1:])):
                colour = s["colour"]
        elif kind == "polygon":
            if inside_polygon(x, y, s["points"]):
                colour = s["fill"]
    return colour


def grow(rect, w):
    x0, y0, x1, y1, r = rect
    return (x0 - w, y0 - w, x1 + w, y1 + w, r + w)


def sine_points(x0, x1, mid, amp, n=48):
    return [(x0 + (x1 - x0) * i / n, mid - amp * math.sin(2 * math.pi * i / n)) for i in range(n + 1)]


# The program icon: a small generator front panel with a sine on its screen.
ICON = [
    {"kind": "roundrect", "rect": (0.08, 0.12, 0.92, 0.90, 0.08), "fill": "s", "outline": "k", "width": 0.04},
    {"kind": "roundrect", "rect": (0.16, 0.20, 0.84, 0.54, 0.02), "fill": "k"},
    {"kind": "polyline", "points": sine_points(0.20, 0.80, 0.37, 0.12), "colour": "l", "width": 0.07},
    {"kind": "circle", "centre": (0.66, 0.72, 0.11), "fill": "d", "outline": "k", "width": 0.035},
    {"kind": "polyline", "points": [(0.66, 0.72), (0.72, 0.64)], "colour": "r", "width": 0.06},
    {"kind": "circle", "centre": (0.26, 0.72, 0.06), "fill": "r", "outline": "m", "width": 0.025},
    {"kind": "roundrect", "rect": (0.38, 0.67, 0.48, 0.77, 0.01), "fill": "n"},
]

# The running strip's icon: a loudspeaker sending out sound.
STRIP = [
    {"kind": "polygon", "points": [(0.12, 0.38), (0.30, 0.38), (0.52, 0.16), (0.52, 0.84), (0.30, 0.62), (0.12, 0.62)], "fill": "k"},
    {"kind": "polygon", "points": [(0.16, 0.42), (0.31, 0.42), (0.48, 0.25), (0.48, 0.75), (0.31, 0.58), (0.16, 0.58)], "fill": "d"},
] + [
    {"kind": "polyline", "points": [(0.50 + r * math.cos(a / 10), 0.5 + r * math.sin(a / 10)) for a in range(-8, 9)],
     "colour": c, "width": 0.07}
    for r, c in ((0.16, "g"), (0.27, "g"), (0.38, "l"))
]


def render_indexed(shapes, size, background="."):
    rows = []
    for y in range(size):
        row = ""
        for x in range(size):
            c = shape_colour(shapes, (x + 0.5) / size, (y + 0.5) / size)
            row += c or background
        rows.append(row)
    return rows


def render_rgba(shapes, size, samples=4):
    pixels = []
    for y in range(size):
        for x in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    c = shape_colour(shapes, (x + (sx + 0.5) / samples) / size, (y + (sy + 0.5) / samples) / size)
                    if c:
                        r, g, b = COLOURS[c]
                        acc[0] += r; acc[1] += g; acc[2] += b; acc[3] += 255
            n = samples * samples
            if acc[3]:
                cover = acc[3] // 255
                pixels.append((acc[0] // cover, acc[1] // cover, acc[2] // cover, acc[3] // n))
            else:
                pixels.append((0, 0, 0, 0))
    return pixels


def svg(shapes, size=48):
    def hexc(c):
        return "#%02x%02x%02x" % COLOURS[c]

    def u(v):
        return "%.2f" % (v * size)

    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (size, size, size, size)]
    for s in shapes:
        k = s["kind"]
        if k == "roundrect":
            x0, y0, x1, y1, r = s["rect"]
            if s.get("outline"):
                w = s["width"]
                parts.append('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"/>' % (
                    u(x0 - w), u(y0 - w), u(x1 - x0 + 2 * w), u(y1 - y0 + 2 * w), u(r + w), hexc(s["outline"])))
            parts.append('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"/>' % (
                u(x0), u(y0), u(x1 - x0), u(y1 - y0), u(r), hexc(s["fill"])))
        elif k == "circle":
            cx, cy, r = s["centre"]
            if s.get("outline"):
                parts.append('<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (u(cx), u(cy), u(r + s["width"]), hexc(s["outline"])))
            parts.append('<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (u(cx), u(cy), u(r), hexc(s["fill"])))
        elif k == "polyline":
            pts = " ".join("%s,%s" % (u(x), u(y)) for x, y in s["points"])
            parts.append('<polyline points="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"/>' % (
                pts, hexc(s["colour"]), u(s["width"])))
        elif k == "polygon":
            pts = " ".join("%s,%s" % (u(x), u(y)) for x, y in s["points"])
            parts.append('<polygon points="%s" fill="%s"/>' % (pts, hexc(s["fill"])))
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


# Glyphs, drawn pixel by pixel.
GLYPHS = {
    # SpeedButton6 and SpeedButton7 (13 x 13): a dark-cyan arrow pointing left.
    "enter.png": ([
        ".............",
        ".....k.......",
        "....kk.......",
        "...kck.......",
        "..kcckkkkkkk.",
        ".kccccccccck.",
        "kcccccccccck.",
        ".kccccccccck.",
        "..kcckkkkkkk.",
        "...kck.......",
        "....kk.......",
        ".....k.......",
        ".............",
    ], {"c": (0, 191, 191)}),
    # BitBtn2 and BitBtn3: a white hand above a dark-blue bar.
    "apply.png": ([
        "................",
        "......kk........",
        ".....kwwk.......",
        ".....kwwk.......",
        ".....kwwkkk.....",
        ".....kwwkwwkk...",
        "..kk.kwwkwwkwk..",
        ".kwwkkwwwwwwwwk.",
        ".kwwwkwwwwwwwwk.",
        "..kwwwwwwwwwwwk.",
        "...kwwwwwwwwwk..",
        "....kwwwwwwwk...",
        ".....kkkkkkk....",
        "................",
        ".BBBBBBBBBBBBBB.",
        ".BBBBBBBBBBBBBB.",
    ], {"B": (0, 0, 191)}),
    # SpeedButton1: close the program.
    "close.png": ([
        "................",
        ".mm..........mm.",
        ".mrm........mrm.",
        "..mrm......mrm..",
        "...mrm....mrm...",
        "....mrm..mrm....",
        ".....mrmmrm.....",
        "......mrrm......",
        "......mrrm......",
        ".....mrmmrm.....",
        "....mrm..mrm....",
        "...mrm....mrm...",
        "..mrm......mrm..",
        ".mrm........mrm.",
        ".mm..........mm.",
        "................",
    ], None),
    # SpeedButton8: a dark-red arrow head pointing left.
    "hide.png": ([
        "................",
        "..........m.....",
        ".........mm.....",
        "........mmm.....",
        ".......mmmm.....",
        "......mmmmm.....",
        ".....mmmmmm.....",
        "....mmmmmmm.....",
        "....mmmmmmm.....",
        ".....mmmmmm.....",
        "......mmmmm.....",
        ".......mmmm.....",
        "........mmm.....",
        ".........mm.....",
        "..........m.....",
        "................",
    ], None),
    # SpeedButton5: crossed tools, a screwdriver over a wrench.
    "extra.png": ([
        "................",
        ".ss..........yy.",
        "s..s........yyy.",
        "s...s......yyy..",
        ".s..ds....yyy...",
        "..ssdds..kyy....",
        "....dddskkk.....",
        ".....dddkk......",
        "......dkdd......",
        ".....kkkddd.....",
        "....kkk.sddds...",
        "...ddd...sdds...",
        "..ddd.....s..s..",
        ".ddd.......s..s.",
        ".dd.........ss..",
        "................",
    ], None),
    # SpeedButton3: a list to pick from.
    "subrange.png": ([
        "................",
        ".kkkkkkkkkkkkkk.",
        ".kwwwwwwwwkdddk.",
        ".kwnnnnnnwkdkdk.",
        ".kwwwwwwwwkdddk.",
        ".kkkkkkkkkkkkkk.",
        ".kwwwwwwwwwwwwk.",
        ".kwnnnnnnnnwwwk.",
        ".kwwwwwwwwwwwwk.",
        ".kwnnnnnnwwwwwk.",
        ".kwwwwwwwwwwwwk.",
        ".kwnnnnnnnnnwwk.",
        ".kwwwwwwwwwwwwk.",
        ".kwnnnnnwwwwwwk.",
        ".kwwwwwwwwwwwwk.",
        ".kkkkkkkkkkkkkk.",
    ], None),
    # SpeedButton4: about the program.
    "about.png": ([
        ".....nnnnnn.....",
        "...nnbbbbbbnn...",
        "..nbbbbbbbbbbn..",
        ".nbbbbbwwbbbbbn.",
        ".nbbbbbwwbbbbbn.",
        "nbbbbbbbbbbbbbbn",
        "nbbbbbwwwbbbbbbn",
        "nbbbbbbwwbbbbbbn",
        "nbbbbbbwwbbbbbbn",
        "nbbbbbbwwbbbbbbn",
        "nbbbbbbwwbbbbbbn",
        ".nbbbbbwwbbbbbn.",
        ".nbbbbwwwwbbbbn.",
        "..nbbbbbbbbbbn..",
        "...nnbbbbbbnn...",
        ".....nnnnnn.....",
    ], None),
    # TForm2's OK button: a check mark.
    "ok.png": ([
        "................",
        "..............g.",
        ".............gl.",
        "............gll.",
        "...........gllg.",
        "..........gllg..",
        ".g.......gllg...",
        ".lg.....gllg....",
        ".llg...gllg.....",
        ".glllggllg......",
        "..gllllllg......",
        "...gllllg.......",
        "....gllg........",
        ".....gg.........",
        "................",
        "................",
    ], None),
}


def minimise_glyph():
    """SpeedButton2 (20 x 20): a window going down to a bar."""
    rows = [["."] * 20 for _ in range(20)]
    for y in range(2, 9):  # an arrow pointing down onto the bar
        for x in (9, 10):
            rows[y][x] = "n"
    for i, y in enumerate(range(8, 14)):
        for x in range(4 + i, 16 - i):
            rows[y][x] = "n"
    for y in (15, 16):
        for x in range(3, 17):
            rows[y][x] = "k"
    return ["".join(r) for r in rows]


def button_glyph(kind, size=24):
    """The start and stop buttons' pictures: a play triangle and a stop square."""
    rows = []
    for y in range(size):
        row = ""
        for x in range(size):
            px, py = (x + 0.5) / size, (y + 0.5) / size
            if kind == "start":
                inner = inside_polygon(px, py, [(0.30, 0.20), (0.30, 0.80), (0.82, 0.50)])
                outer = inside_polygon(px, py, [(0.24, 0.11), (0.24, 0.89), (0.90, 0.50)])
                row += "l" if inner else ("g" if outer else ".")
            else:
                inner = 0.26 <= px <= 0.74 and 0.26 <= py <= 0.74
                outer = 0.18 <= px <= 0.82 and 0.18 <= py <= 0.82
                row += "r" if inner else ("m" if outer else ".")
        rows.append(row)
    return rows


def noise_picture(width=204, height=133):
    """Image3's stored picture: a blue random trace on black, thin silver
    lines along its left and top edges."""
    state = 0x2F6B1D3
    def draw(n):
        nonlocal state
        state = (state * 134775813 + 1) & 0xFFFFFFFF
        return (n * state) >> 32
    grid = [["k"] * width for _ in range(height)]
    mid = height // 2
    previous = mid
    for x in range(1, width):
        y = mid + draw(81) - 40 if draw(4) else mid + draw(111) - 55
        y = min(max(y, 2), height - 3)
        lo, hi = sorted((previous, y))
        for yy in range(lo, hi + 1):
            grid[yy][x] = "b"
        previous = y
    for x in range(width):
        grid[0][x] = "s"
    for y in range(height):
        grid[y][0] = "s"
    return ["".join(r) for r in grid]


def main():
    for name, (rows, extra) in GLYPHS.items():
        write_indexed_png(os.path.join(HERE, name), rows, extra)
    write_indexed_png(os.path.join(HERE, "minimise.png"), minimise_glyph())
    write_indexed_png(os.path.join(HERE, "start.png"), button_glyph("start"))
    write_indexed_png(os.path.join(HERE, "stop.png"), button_glyph("stop"))
    write_indexed_png(os.path.join(HERE, "program.png"), render_indexed(ICON, 32))
    write_indexed_png(os.path.join(HERE, "strip.png"), render_indexed(STRIP, 32))
    write_indexed_png(os.path.join(HERE, "noise.png"), noise_picture())

    icons = os.path.join(DATA, "icons", "hicolor")
    os.makedirs(os.path.join(icons, "48x48", "apps"), exist_ok=True)
    os.makedirs(os.path.join(icons, "scalable", "apps"), exist_ok=True)
    write_rgba_png(os.path.join(icons, "48x48", "apps", APP_ID + ".png"), render_rgba(ICON, 48), 48, 48)
    with open(os.path.join(icons, "scalable", "apps", APP_ID + ".svg"), "w") as f:
        f.write(svg(ICON))


if __name__ == "__main__":
    main()
