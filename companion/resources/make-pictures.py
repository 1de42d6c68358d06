#!/usr/bin/env python3
"""Draws Tirvel's pictures: bitmap 130 (87 x 57, 24-bit BMP), icons 107
(32 x 32 and 16 x 16) and 108 (16 x 16) as 16-colour PNGs, and the 48 x 48
desktop icon. Each shows a red sine over a green square wave on grey.
Run from anywhere; writes beside itself and into ../data/icons/."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ICONS = os.path.join(HERE, "..", "data", "icons")

# The 16 colours of the classic icon palette.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_GREEN, GREY, DARK_GREY, RED, WHITE = 0, 2, 7, 8, 9, 15
CLEAR = None  # transparent in icons


def canvas(width, height, fill):
    return [[fill] * width for _ in range(height)]


def dot(image, x, y, colour, thick):
    h, w = len(image), len(image[0])
    for dy in range(thick):
        for dx in range(thick):
            px, py = x + dx - thick // 2, y + dy - thick // 2
            if 0 <= px < w and 0 <= py < h:
                image[py][px] = colour


def waves(image, left, top, width, height, periods, thick, square, sine):
    """A square wave, then a sine over it, both `periods` long over `width`."""
    mid = top + (height - 1) / 2.0
    amp = (height - 1) / 2.0 - thick / 2.0
    period = width / periods
    prev = None
    for x in range(left, left + width):
        phase = ((x - left) / period) % 1.0
        y = round(mid - amp if phase < 0.5 else mid + amp)
        if prev is not None and prev != y:
            for yy in range(min(prev, y), max(prev, y) + 1):
                dot(image, x, yy, square, thick)
        dot(image, x, y, square, thick)
        prev = y
    prev = None
    for x in range(left, left + width):
        y = round(mid - amp * 0.8 * math.sin(2 * math.pi * (x - left) / period))
        if prev is not None:
            for yy in range(min(prev, y), max(prev, y) + 1):
                dot(image, x, yy, sine, thick)
        dot(image, x, y, sine, thick)
        prev = y


def write_bmp(path, image):
    """24-bit bottom-up BMP; `image` holds palette indices."""
    h, w = len(image), len(image[0])
    stride = (w * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(image):
        line = bytearray()
        for index in row:
            r, g, b = PALETTE[index]
            line += bytes((b, g, r))
        pixels += line + bytes(stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def write_png_16(path, image):
    """4-bit palette PNG of at most 15 of the 16 colours; the last palette
    slot is transparent and takes the CLEAR pixels."""
    used = sorted({p for row in image for p in row if p is not CLEAR})
    assert len(used) <= 15, "one slot stays for transparency"
    slots = used + [None]
    index = {p: i for i, p in enumerate(used)}
    h, w = len(image), len(image[0])
    raw = bytearray()
    for row in image:
        raw.append(0)
        values = [index.get(p, len(used)) if p is not CLEAR else len(used) for p in row]
        values += [0] * (w % 2)
        for i in range(0, len(values), 2):
            raw.append((values[i] << 4) | values[i + 1])
    plte = b"".join(bytes(PALETTE[p]) if p is not None else b"\0\0\0" for p in slots)
    trns = bytes([255] * len(used) + [0])
    data = (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 4, 3, 0, 0, 0)) +
            png_chunk(b"PLTE", plte) + png_chunk(b"tRNS", trns) +
            png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + png_chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def icon(size):
    """Grey tile with a dark frame and the two waves; transparent corners."""
    image = canvas(size, size, CLEAR)
    radius = max(2, size // 6)

    def inside(x, y):
        if not (0 <= x < size and 0 <= y < size):
            return False
        cx = min(max(x, radius), size - 1 - radius)
        cy = min(max(y, radius), size - 1 - radius)
        return math.hypot(x - cx, y - cy) <= radius + 0.3

    for y in range(size):
        for x in range(size):
            if inside(x, y):
                edge = not all(inside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                image[y][x] = DARK_GREY if edge else GREY
    margin = max(2, size // 8)
    thick = 1 if size <= 16 else 2
    waves(image, margin, margin, size - 2 * margin, size - 2 * margin, 1, thick, DARK_GREEN, RED)
    return image


def main():
    picture = canvas(87, 57, GREY)
    waves(picture, 4, 6, 79, 45, 2, 2, DARK_GREEN, RED)
    write_bmp(os.path.join(HERE, "bitmap130.bmp"), picture)
    write_png_16(os.path.join(HERE, "icon107-32.png"), icon(32))
    write_png_16(os.path.join(HERE, "icon107-16.png"), icon(16))
    write_png_16(os.path.join(HERE, "icon108-16.png"), icon(16))
    os.makedirs(os.path.join(ICONS, "48x48"), exist_ok=True)
    write_png_16(os.path.join(ICONS, "48x48", "org.pelorin.Tirvel.png"), icon(48))


if __name__ == "__main__":
    main()
