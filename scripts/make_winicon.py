#!/usr/bin/env python3
"""Draw the window icon Resources/winicon.PNG (442 x 413, 8-bit RGBA).

Standard library only: the picture is a lit shell cut open to show its
thickness, with a stiff fold band across it, on a transparent background.
A comment chunk pads the file to the icon's fixed size of 30,931 bytes, so
the resource keeps its size whatever zlib makes of the pixels.
"""
import math
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 442, 413
FILE_SIZE = 30931

CX, CY = 221.0, 206.5
R_OUT = 196.0          # outer surface of the shell
R_IN = 168.0           # inner surface
LIGHT = (-0.45, -0.55, 0.70)


def normalise(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


LIGHT = normalise(LIGHT)
SHADE_STEPS = 10


def coverage(dist_inside):
    """Anti-aliased edge: fraction of a pixel inside a boundary."""
    return max(0.0, min(1.0, dist_inside + 0.5))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def shade(nx, ny, nz, base):
    # Banded (toon) lighting: flat steps keep the file small and read well
    # at title-bar size.
    diffuse = max(0.0, nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2])
    diffuse = math.floor(diffuse * SHADE_STEPS) / SHADE_STEPS
    half = normalise((LIGHT[0], LIGHT[1], LIGHT[2] + 1.0))
    highlight = 1.0 if nx * half[0] + ny * half[1] + nz * half[2] > 0.996 else 0.0
    col = tuple(c * (0.28 + 0.72 * diffuse) + 255.0 * 0.55 * highlight for c in base)
    return tuple(min(255.0, c) for c in col)


def fold_weight(nx, ny, nz):
    """Smooth band where the tissue folds in: a tilted ring on the sphere."""
    axis = normalise((0.85, -0.45, 0.25))
    d = nx * axis[0] + ny * axis[1] + nz * axis[2]
    return math.floor(4.0 * math.exp(-((d - 0.18) / 0.17) ** 2) + 0.5) / 4.0


TISSUE = (86.0, 146.0, 204.0)
FOLD = (236.0, 132.0, 46.0)
CUT = (248.0, 224.0, 178.0)
CAVITY = (40.0, 52.0, 92.0)


def pixel(x, y):
    px = (x + 0.5 - CX)
    py = (y + 0.5 - CY)
    r = math.hypot(px, py)
    a_out = coverage(R_OUT - r)
    if a_out <= 0.0:
        return (0, 0, 0, 0)
    # The lower right quarter is cut away to show the wall and the cavity.
    in_cut = px > 0.0 and py > 0.0
    cut_edge = min(px, py)
    if not in_cut or r > R_OUT:
        nx, ny = px / R_OUT, py / R_OUT
        nz = math.sqrt(max(0.0, 1.0 - nx * nx - ny * ny))
        base = mix(TISSUE, FOLD, fold_weight(nx, ny, nz))
        col = shade(nx, ny, nz, base)
        return col + (255.0 * a_out,)
    # Inside the cut: shell wall between the two radii, cavity inside.
    wall = coverage(r - R_IN)
    t = max(0.0, min(1.0, (R_OUT - r) / (R_OUT - R_IN)))
    wall_col = mix(CUT, (214.0, 170.0, 120.0), abs(t - 0.5) * 2.0)
    depth = r / R_IN
    cavity_col = mix((70.0, 88.0, 140.0), CAVITY, depth * depth)
    col = mix(cavity_col, wall_col, wall)
    # Thin dark seam along the cut faces.
    seam = math.exp(-(cut_edge / 1.6) ** 2)
    col = mix(col, (30.0, 30.0, 40.0), 0.7 * seam)
    return col + (255.0 * a_out,)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_row(kind, row, prev):
    out = bytearray(len(row))
    for i, v in enumerate(row):
        a = row[i - 4] if i >= 4 else 0
        b = prev[i]
        c = prev[i - 4] if i >= 4 else 0
        if kind == 1:
            pred = a
        elif kind == 2:
            pred = b
        elif kind == 3:
            pred = (a + b) // 2
        elif kind == 4:
            pred = paeth(a, b, c)
        else:
            pred = 0
        out[i] = (v - pred) & 0xFF
    return out


def cost(filtered):
    return sum(v if v < 128 else 256 - v for v in filtered)


def build():
    rows = bytearray()
    prev = bytearray(WIDTH * 4)
    for y in range(HEIGHT):
        row = bytearray()
        for x in range(WIDTH):
            row.extend(int(round(c)) for c in pixel(x, y))
        # Usual adaptive choice: the filter with the smallest residuals.
        kind, best = min(((k, filter_row(k, row, prev)) for k in range(5)),
                         key=lambda kb: cost(kb[1]))
        rows.append(kind)
        rows.extend(best)
        prev = row
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
    idat = chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    tail = chunk(b"IEND", b"")
    base_size = len(png) + len(idat) + len(tail)
    text_head = b"Comment\x00KORVEL window icon"
    pad = FILE_SIZE - base_size - 12 - len(text_head)
    if pad < 0:
        sys.exit("icon too large for its fixed size: %d bytes" % base_size)
    text = chunk(b"tEXt", text_head + b"." * pad)
    return png + text + idat + tail


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "Resources", "winicon.PNG")
    data = build()
    tmp = out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, out)
    print("wrote %s (%d bytes)" % (out, len(data)))


if __name__ == "__main__":
    main()
