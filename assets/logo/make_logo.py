#!/usr/bin/env python3
"""Draws the Glimmerhold logo screen and writes it as logo.bin, an 80x25 screen of character and
attribute pairs (the .BIN format of ANSI-art editors). Run it by hand after changing the art;
the build reads only logo.bin.

    make_logo.py [logo.bin]
"""
import os
import sys

COLUMNS, ROWS = 80, 25
FULL, UPPER, LOWER, LIGHT, MEDIUM, DARK, SPACE, RULE = (
    0xDB, 0xDF, 0xDC, 0xB0, 0xB1, 0xB2, 0x20, 0xC4)
BLANK = 0x07        # attribute of the empty cells above the status area
STATUS_AREA = 0x0F  # the status lines print into rows 14..24 in bright white
LOGO_TOP = 2        # first of the eight logo rows
CAPTION_ROW = 11
RULE_ROWS = (0, 13)

# Block letters, seven cells high: '#' full block, '"' upper half, ',' lower half.
LETTERS = {
    "G": [",####,",
          "##\"\"\"\"",
          "##    ",
          "## ###",
          "##  ##",
          "##  ##",
          "\"####\""],
    "L": ["##   ",
          "##   ",
          "##   ",
          "##   ",
          "##   ",
          "##   ",
          "#####"],
    "I": ["##",
          "##",
          "##",
          "##",
          "##",
          "##",
          "##"],
    "M": ["#,   ,#",
          "##, ,##",
          "##\"#\"##",
          "##   ##",
          "##   ##",
          "##   ##",
          "##   ##"],
    "E": ["#####",
          "##   ",
          "##   ",
          "####\"",
          "##   ",
          "##   ",
          "#####"],
    "R": ["#####,",
          "##  ##",
          "##  ##",
          "#####\"",
          "## \"#,",
          "##  ##",
          "##  ##"],
    "H": ["##  ##",
          "##  ##",
          "##  ##",
          "######",
          "##  ##",
          "##  ##",
          "##  ##"],
    "O": [",####,",
          "##  ##",
          "##  ##",
          "##  ##",
          "##  ##",
          "##  ##",
          "\"####\""],
    "D": ["#####,",
          "##  ##",
          "##  ##",
          "##  ##",
          "##  ##",
          "##  ##",
          "#####\""],
}
WORD = "GLIMMERHOLD"
STEEL_FROM = 7  # "HOLD"
LETTER_GAP = 1

# Fill of the letters by cell row, top to bottom: the shade and attribute of a full cell and
# the colour of a half block standing against black. The first word is ice, the second steel.
ICE = [
    ((FULL, 0x0F), 0x0F),
    ((FULL, 0x0B), 0x0B),
    ((DARK, 0x1B), 0x0B),
    ((FULL, 0x03), 0x03),
    ((MEDIUM, 0x31), 0x03),
    ((FULL, 0x09), 0x09),
    ((FULL, 0x01), 0x01),
]
STEEL = [
    ((FULL, 0x0F), 0x0F),
    ((DARK, 0x1F), 0x0F),
    ((DARK, 0x19), 0x09),
    ((FULL, 0x09), 0x09),
    ((MEDIUM, 0x39), 0x09),
    ((MEDIUM, 0x13), 0x03),
    ((FULL, 0x01), 0x01),
]
SHADOW = (LIGHT, 0x08)

# Glints on the chrome: (logo row, screen column, cell). A white core with grey arms.
GLINT = [(-1, 0, (LOWER, 0x07)), (0, -1, (MEDIUM, 0x78)), (0, 0, (DARK, 0x7F)),
         (0, 1, (MEDIUM, 0x78)), (1, 0, (UPPER, 0x07))]
GLINT_CENTRES = [(1, 77), (6, 1)]  # (logo row, screen column)
HORIZON_ROW = 7
HORIZON = (LOWER, 0x04)


def blank_screen():
    screen = [[(SPACE, BLANK) for _ in range(COLUMNS)] for _ in range(ROWS)]
    for row in range(14, ROWS):
        screen[row] = [(SPACE, STATUS_AREA) for _ in range(COLUMNS)]
    return screen


def rule(screen, row, bright_left):
    """A line of C4h that fades from white through grey to dark grey, dithered where the shades
    meet."""
    levels = [0x0F, 0x07, 0x08]
    for column in range(COLUMNS):
        position = column if bright_left else COLUMNS - 1 - column
        shade = position * 3 / COLUMNS
        level = int(shade)
        if shade - level > 0.75 and column % 2 == 0 and level < 2:
            level += 1
        elif shade - level < 0.25 and column % 2 == 1 and level > 0:
            level -= 1
        screen[row][column] = (RULE, levels[level])


def caption(screen, word):
    text = " ".join(word)
    start = (COLUMNS - len(text)) // 2
    letters = len(word)
    for index, letter in enumerate(word):
        from_edge = min(index, letters - 1 - index)
        attribute = 0x0F if from_edge == 0 else 0x07 if from_edge <= 2 else 0x08
        screen[CAPTION_ROW][start + 2 * index] = (ord(letter), attribute)


def letter_pixels(word):
    """Half-cell mask of the word, a set of (x, y) with y in half rows, and the column where
    each letter starts."""
    pixels = set()
    starts = []
    x = 0
    for letter in word:
        starts.append(x)
        shape = LETTERS[letter]
        for row, line in enumerate(shape):
            for column, mark in enumerate(line):
                if mark in "#\"":
                    pixels.add((x + column, 2 * row))
                if mark in "#,":
                    pixels.add((x + column, 2 * row + 1))
        x += len(shape[0]) + LETTER_GAP
    return pixels, x - LETTER_GAP, starts


def cell_of(pixels, shadow, x, row, bands):
    top, bottom = (x, 2 * row) in pixels, (x, 2 * row + 1) in pixels
    full, half = bands[min(row, len(bands) - 1)]
    if top and bottom:
        return full
    if top:
        return (UPPER, half)
    if bottom:
        return (LOWER, half)
    if (x, 2 * row) in shadow or (x, 2 * row + 1) in shadow:
        return SHADOW
    return None


def logo(screen):
    pixels, width, starts = letter_pixels(WORD)
    left = (COLUMNS - width - 1) // 2
    shadow = {(x + 1, y + 2) for (x, y) in pixels}
    for row in range(8):
        for x in range(-1, width + 1):
            bands = STEEL if x >= starts[STEEL_FROM] else ICE
            cell = cell_of(pixels, shadow, x, row, bands)
            if cell is not None:
                screen[LOGO_TOP + row][left + x] = cell
    for x in range(left, left + width + 1):
        if screen[LOGO_TOP + HORIZON_ROW][x][0] == SPACE:
            screen[LOGO_TOP + HORIZON_ROW][x] = HORIZON
    for centre_row, centre_column in GLINT_CENTRES:
        for row, column, cell in GLINT:
            screen[LOGO_TOP + centre_row + row][centre_column + column] = cell


def main():
    screen = blank_screen()
    rule(screen, RULE_ROWS[0], True)
    rule(screen, RULE_ROWS[1], False)
    logo(screen)
    caption(screen, WORD)
    default = os.path.join(os.path.dirname(os.path.abspath(__file__)), "logo.bin")
    path = sys.argv[1] if len(sys.argv) > 1 else default
    with open(path, "wb") as out:
        out.write(bytes(b for row in screen for cell in row for b in cell))


if __name__ == "__main__":
    main()
