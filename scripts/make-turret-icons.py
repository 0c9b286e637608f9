#!/usr/bin/env python3
"""Draws the shop and inventory pictures of every turret (assets/ui/turret_<Name>.png) and of
every skin (assets/ui/skin_<Name>.png and skin_<Name>Tint.png) from the turret and skin assets:
a front view of the turret in its own colours, barrels and muzzle glow included. Standard
library only; run it again after changing a turret's look."""
import glob, json, os, struct, zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
SIZE, SS = 128, 3  # picture size and supersampling


def hex_color(text, alpha=255):
    text = text.lstrip("#")
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), alpha)


class Canvas:
    def __init__(self, n):
        self.n = n
        self.px = [[(0, 0, 0, 0)] * n for _ in range(n)]

    def fill(self, inside, color):
        for y in range(self.n):
            row = self.px[y]
            for x in range(self.n):
                if inside((x + 0.5) / self.n, (y + 0.5) / self.n):
                    row[x] = color

    def rect(self, x0, y0, x1, y1, color):
        self.fill(lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, color)

    def circle(self, cx, cy, r, color, ring=None):
        def inside(x, y):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            return d <= r and (ring is None or d >= r - ring)
        self.fill(inside, color)

    def png(self, path):
        out = SIZE
        raw = bytearray()
        for oy in range(out):
            raw.append(0)
            for ox in range(out):
                acc = [0, 0, 0, 0]
                for sy in range(SS):
                    for sx in range(SS):
                        r, g, b, a = self.px[oy * SS + sy][ox * SS + sx]
                        acc[0] += r * a; acc[1] += g * a; acc[2] += b * a; acc[3] += a
                a = acc[3]
                raw += bytes([acc[0] // a, acc[1] // a, acc[2] // a, a // (SS * SS)] if a else [0, 0, 0, 0])
        chunk = lambda tag, data: struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", out, out, 8, 6, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def turret_icon(asset):
    model, weapon = asset["model"], asset["weapon"]
    shot = weapon.get("projectile", {})
    # A laser glows in its beam's colour.
    glow = shot["parts"][0].get("color", "#FFFFFF") if shot.get("parts") else weapon.get("beam", {}).get("color", "#FFFFFF")
    c = Canvas(SIZE * SS)
    c.circle(0.5, 0.5, 0.49, (20, 26, 38, 230))
    c.circle(0.5, 0.5, 0.49, hex_color(glow, 255), ring=0.025)
    c.rect(0.2, 0.74, 0.8, 0.86, hex_color(model["base"][0].get("color", "#5E6B78")))
    c.circle(0.5, 0.64, 0.2, hex_color(model["head"][0].get("color", "#6E7F91")))
    c.rect(0.3, 0.5, 0.7, 0.62, hex_color(model["pitch"][0].get("color", "#4A5563")))
    barrels = model["barrels"]
    xs = [b["position"][0] for b in barrels]
    spread = max(max(xs) - min(xs), 1e-6)
    tube = hex_color(model["gun"][0].get("color", "#3A4048")) if model.get("gun") else (58, 64, 72, 255)
    width = 0.05 if len(barrels) > 2 else 0.07
    for b in barrels:
        x = 0.5 if len(barrels) == 1 else 0.33 + (b["position"][0] - min(xs)) / spread * 0.34
        top = 0.18 if b.get("length", 1) >= 1.5 else 0.26
        c.rect(x - width / 2, top, x + width / 2, 0.56, tube)
        c.rect(x - width / 2 - 0.01, top - 0.02, x + width / 2 + 0.01, top + 0.03, hex_color(glow))
    return c


def skin_icon(color, stripes):
    c = Canvas(SIZE * SS)
    c.circle(0.5, 0.5, 0.46, hex_color(color))
    if stripes:
        c.fill(lambda x, y: ((x - 0.5) ** 2 + (y - 0.5) ** 2) <= 0.46 ** 2 and int((x + y) * 10) % 2 == 0,
               (255, 255, 255, 160))
    c.circle(0.5, 0.5, 0.46, (255, 255, 255, 255), ring=0.03)
    return c


for path in sorted(glob.glob(os.path.join(ROOT, "TurretPrefabs", "*.json"))):
    asset = json.load(open(path, encoding="utf-8"))
    if asset.get("icon"):
        turret_icon(asset).png(os.path.join(ROOT, "ui", asset["icon"] + ".png"))
for path in sorted(glob.glob(os.path.join(ROOT, "Skins", "*.json"))):
    asset = json.load(open(path, encoding="utf-8"))
    if "matDefault" not in asset:
        continue
    color = asset["matDefault"].get("color", "#FFFFFF")
    if asset.get("iconDefault"):
        skin_icon(color, False).png(os.path.join(ROOT, "ui", asset["iconDefault"] + ".png"))
    if asset.get("iconColored"):
        skin_icon(color, True).png(os.path.join(ROOT, "ui", asset["iconColored"] + ".png"))
