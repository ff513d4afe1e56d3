#!/usr/bin/env python3
"""Writes about SIZE MiB of mixed UTF-8 text whose characters a font set's map holds: hanzi of
the map, tone-marked pinyin and English words, lines of ten words (about 38 characters).

    bench/textgen.py MAP SIZE_MIB OUT
"""
import random
import sys

mapfile, size, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
held = set()
with open(mapfile, encoding="utf-8") as f:
    for line in f:
        if line.startswith("U+"):
            held.add(chr(int(line.split()[0][2:], 16)))
han = sorted(c for c in held if "\u4e00" <= c <= "\u9fff")
pinyin = [c for c in "āáǎàēéěèīíǐìōóǒòūúǔùüǘǚǜ" if c in held]
words = ["the", "quick", "brown", "fox", "print", "line", "glyph", "font", "paper", "word"]
random.seed(1)
lines = []
for _ in range(20000):
    parts = []
    for _ in range(10):
        r = random.random()
        if r < 0.5:
            parts.append("".join(random.choice(han) for _ in range(3)))
        elif r < 0.75:
            parts.append("zh" + random.choice(pinyin) + "ng")
        else:
            parts.append(random.choice(words))
    lines.append(" ".join(parts))
block = ("\n".join(lines) + "\n").encode()
with open(out, "wb") as f:
    written = 0
    while written < size << 20:
        f.write(block)
        written += len(block)
