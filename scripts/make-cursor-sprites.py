#!/usr/bin/env python3
"""Draws the target-cursor sprites of the battle HUD (assets/ui/cursor_*.png): the corner frame
around a marked ship, the off-screen arrow (pointing right; the game turns it), the health ring
and its background, and the lead marker. White on transparent: the game tints them. Standard
library only."""
import math, os, struct, zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "ui")
SS = 4  # supersampling


def png(path, size, inside):
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        for x in range(size):
            hits = 0
            for sy in range(SS):
                for sx in range(SS):
                    u = (x + (sx + 0.5) / SS) / size
                    v = 1 - (y + (sy + 0.5) / SS) / size
                    hits += inside(u, v)
            raw += bytes([255, 255, 255, hits * 255 // (SS * SS)])
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


def frame(u, v):
    # Four corner brackets: thick L shapes, open in the middle of each side.
    t, arm = 0.07, 0.28
    du, dv = min(u, 1 - u), min(v, 1 - v)
    return (du < t and dv < arm) or (dv < t and du < arm)


def arrow(u, v):
    # A chevron pointing right, with a notch behind.
    x, y = u - 0.5, v - 0.5
    tip, back, half = 0.42, -0.38, 0.36
    if x > tip or x < back:
        return False
    width = half * (tip - x) / (tip - back)
    notch = 0.22 * (1 - abs(y) / half) if abs(y) < half else 0
    return abs(y) <= width and x > back + notch


def ring(u, v):
    r = math.hypot(u - 0.5, v - 0.5)
    return 0.36 <= r <= 0.48


def marker(u, v):
    # A small circle with a dot and four ticks: where to shoot.
    x, y = u - 0.5, v - 0.5
    r = math.hypot(x, y)
    tick = (abs(x) < 0.05 and 0.3 < abs(y) < 0.5) or (abs(y) < 0.05 and 0.3 < abs(x) < 0.5)
    return 0.26 <= r <= 0.36 or r < 0.09 or tick


for name, size, shape in (("cursor_frame", 64, frame), ("cursor_arrow", 32, arrow),
                          ("cursor_ring", 64, ring), ("cursor_marker", 32, marker)):
    png(os.path.join(OUT, name + ".png"), size, shape)
