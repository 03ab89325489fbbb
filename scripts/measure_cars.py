#!/usr/bin/env python3
"""Measures the cars on a screenshot taken with `lanetown --car-mask`: every car part is drawn flat
magenta, so each car is a connected patch of magenta pixels. Cars queued nose to tail or side by
side run together, and faces or lamps cut some apart: only patches shaped like one car (a filled
rectangle between 1.3 and 2.8 times as long as wide, at least 8 px across, clear of the picture's
edge) are measured. Prints how many cars were
measured and their lengths on screen (the longer side of the patch's bounding box) in pixels.

Usage: scripts/measure_cars.py SHOT.png [--min-length PX]
Exits 1 when the file is not an 8-bit RGB or RGBA PNG, or when the shortest car found is shorter
than --min-length (default 0: report only).
"""

import argparse
import statistics
import struct
import sys
import zlib


def read_png(path):
    """The pixels of an 8-bit RGB/RGBA PNG as (width, height, rows of bytes, bytes per pixel)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError(f"{path}: only 8-bit RGB or RGBA pictures are read (depth {depth}, colour type {colour})")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, rows, channels


def car_patches(width, height, rows, channels):
    """Bounding boxes of the connected magenta patches (4-neighbour), big enough to be cars."""
    mask = [[False] * width for _ in range(height)]
    for y, row in enumerate(rows):
        for x in range(width):
            r, g, b = row[x * channels], row[x * channels + 1], row[x * channels + 2]
            mask[y][x] = r > 170 and b > 170 and g < 90
    boxes = []
    for y in range(height):
        for x in range(width):
            if not mask[y][x]:
                continue
            stack, x0, y0, x1, y1, area = [(x, y)], x, y, x, y, 0
            mask[y][x] = False
            while stack:
                px, py = stack.pop()
                area += 1
                x0, y0, x1, y1 = min(x0, px), min(y0, py), max(x1, px), max(y1, py)
                for nx, ny in ((px + 1, py), (px - 1, py), (px, py + 1), (px, py - 1)):
                    if 0 <= nx < width and 0 <= ny < height and mask[ny][nx]:
                        mask[ny][nx] = False
                        stack.append((nx, ny))
            inside = x0 > 0 and y0 > 0 and x1 < width - 1 and y1 < height - 1
            if area >= 12 and inside:  # smaller bits are slivers of a car behind a face or a light
                boxes.append((x1 - x0 + 1, y1 - y0 + 1, area))
    return boxes


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("picture")
    parser.add_argument("--min-length", type=float, default=0, help="fail when the shortest car is shorter (pixels)")
    args = parser.parse_args()
    try:
        boxes = car_patches(*read_png(args.picture))
    except (OSError, ValueError, zlib.error) as error:
        print(f"measure_cars: {error}", file=sys.stderr)
        return 1
    if not boxes:
        print("measure_cars: no cars found (was the picture taken with --car-mask?)", file=sys.stderr)
        return 1
    single = [(w, h) for w, h, area in boxes
              if min(w, h) >= 8 and area >= 0.7 * w * h and 1.3 <= max(w, h) / min(w, h) <= 2.8]
    if not single:
        print(f"measure_cars: {len(boxes)} patches, none shaped like one car", file=sys.stderr)
        return 1
    lengths = sorted(max(w, h) for w, h in single)
    widths = sorted(min(w, h) for w, h in single)
    tenth = lengths[len(lengths) // 10]
    print(f"patches {len(boxes)}, single cars {len(lengths)}  length px: min {lengths[0]}  10th percentile {tenth}  "
          f"median {statistics.median(lengths)}  max {lengths[-1]}  width px median {statistics.median(widths)}")
    if args.min_length and lengths[0] < args.min_length:
        print(f"measure_cars: the shortest car is {lengths[0]} px, under {args.min_length}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
