#!/usr/bin/env python3
"""Draws the tray pictures of the main program: the digit, mute and priority strips
(24-bit BMP) and the normal and paused icons (16 x 16, 32-bit ICO). White is the strips'
transparent colour (their top-left pixel). Run from this folder; the outputs are committed. The
normal icon is the settings program's too, so it is written to common/images."""
import struct

KEY = (255, 255, 255)
WHITE = (250, 250, 250)  # ink, one step off the transparent white
BLUE = (24, 86, 190)
DARK = (16, 40, 96)
RED = (214, 32, 32)
GREY = (128, 128, 128)


def canvas(w, h, colour=KEY):
    return [[colour] * w for _ in range(h)]


def write_bmp(name, px):
    h, w = len(px), len(px[0])
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        for (r, g, b) in px[y]:
            line += bytes((b, g, r))
        data += line + bytes(row - len(line))
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    open(name, 'wb').write(header + info + data)


def write_ico(name, px):
    """px holds (r, g, b, a) rows, 16 x 16."""
    h, w = len(px), len(px[0])
    xor = bytearray()
    for y in range(h - 1, -1, -1):
        for (r, g, b, a) in px[y]:
            xor += bytes((b, g, r, a))
    mask_row = ((w + 31) // 32) * 4
    andmask = bytearray()
    for y in range(h - 1, -1, -1):
        bits = 0
        for x in range(w):
            if px[y][x][3] == 0:
                bits |= 1 << (mask_row * 8 - 1 - x)
        andmask += bits.to_bytes(mask_row, 'big')
    info = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0, len(xor) + len(andmask), 0, 0, 0, 0)
    image = info + xor + andmask
    directory = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', w, h, 0, 0, 1, 32, len(image), 22)
    open(name, 'wb').write(directory + image)


# 5 x 9 digits; '#' is ink.
DIGITS = {
    0: [" ### ", "## ##", "## ##", "## ##", "## ##", "## ##", "## ##", "## ##", " ### "],
    1: ["  ## ", " ### ", "#### ", "  ## ", "  ## ", "  ## ", "  ## ", "  ## ", "#####"],
    2: [" ### ", "## ##", "   ##", "   ##", "  ## ", " ##  ", "##   ", "##   ", "#####"],
    3: [" ### ", "## ##", "   ##", "   ##", "  ## ", "   ##", "   ##", "## ##", " ### "],
    4: ["   ##", "  ###", " # ##", "#  ##", "#####", "   ##", "   ##", "   ##", "   ##"],
    5: ["#####", "##   ", "##   ", "#### ", "   ##", "   ##", "   ##", "## ##", " ### "],
    6: [" ### ", "##   ", "##   ", "#### ", "## ##", "## ##", "## ##", "## ##", " ### "],
    7: ["#####", "   ##", "   ##", "  ## ", "  ## ", " ##  ", " ##  ", " ##  ", " ##  "],
    8: [" ### ", "## ##", "## ##", "## ##", " ### ", "## ##", "## ##", "## ##", " ### "],
    9: [" ### ", "## ##", "## ##", "## ##", " ####", "   ##", "   ##", "   ##", " ### "],
}
# Narrow forms for the 100 cell.
NARROW = {
    1: [" #", "##", " #", " #", " #", " #", " #", " #", " #"],
    0: [" ## ", "#  #", "#  #", "#  #", "#  #", "#  #", "#  #", "#  #", " ## "],
}


def badge(px, x0, w, colour):
    """A filled box of width w over the full height with cut corners."""
    for y in range(1, 15):
        for x in range(x0, x0 + w):
            corner = (y in (1, 14)) and (x in (x0, x0 + w - 1))
            if not corner:
                px[y][x] = colour


def glyph(px, x0, y0, rows, colour=WHITE):
    for dy, line in enumerate(rows):
        for dx, c in enumerate(line):
            if c == '#':
                px[y0 + dy][x0 + dx] = colour


def digit_strip():
    px = canvas(96, 16)
    for d in range(10):
        x0 = d * 8
        badge(px, x0, 8, BLUE)
        glyph(px, x0 + 1, 3, DIGITS[d])
    badge(px, 80, 16, RED)
    glyph(px, 81, 3, NARROW[1])
    glyph(px, 84, 3, NARROW[0])
    glyph(px, 89, 3, NARROW[0])
    return px


# 16 x 16 cells: 'D' dark outline, 'W' white, 'B' blue, 'R' red.
MUTE_CELLS = [
    [
        "                ",
        "                ",
        "      DD    B   ",
        "     DWD  B  B  ",
        "    DWWD   B  B ",
        " DDDWWWD B  B B ",
        " DWWWWWD  B B  B",
        " DWWWWWD  B B  B",
        " DWWWWWD  B B  B",
        " DWWWWWD  B B  B",
        " DDDWWWD B  B B ",
        "    DWWD   B  B ",
        "     DWD  B  B  ",
        "      DD    B   ",
        "                ",
        "                ",
    ],
    [
        "                ",
        "                ",
        "      DD        ",
        "     DWD        ",
        "    DWWD        ",
        " DDDWWWD RR  RR ",
        " DWWWWWD  RRRR  ",
        " DWWWWWD   RR   ",
        " DWWWWWD   RR   ",
        " DWWWWWD  RRRR  ",
        " DDDWWWD RR  RR ",
        "    DWWD        ",
        "     DWD        ",
        "      DD        ",
        "                ",
        "                ",
    ],
]
INK = {'D': DARK, 'W': WHITE, 'B': BLUE, 'R': RED}


def mute_strip():
    px = canvas(32, 16)
    for cell, rows in enumerate(MUTE_CELLS):
        for y, line in enumerate(rows):
            for x, c in enumerate(line):
                if c in INK:
                    px[y][cell * 16 + x] = INK[c]
    return px


PRIO_COLOURS = [(80, 160, 220), (60, 170, 90), (90, 90, 90), (230, 160, 30), (220, 80, 20),
                (200, 0, 0)]
OFF = (200, 200, 200)


def prio_strip():
    """Six cells, idle ... real time: six rising bars, one more lit per level."""
    px = canvas(96, 16)
    for level in range(6):
        x0 = level * 16
        for bar in range(6):
            height = 4 + bar * 2
            colour = PRIO_COLOURS[level] if bar <= level else OFF
            for y in range(15 - height, 15):
                for x in (x0 + 2 + bar * 2,):
                    px[y][x] = colour
            # a dark foot line so empty bars still read as a meter
            px[15][x0 + 2 + bar * 2] = DARK
    return px


def icon(paused):
    px = [[(0, 0, 0, 0)] * 16 for _ in range(16)]
    ring = GREY if paused else BLUE
    for y in range(16):
        for x in range(16):
            dx, dy = x - 7.5, y - 7.5
            if dx * dx + dy * dy <= 7.3 * 7.3:
                px[y][x] = ring + (255,)
    if paused:
        for y in range(4, 12):
            for x in (5, 6, 9, 10):
                px[y][x] = RED + (255,)
    else:
        k = ["##  ##", "## ## ", "####  ", "###   ", "####  ", "## ## ", "##  ##", "##  ##"]
        for dy, line in enumerate(k):
            for dx, c in enumerate(line):
                if c == '#':
                    px[4 + dy][5 + dx] = WHITE + (255,)
    return px


write_bmp('num.bmp', digit_strip())
write_bmp('mute.bmp', mute_strip())
write_bmp('prio.bmp', prio_strip())
write_ico('../../common/images/kelo.ico', icon(False))
write_ico('kelo_paused.ico', icon(True))
