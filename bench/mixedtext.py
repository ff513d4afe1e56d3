#!/usr/bin/env python3
"""The mixed comparison text and its BDF font for pbmtext.

mixedtext.py LINES HEX TEXT BDF: LINES lines of 38 characters each, Chinese characters of GB2312
level 1 beside tone-marked pinyin and English words, into TEXT; the glyphs of every character
it uses, taken from the unifont .hex file HEX, as a BDF font (16 rows, baseline 2 up) into BDF.
"""
import random
import sys

lines, hexpath, textpath, bdfpath = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
rng = random.Random(20261224)
hanzi = [bytes([a, b]).decode("gb2312") for a in range(0xB0, 0xD8) for b in range(0xA1, 0xFF)
         if not (a == 0xD7 and b > 0xF9)]
pinyin = ("zhōng guó rén mín wén huà xué xí hǎo péng yǒu lǜ nǚ chūn tiān huā kāi shān shuǐ "
          "míng yuè guāng qián chuáng dī tóu sī gù xiāng").split()
english = "the quiet night thought moon light before my bed frost on ground".split()
pool = [rng.choice(hanzi) for _ in range(4096)]


def line():
    parts = []
    while sum(len(p) + 1 for p in parts) < 38:
        parts.append("".join(rng.choice(pool) for _ in range(rng.randint(3, 8))))
        parts.append(rng.choice(pinyin))
        parts.append(rng.choice(english))
    text = " ".join(parts)[:38]
    return text[:-1] + rng.choice(pool) if text.endswith(" ") else text


# A few hundred distinct lines over and over, as the ASCII text repeats its paragraph.
distinct = [line() for _ in range(500)]
with open(textpath, "w", encoding="utf-8") as out:
    for i in range(lines):
        out.write(distinct[i % len(distinct)] + "\n")

used = sorted({ord(c) for l in distinct for c in l})
glyphs = {}
with open(hexpath) as f:
    for row in f:
        code, bits = row.strip().split(":")
        glyphs[int(code, 16)] = bits
with open(bdfpath, "w") as out:
    chars = [c for c in used if c in glyphs and len(glyphs[c]) in (32, 64)]
    out.write("STARTFONT 2.1\nFONT -misc-unifont-medium-r-normal--16-160-75-75-c-80-iso10646-1\n"
              "SIZE 16 75 75\nFONTBOUNDINGBOX 16 16 0 -2\nSTARTPROPERTIES 2\nFONT_ASCENT 14\n"
              f"FONT_DESCENT 2\nENDPROPERTIES\nCHARS {len(chars)}\n")
    for c in chars:
        bits = glyphs[c]
        w, step = len(bits) // 4, len(bits) // 16  # 8 or 16 pixels, 2 or 4 hex digits a row
        out.write(f"STARTCHAR U+{c:04X}\nENCODING {c}\nSWIDTH {w * 1000 // 16} 0\n"
                  f"DWIDTH {w} 0\nBBX {w} 16 0 -2\nBITMAP\n")
        for r in range(16):
            out.write(bits[r * step:(r + 1) * step] + "\n")
        out.write("ENDCHAR\n")
    out.write("ENDFONT\n")
