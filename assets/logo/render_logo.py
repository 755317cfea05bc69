#!/usr/bin/env python3
"""Shows an 80x25 .BIN text screen as a VGA would: 9x16 cells (720x400), the default text
palette, the console-data 8x16 font. Used to look at logo.bin while drawing it.

    render_logo.py logo.bin logo.png
"""
import gzip
import struct
import sys
import zlib

FONT = "/usr/share/consolefonts/default8x16.psf.gz"
CP437_HIGH = bytes(range(128, 256)).decode("cp437")
CP437_LOW = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
PALETTE = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
    (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
    (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255),
]


def cp437_char(code):
    if code < 32:
        return CP437_LOW[code]
    if code == 127:
        return "⌂"
    if code == 255:
        return "\u00a0"
    return chr(code) if code < 128 else CP437_HIGH[code - 128]


def load_font():
    data = gzip.open(FONT).read()
    mode, height = data[2], data[3]
    count = 512 if mode & 1 else 256
    glyphs = [data[4 + i * height:4 + (i + 1) * height] for i in range(count)]
    table = data[4 + count * height:]
    glyph_of = {}
    glyph = 0
    for i in range(0, len(table) - 1, 2):
        value = table[i] | table[i + 1] << 8
        if value == 0xFFFF:
            glyph += 1
        elif glyph < count:
            glyph_of.setdefault(value, glyph)
    return [glyphs[glyph_of[ord(cp437_char(c))]] for c in range(256)]


def render(screen, font):
    width, height = 720, 400
    rows = []
    for y in range(height):
        line = bytearray([0])
        text_row, glyph_row = divmod(y, 16)
        for column in range(80):
            cell = (text_row * 80 + column) * 2
            code, attribute = screen[cell], screen[cell + 1]
            bits = font[code][glyph_row]
            fg, bg = PALETTE[attribute & 15], PALETTE[attribute >> 4 & 7]
            for x in range(9):
                if x < 8:
                    on = bits >> (7 - x) & 1
                else:  # line-drawing codes repeat their eighth column, as the VGA does
                    on = bits & 1 if 0xC0 <= code <= 0xDF else 0
                line += bytes(fg if on else bg)
        rows.append(bytes(line))
    return width, height, b"".join(rows)


def write_png(path, width, height, pixels):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(
            ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def main():
    screen = open(sys.argv[1], "rb").read()[:4000]
    write_png(sys.argv[2], *render(screen, load_font()))


if __name__ == "__main__":
    main()
