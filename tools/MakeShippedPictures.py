#!/usr/bin/env python3
# Draws the small pictures shipped in data/ (run by hand; the PNG files are committed):
# the play and pause symbols and the press feedback of "ui_graphics.zip", the language buttons
# of "ui_language_english.zip" and the one wallpaper of "ui_wallpapers.zip".
import os, struct, zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")

def png(path, width, height, pixel):
    raw = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)

WHITE, GREY, DARK = (255, 255, 255), (128, 128, 128), (40, 40, 40)

def play(x, y):  # a right-pointing triangle on white
    return DARK if 8 <= x <= 8 + min(y - 4, 27 - y) * 2 and 4 <= y <= 27 else WHITE

def pause(x, y):  # two bars on white
    return DARK if 4 <= y <= 27 and (8 <= x <= 13 or 18 <= x <= 23) else WHITE

def feedback(x, y):  # a grey ring
    d = (x - 15.5) ** 2 + (y - 15.5) ** 2
    return GREY if 100 <= d <= 196 else WHITE

def button(fill):
    def draw(x, y):
        edge = x in (0, 59) or y in (0, 39)
        return DARK if edge else fill
    return draw

def linen(x, y):  # a soft woven texture
    v = 200 + 20 * (((x // 4) + (y // 4)) % 2) + (x * 7 + y * 13) % 9
    return (v, v - 8, v - 24)

png(os.path.join(ROOT, "ui_graphics.zip", "play_movie.png"), 32, 32, play)
png(os.path.join(ROOT, "ui_graphics.zip", "pause_movie.png"), 32, 32, pause)
png(os.path.join(ROOT, "ui_graphics.zip", "pressed_feedback.png"), 32, 32, feedback)
png(os.path.join(ROOT, "ui_language_english.zip", "languagenormal.png"), 60, 40, button((230, 230, 230)))
png(os.path.join(ROOT, "ui_language_english.zip", "languagepressed.png"), 60, 40, button((160, 190, 230)))
png(os.path.join(ROOT, "ui_wallpapers.zip", "linen_.png"), 48, 27, linen)
png(os.path.join(ROOT, "ui_wallpapers.zip", "linen.png"), 64, 64, linen)
