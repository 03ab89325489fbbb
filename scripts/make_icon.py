#!/usr/bin/env python3
"""Draws the game's icon: a crossing of two grey roads on grass, lane dashes, a yellow car with a
money gate's striped arm. Writes assets/icons/lanetown.svg and assets/icons/lanetown-<size>.png at
the usual desktop sizes; the PNGs are rasterised here (4 x 4 samples a pixel), with no imaging library.
"""

import argparse
import math
import pathlib
import struct
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
SAMPLES = 4

GRASS = (0x5c, 0xb8, 0x4e)
ROAD = (0x55, 0x5a, 0x62)
MARK = (0xf4, 0xf4, 0xf0)
CAR = (0xff, 0xc4, 0x1f)
GLASS = (0x2b, 0x3a, 0x4a)
STRIPE = (0xe2, 0x3b, 0x3b)

# The picture on a 1 x 1 square, later shapes on top: (kind, colour, geometry).
# "rrect": x, y, w, h, corner radius; "rect": x, y, w, h.
SHAPES = [
    ("rrect", GRASS, (0.0, 0.0, 1.0, 1.0, 0.2)),
    ("rect", ROAD, (0.37, 0.0, 0.26, 1.0)),  # the road up the middle
    ("rect", ROAD, (0.0, 0.55, 1.0, 0.26)),  # the road across
] + [
    ("rect", MARK, (0.49, y, 0.02, 0.07)) for y in (0.04, 0.16, 0.28, 0.40)  # dashes, south arm
] + [
    ("rect", MARK, (x, 0.67, 0.07, 0.02)) for x in (0.03, 0.15, 0.27, 0.68, 0.80, 0.92)
] + [
    ("rect", MARK, (0.37, 0.50, 0.26, 0.03)),  # stop line before the crossing
    ("rrect", CAR, (0.40, 0.14, 0.08, 0.16, 0.025)),  # a car driving north
    ("rect", GLASS, (0.41, 0.24, 0.06, 0.035)),
    ("rect", STRIPE, (0.52, 0.36, 0.11, 0.035)),  # the gate's arm across the north lane
    ("rect", MARK, (0.545, 0.36, 0.025, 0.035)),
    ("rect", MARK, (0.595, 0.36, 0.025, 0.035)),
]


def inside(shape, x: float, y: float) -> bool:
    kind, _, g = shape
    if kind == "rect":
        gx, gy, w, h = g
        return gx <= x < gx + w and gy <= y < gy + h
    gx, gy, w, h, r = g
    if not (gx <= x < gx + w and gy <= y < gy + h):
        return False
    # Distance past the inner rectangle's corner decides the rounded corners.
    dx = max(gx + r - x, 0.0, x - (gx + w - r))
    dy = max(gy + r - y, 0.0, y - (gy + h - r))
    return dx * dx + dy * dy <= r * r


def raster(size: int) -> bytes:
    """RGBA rows top to bottom; y of the shapes grows upwards."""
    rows = bytearray()
    step = 1.0 / (size * SAMPLES)
    for py in range(size):
        rows.append(0)  # PNG filter: none
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                y = 1.0 - (py * SAMPLES + sy + 0.5) * step
                for sx in range(SAMPLES):
                    x = (px * SAMPLES + sx + 0.5) * step
                    colour = None
                    for shape in reversed(SHAPES):
                        if inside(shape, x, y):
                            colour = shape[1]
                            break
                    if colour is not None:
                        r += colour[0]
                        g += colour[1]
                        b += colour[2]
                        a += 1.0
            if a == 0:
                rows += bytes(4)
            else:
                rows += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / SAMPLES**2)))
    return bytes(rows)


def png(size: int, data: bytes) -> bytes:
    def chunk(tag: bytes, body: bytes) -> bytes:
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(data, 9)) + chunk(b"IEND", b"")


def svg() -> str:
    def hexcolour(c):
        return "#%02x%02x%02x" % c

    lines = ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512" width="512" height="512">']
    for kind, colour, g in SHAPES:
        x, y, w, h = (v * 512 for v in g[:4])
        top = 512 - y - h  # SVG's y grows downwards
        radius = f' rx="{g[4] * 512:g}"' if kind == "rrect" else ""
        lines.append(f'  <rect x="{x:g}" y="{top:g}" width="{w:g}" height="{h:g}"{radius} fill="{hexcolour(colour)}"/>')
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", default=str(pathlib.Path(__file__).resolve().parent.parent / "assets" / "icons"))
    args = parser.parse_args()
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    (out / "lanetown.svg").write_text(svg())
    for size in SIZES:
        (out / f"lanetown-{size}.png").write_bytes(png(size, raster(size)))
        print(f"make_icon: {out / f'lanetown-{size}.png'}")


if __name__ == "__main__":
    main()
