#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/ (tiny files).

Run from anywhere: python3 fuzz/seeds.py. Inputs that fuzzing found are added next to these
under names of their own and are kept.
"""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    d = os.path.join(here, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def font(first=0, last=3, cellwidth=8, rowbytes=4, height=4, bearing=0, ascent=4, fixed=1,
         widths=None, locns=None, image=None, order=("offsets", "widths", "locns", "bits"),
         cut=None):
    """A font file: the 36-byte header, then the tables in the given order."""
    n = last - first + 1 if last >= first else 0
    tables = {
        "offsets": bytes(n),
        "widths": bytes(widths if widths is not None else [cellwidth] * n),
        "locns": b"".join(struct.pack("<h", v)
                          for v in (locns if locns is not None else [cellwidth * i for i in range(n)])),
        "bits": bytes(image if image is not None else [(i * 37 + 5) & 0xFF for i in range(height * rowbytes)]),
    }
    at, pos = 36, {}
    for t in order:
        pos[t] = at
        at += len(tables[t])
    header = struct.pack("<BxHHBxHBBBBBxIIIII", fixed, first, last, cellwidth, rowbytes, bearing,
                         height, ascent, 0, 0, pos["offsets"], pos["widths"], 0, pos["bits"],
                         pos["locns"])
    assert len(header) == 36
    data = header + b"".join(tables[t] for t in order)
    return data[:cut] if cut is not None else data


put("readfont", "small", font())
put("readfont", "first65", font(first=65, last=70, rowbytes=6, height=5))
put("readfont", "reordered", font(order=("bits", "locns", "widths", "offsets")))
put("readfont", "proportional", font(fixed=0, bearing=2, ascent=9, height=6,
                                     widths=[0, 0xFF, 0x80, 12], locns=[-5, 40, -32768, 32767]))
put("readfont", "truncated", font(cut=50))
put("readfont", "headeronly", font(cut=36))
put("readfont", "firstpastlast", font(first=9, last=3))
put("readfont", "last300", font(first=0, last=300)[:36])
put("readfont", "hugeimage", font(rowbytes=0xFFFF, height=2)[:36])
put("readfont", "empty", b"")


def stream(limit, failat, data):
    """A fontstream input: the write limit, the position reads fail from, the font file."""
    return struct.pack("<HH", limit, failat) + data


whole = font()
put("fontstream", "whole", stream(0xFFFF, 0xFFFF, whole))
put("fontstream", "writecut", stream(len(whole) - 3, 0xFFFF, whole))
put("fontstream", "headercut", stream(20, 0xFFFF, whole))
put("fontstream", "readfails", stream(0xFFFF, 40, whole))
put("fontstream", "readfailsat0", stream(0xFFFF, 0, whole))
put("fontstream", "first65", stream(0xFFFF, 0xFFFF, font(first=65, last=70, rowbytes=6, height=5)))
put("fontstream", "truncated", stream(0xFFFF, 0xFFFF, font(cut=50)))
put("fontstream", "empty", b"")


def codes(*cs):
    return b"".join(struct.pack(">H", c) for c in cs)


END = codes(0x800A)
put("readline", "twolines", b"\xff" + codes(0x0141, 0x8009) + END + codes(0x1234) + END + b"\x1a")
put("readline", "empty", b"\xff")
put("readline", "strayhigh", b"\xff" + END + b"\x00")
put("readline", "reserved", b"\xff" + codes(0x0101, 0xFFFF, 0x0102) + END)
put("readline", "funny", b"\xff" + codes(0x0101, 0x0102))
put("readline", "longsmall", bytes([10]) + codes(*range(1, 12)) + END)
put("readline", "refused", bytes([3]) + END)

put("printjob", "everyslot", codes(*[(k << 8) | 0x41 for k in range(0, 64, 3)], 0x8141, 0x8009,
                                   0x4123, 0x0123) + END + b"\x1a")
put("printjob", "tabs", codes(*[0x8009] * 9, 0x0242) + END + codes(0x0100, 0x0242) + END)
put("printjob", "pagebreaks", END * 47 + b"\x1a")
put("printjob", "wide", codes(*[0x0040 | (i & 0x1F) | 0x0100 for i in range(120)]) + END)
put("printjob", "oddglyphs", codes(*[i for i in range(0x0080, 0x0100, 5)]) + END)
put("printjob", "reserved", codes(0x0141) + END + codes(0xFFFF) + END)
put("printjob", "long", codes(*[0x0141] * 599) + END)


def g(*parts):
    out = b""
    for p in parts:
        out += p if isinstance(p, bytes) else bytes([p & 0xFF])
    return out


def word(v):
    return struct.pack("<H", v & 0xFFFF)


def big(v):
    return b"\x80" + struct.pack("<h", v)


# what, dst width, dst height, seed, then the operation's own values.
put("graphics", "copy", g(0, word(63), 9, word(1), word(40), 8, 3, 1, 5, 2, 30, 6, 1))
put("graphics", "copyclip", g(0, word(99), 9, word(2), word(70), 12, 0, 0, 10, 5, 20, 8, 0,
                              12, 0, 100, 100))
put("graphics", "copywide", g(0, word(300), 4, word(3), word(319), 4, 3, 0, 5, 0, 120, 4, 1))
put("graphics", "overlap", g(4, word(167), 8, word(4), word(0), 0, 16, 3, 19, 4, 120, 3, 1))
put("graphics", "overlapnull", g(12, word(167), 8, word(5), word(0), 0, 19, 3, 16, 2, 120, 3, 1))
put("graphics", "rop", g(1, word(63), 9, word(6), word(40), 8, 3, 1, 5, 2, 30, 6, 1,
                         word(6), word(0x8421), word(3)))
put("graphics", "ropdisplay", g(0x81, word(95), 7, word(7), word(50), 7, 1, 2, 3, 1, 60, 5, 1,
                                word(12), word(0x1234), word(130)))
put("graphics", "extremes", g(1, word(31), 5, word(8), word(20), 3, big(-32768), 0, big(32767),
                              0, big(32767), big(32767), 1, word(15), word(0), word(0)))
put("graphics", "fill", g(2, word(655), 24, word(9), 1, 1, 127, 23, word(0x1234)))
put("graphics", "filldisplay", g(0x82, word(79), 10, word(10), 5, 2, 100, 3, word(0xF0F0)))
put("graphics", "fillrejected", g(2, word(15), 3, word(11), 16, 0, 5, 1, word(0xFFFF)))
put("graphics", "line", g(3, word(19), 19, word(12), 0, 0, 4, 2))
put("graphics", "lineoff", g(3, word(19), 19, word(13), -5, 30, 25, -9))
put("graphics", "linelong", g(3, word(99), 9, word(14), big(-32768), 3, big(32767), 5))

# First byte: bit 0 dots, bit 1 detect the kind, bits 2-3 the most sheets.
LASERLINE = b"\x1b*t75R\x1b&a0C\x1b*r1A" + b"\x1b*b2W\xff\x0f" * 3 + b"\x1b*rB"
DOTLINE = b"\x1b3\x18" + b"\x1bL\x08\x00" + bytes(range(0x10, 0x18)) + b"\r\n" + b"\x1b2"
put("preview", "laser", b"\x04" + b"\x1bE\r\n" + LASERLINE + b"\f" + LASERLINE + b"\x1bE")
put("preview", "dots", b"\x05" + b"\r\n" + DOTLINE + b"\f" + DOTLINE)
put("preview", "detect", b"\x0e" + b"\r\n" + DOTLINE)
put("preview", "sheets", b"\x08" + b"\f\f\f")
put("preview", "rowlimit", b"\x04" + b"\x1b*b40000W")
put("preview", "bandlimit", b"\x05" + b"\x1bL\xc8\x03")
put("preview", "cut", b"\x04" + b"\x1b*t75R\x1b*r1A\x1b*b")
put("preview", "unknown", b"\x06" + b"\x1b\x7f")
# The laser stream's framing, page, cursor and compression commands; text between them.
put("preview", "pjl", b"\x04" + b"\x1b%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE=PCL\r\n\x1bE"
    + b"\x1b&l26a1o0e66F\x1b&l8D\x1b(8U\x1b(s0p10h12V\x1b)s3W\x01\x02\x03Text\tHT\bBS\r\n"
    + b"\x1bE\x1b%-12345X")
put("preview", "positions", b"\x14" + b"\x1b&u600D\x1b*p+300x-20Y\x1b&a+2.5C\x1b&a720h1R"
    + b"\x1b&k60H\x1b&k3G\x1b&l0L\x1b&l4F" + b"\n" * 6 + b"\x1bE")
put("preview", "compression", b"\x34" + b"\x1b*t600R\x1b*r2s1T\x1b*r1A"
    + b"\x1b*b1M\x1b*b4W\x02\xaa\x00\x55\x1b*b2M\x1b*b5W\x02\x01\x02\x03\xfe\x77"
    + b"\x1b*b3M\x1b*b5W\x1f\xff\x03\x23\x11\x1b*b0W\x1b*b2Y"
    + b"\x1b*b9M\x1b*b6W\x2f\x00\x11\x22\xe1\x00\x1b*rC")
put("preview", "landscape", b"\x24" + b"\x1b&l3a3O\x1b*t200R\x1b*r3F\x1b*r1A\x1b*b1W\x80AB\f")
# The dot-matrix commands of both families, fanfold and its page length.
put("preview", "escp9", b"\x75" + b"\x1b@\x1bA\x08\x1b*\x05\x02\x00\xc0\x40\n"
    + b"\x1b^\x00\x01\x00\x80\x80\x1b?K\x04\x1bK\x01\x00\xff\x1bZ\x01\x00\x01"
    + b"\x1b0\x1b1\x1bJ\x90\x1b$\x3c\x00\x1b\\\xc4\xffAB\t\b\x1bC\x00\x03\f\x1bC\x06\f")
put("preview", "escp24", b"\xc5" + b"\x1bx\x01\x1b+\x18\x1b*\x27\x02\x00\x80\x00\x01\xff\xff\xff"
    + b"\x1b*\x28\x01\x00\x01\x02\x03\x1b3\x18\x1bA\x06\r\n\x1b\\\x10\x00\x1bU\x01\x1b<X")
# 24-pin FS commands and passes woven 1/360 in apart both ways; 9-pin passes 1/216 in apart;
# the control bytes drivers pad and reset with, text widths and feeds back up.
put("preview", "necfs", b"\x05" + b"\x1b@\x1c3\x01\x1cF\x1c$\x20\x00\x1b*\x27\x02\x00\x80\x00\x01\xff\x00\x00"
    + b"\r\n\x1c$\x21\x00\x1b*\x28\x02\x00\xc0\x00\x00\x00\x00\x80\x1bJ\x17\n"
    + b"\x1cZ\x01\x00\x01\x02\x03\x1c$\xff\x7f\x1c3\xff\n\x1cR")
put("preview", "weave9", b"\x15" + b"\x1b@\x1bP\x1bl\x00\r\x1bQW\x1bJ\xff\x1bD\x05\x00\t\x1b*\x03\x04\x00\x80\x00\x80\x00"
    + b"\r\x1b*\x03\x04\x00\x00\x40\x00\x40\r\x1bJ\x01\x1bL\x02\x00\xff\x01\r\x1bJ\x01\x1bK\x01\x00\x81"
    + b"\r\x1bJ\x16\x1bj\x05\x1bj\xff\x1bJ\x02\x1bK\x01\x00\x80\f\x1b@")
put("preview", "controls", b"\x05" + b"\x00\x00\x18\x1br\x01\x1bt\x01\x1bR\x00\x1bk\x02\x1bT\x1b6\x1b7"
    + b"\x0fAB\x12CD\x0eEF\x14G\x1b\x0eH\r\x1b\x0fI\x1bMJ\x1bgK\t\x1bK\x01\x00\xff\x18\x1bj\x10L\x1b\x0b")

# The raster printers' commands (ESC/P2): the job language and remote mode first, units,
# margins, absolute and relative feeds, bands raw and in runs at 180, 360 and 720 dpi, passes
# moved 1/1440 in across; a band whose runs reach past it, and one cut short.
ESCP2 = (b"\x00\x00\x00\x1b\x01@EJL 1284.4\n@EJL     \n\x1b@\x1b@"
         + b"\x1b|\x00\x03\x00\x80\x2a\x2c\x1b(R\x08\x00\x00REMOTE1SN\x03\x00\x00\x01\x00\x1b\x00\x00\x00"
         + b"\x1b(G\x01\x00\x01\x1b(U\x01\x00\x05\x1b(s\x01\x00\x02\x1bU\x01\x1b(e\x02\x00\x00\x01"
         + b"\x1b(C\x02\x00\xf0\x1e\x1b(c\x04\x00\x5a\x00\x60\x1d\x1b(V\x02\x00\x62\x02\x1br\x00"
         + b"\x1b.\x01\x14\x05\x04\x20\x00\xfe\xff\x01\x81\x42\x00\xf0\xf7\x00"
         + b"\x1b(V\x02\x00\x81\x02\r\x1b(\\\x04\x00\xa0\x05\x01\x00\x1b.\x00\x14\x05\x02\x10\x00\x80\x01\x02\x40"
         + b"\x1b(v\x04\x00\xfc\xff\xff\xff\x1b(K\x02\x00\x00\x02\x1b(i\x01\x00\x01\x1b(r\x02\x00\x00\x01"
         + b"\x1b.\x00\x0a\x0a\x01\x08\x00\xaa\x1b$\x10\x00\x1b\\\xf0\xff\r\n\x1b.\x00\x28\x0a\x03\x08\x00\x01\x02\x03")
put("preview", "escp2", b"\x05" + ESCP2 + b"\x1b@\x0c")
put("preview", "escp2fanfold", b"\x55" + ESCP2 + b"\x1b(C\x02\x00\x10\x0e\x0c" + ESCP2)
put("preview", "escp2runs", b"\x05" + b"\x1b.\x01\x0a\x0a\x01\x08\x00\xfe\x00"
    + b"\x1b.\x01\x0a\x0a\x18\x40\x0b\x81\xff\x05")

# Commands and counts (the byte after the first 0): op, value (0xF0 32767, 0xF9 0, 0xFF a
# word), count (0x80 and a word), and a pattern byte after row and band data.
def op(code, value, count=None, pattern=None):
    out = bytes([code]) + (bytes([0xFF]) + word(value) if value > 0xEF else bytes([value]))
    out += bytes([0x80]) + word(count) if count else b"\x00"
    return out + (bytes([pattern]) if pattern is not None else b"")


# The rows moved take the cursor to pixel row 2^31 - 2 of a 75 dpi raster from the top margin.
put("preview", "farmoves", b"\x0c\x00" + op(4, 0) + op(5, 1) + op(1, 32767, 16384) + op(1, 16346)
    + op(2, 4, pattern=0xFF))
put("preview", "fanfoldmoves", b"\x5c\x00" + op(1, 32767, 16385) + op(2, 4, pattern=0xFF))
put("preview", "deltarows", b"\x0c\x00" + op(3, 0) + op(2, 32767, pattern=0x55) + op(3, 3)
    + op(2, 0, 20000))
put("preview", "dotcommands", b"\x0d\x00" + op(5, 24) + op(1, 480, pattern=0x03)
    + op(0x12, 300, pattern=0xAA) + op(4, 255, 400) + op(13, 40) + op(12, 1))
# Raster bands (ops 0xF0 up): woven 1/720 in feeds among 62-row bands at 1/180 in, passes
# 1/1440 in across, many of them.
put("preview", "rasterops", b"\x0d\x00" + op(0xF6, 0) + op(0xF1, 5) + op(0xFA, 31)
    + op(0xF8, 5000) + b"\x02\x01\x33" + op(0xFB, 1) + op(0xF8, 5000, 600) + b"\x02\x01\x0f"
    + op(0xF2, 65535) + op(0xF8, 32767) + b"\x00\x00\x00" + op(0xFC, 7920) + op(0xFF, 2))

put("utf8", "text", "glyph 汉字 ñ 😀\tend\r\n".encode())
put("utf8", "malformed", b"\xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80 \xe2\x82 \x80 \xff")
put("utf8", "map", "# map\nU+4E00 0x0141 一\nU+0020 0x0120\n\nU+0041 0x0241 A\nU+0041 0x0242\n".encode())
put("utf8", "surrogate", b"U+D800 0x0101\n")
put("utf8", "reserved", b"U+0041 0x800A\n")
put("utf8", "twice", b"U+0041 0x0101\nU+0042 0x0101\n")

put("charmap", "set", "# map\nU+0041 0x8041 A\nU+01CE 0x80A1 ǎ\nU+554A 0x0101 啊\nU+FF0C 0x0003 ，\n"
    "U+20000 0x0102 \U00020000\nU+0041 0x0105\n".encode())
put("charmap", "crlf", b"U+0020 0x8020\r\n\r\n\t# note\r\nU+3000 0x0001\r\n")
put("charmap", "bom", "\ufeffU+0041 0x8041\n".encode())
put("charmap", "controls", b"U+0009 0x8041\nU+000A 0x8042\nU+000C 0x8043\nU+0000 0x8044\nU+0301 0x8045\n")
put("charmap", "bad", b"U+0041 0x80\nU+110000 0x8041\n")

# Flags (bit 0 page breaks, bit 1 replacement, bit 2 wrapping), a 16-bit width, a buffer size.
def enc(flags, width, buf, text):
    return bytes([flags]) + struct.pack("<H", width - 16) + bytes([buf - 64]) + text.encode()
put("encode", "wrapped", enc(5, 600, 64, "Chuáng qián míng yuè guāng，一丁七。\n" * 3 + "a" * 200 + "\n"))
put("encode", "dots", enc(4, 650, 100, "一" * 80 + "\t" + "x " * 90 + "\f\nnext page\n"))
put("encode", "narrow", enc(7, 40, 64, "（一）《丁》 word, word.\fa\u030cb  \u3000c\r\n"))
put("encode", "unwrapped", enc(0, 16, 200, "z" * 1300 + "\n\n\t\t\n"))
put("encode", "faults", enc(4, 300, 64, "ok \u4e2d\n") + b"\xc3(\xff\n")
put("needs", "lines", b"\x0b" + "\ufeffa 文\r\nb\fc\n\n\t文 \U00020000\n".encode() * 20)
put("needs", "marks", b"\x02" + "a\u030c\nu\u0308\u0301 \u1100\u1161\u11a8\n".encode() * 30 + b"\xc3(\xff\n")
put("needs", "long", b"\x06" + "\u6587".encode() * 300 + b"\n\n" + b"x" * 200)

def hexline(c, rows):
    return ("%04X:" % c + "".join(rows)).encode() + b"\n"


HEX = (hexline(0x41, ["18", "24", "42", "7E", "42", "42"] + ["00"] * 10) +
       hexline(0x554A, ["7FFE"] * 16) + hexline(0xE1, ["0C"] * 16) + hexline(0x3001, ["C000"] * 16))
put("hexfont", "small", HEX)
put("hexfont", "crlf", HEX.replace(b"\n", b"\r\n"))
put("hexfont", "sixdigits", hexline(0x20000, ["FFFF"] * 16) + b"\n\n" + hexline(0x10FFFF, ["01"] * 16))
put("hexfont", "bad", b"0041:00FF\n" + hexline(0x41, ["ZZ"] * 16))


def bdfglyph(enc, dwidth, bbx, rows):
    return ("STARTCHAR c\nENCODING %d\nSWIDTH 500 0\nDWIDTH %d 0\nBBX %s\nBITMAP\n%sENDCHAR\n"
            % (enc, dwidth, bbx, "".join(r + "\n" for r in rows)))


def bdf(glyphs, props=""):
    nprops = 2 + props.count("\n")
    return ("STARTFONT 2.1\nFONT -seed-\nSIZE 12 75 75\nFONTBOUNDINGBOX 12 13 -1 -2\n"
            "STARTPROPERTIES %d\nFONT_ASCENT 11\nFONT_DESCENT 2\n%sENDPROPERTIES\nCHARS %d\n%sENDFONT\n"
            % (nprops, props, len(glyphs), "".join(glyphs))).encode()


GLYPHS = [bdfglyph(65, 7, "5 7 1 0", ["20", "50", "88", "F8", "88", "88", "88"]),
          bdfglyph(106, 5, "4 8 -1 -2", ["10", "00", "10", "10", "10", "10", "90", "60"]),
          bdfglyph(0x554A, 12, "11 11 0 -1", ["FFE0"] + ["8020"] * 9 + ["FFE0"])]
UNICODE = bdf(GLYPHS, 'CHARSET_REGISTRY "ISO10646"\nCHARSET_ENCODING "1"\n')
put("freetype", "unicode.bdf", UNICODE)
put("freetype", "gb2312.bdf", bdf([bdfglyph(0x3021, 12, "11 11 0 -1", ["FFE0"] * 11)],
                                  'CHARSET_REGISTRY "GB2312.1980"\nCHARSET_ENCODING "0"\n'))
put("freetype", "big5.bdf", bdf([bdfglyph(0xA440, 12, "11 11 0 -1", ["FFE0"] * 11)],
                                'CHARSET_REGISTRY "Big5"\nCHARSET_ENCODING "0"\n'))
put("freetype", "latin2.bdf", bdf([bdfglyph(0xB1, 7, "5 7 1 0", ["F8"] * 7)],
                                  'CHARSET_REGISTRY "ISO8859"\nCHARSET_ENCODING "2"\n'))
put("freetype", "noregistry.bdf", bdf(GLYPHS))
try:
    import gzip
    import subprocess
    pcf = subprocess.run(["bdftopcf"], input=UNICODE, capture_output=True, check=True).stdout
    put("freetype", "unicode.pcf", pcf)
    put("freetype", "unicode.pcf.gz", gzip.compress(pcf, mtime=0))
    # Cut short, and the PCF's bitmaps (table type 8) moved 1 MiB into the stream.
    put("freetype", "cut.pcf.gz", gzip.compress(pcf, mtime=0)[:150])
    count = struct.unpack("<I", pcf[4:8])[0]
    at = [struct.unpack("<IIII", pcf[8 + 16 * i:24 + 16 * i]) for i in range(count)]
    start = next(o for t, f, s, o in at if t == 8)
    far = bytearray(pcf)
    for i, (t, f, s, o) in enumerate(at):
        if o >= start:
            far[20 + 16 * i:24 + 16 * i] = struct.pack("<I", o + (1 << 20))
    far = bytes(far[:start]) + bytes(1 << 20) + bytes(far[start:])
    put("freetype", "far.pcf.gz", gzip.compress(far, mtime=0))
except (OSError, subprocess.CalledProcessError):
    print("bdftopcf (xfonts-utils) missing: no PCF seeds")

# gap byte, document length, document, source font
DOC = "m田 10日 共100元，ǹ¥".encode()
FONT = (hexline(0x6D, ["FF"] * 16) + hexline(0x7530, ["FFFF"] * 16) + hexline(0x31, ["18"] * 16) +
        hexline(0xFF0C, ["C000"] * 16) + hexline(0x1F9, ["01"] * 16) + hexline(0x20, ["00"] * 16))
put("buildset", "hex", bytes([0, len(DOC)]) + DOC + FONT)
put("buildset", "gap3", bytes([4, len(DOC)]) + DOC + FONT)
put("buildset", "bdf", bytes([0, 3]) + b"Aj\n" + UNICODE)
# The raster-to-band path: a byte (bit 0 dots, bits 1 to 3 the resolution: 75, 150, 300,
# 120 x 72, then two the printers refuse; bits 5 and 6 the pages), the page's width and height,
# a word whose bit 15 means a printer that takes everything, else one more word: bytes / 16 it
# takes. Then the dots.
def band(pick, width, height, unlimited=True, limit=0, dots=b""):
    head = bytes([pick]) + struct.pack("<HH", width, height)
    head += struct.pack("<H", 0x8000) if unlimited else struct.pack("<HH", 0, limit)
    return head + dots
put("bands", "laser75", band(0x20, 637, 120, dots=bytes(range(256)) * 8))
put("bands", "laser300", band(0x44, 2550, 400, dots=b"\xaa\x55" * 600))
put("bands", "dots", band(0x27, 1020, 700, dots=b"\x1a\xff\x00\x0d" * 300))
put("bands", "fails", band(0x22, 1275, 300, unlimited=False, limit=40, dots=b"\xf0" * 900))
put("bands", "refused", band(0x29, 638, 825))
put("bands", "narrow", band(0x20, 38, 76))
put("bands", "dots24", band(0xAC, 1530, 300, dots=b"\x81\x00\xff\x3c" * 400))
put("bands", "dots24fails", band(0xAC, 1488, 600, unlimited=False, limit=500, dots=b"\xff" * 2000))

# The picture decoder: a byte (bits 0 and 1 the scaling, 2 and 3 the orientation, 4 the dot
# printer's resolution), then a PNG (made here; the JPEG seeds are small committed files made
# with netpbm's pnmtojpeg).
def png(width, height, colortype, depth, rows):
    import zlib
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colortype, 0, 0, 0)
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw))
            + chunk(b"IEND", b""))
put("picture", "grey.png", b"\x07" + png(4, 3, 0, 8, [[0, 80, 160, 255]] * 3))
put("picture", "rgba.png", b"\x01" + png(2, 2, 6, 8, [[255, 0, 0, 128, 0, 0, 255, 0]] * 2))
put("picture", "bits.png", b"\x20" + png(9, 2, 0, 1, [[0xA5, 0x80], [0x5A, 0x00]]))
put("picture", "huge.png", b"\x00" + png(20000, 1, 0, 8, []))


# The raster reader: a byte (bits 0 and 1 the printer: laser 75, laser 300, dots; bits 2 to 4
# the page limit less one; bit 7 a printer that stops after a word's worth of 64 bytes, the
# word next), then a PWG or Apple raster.
def pwgheader(width, height, dpi, bits, colours, space, pages=0):
    """A PWG raster page header (1796 bytes, big-endian), as libcups writes it."""
    h = bytearray(1796)
    h[0:10] = b"PwgRaster\0"
    def put32(at, v):
        h[at:at + 4] = struct.pack(">I", v)
    put32(276, dpi), put32(280, dpi)
    put32(352, width * 72 // dpi), put32(356, height * 72 // dpi)  # PageSize, points
    put32(372, width), put32(376, height)
    put32(384, bits), put32(388, bits * colours), put32(392, (width * bits * colours + 7) // 8)
    put32(400, space), put32(420, colours)
    put32(452, pages)  # cupsInteger[0]: the total page count
    return bytes(h)

def pwgrows(rows, unit):
    """Rows in PWG's compression: each a line count byte, then runs of one repeated unit or
    literal units."""
    out = b""
    for r in rows:
        out += b"\x00"
        for at in range(0, len(r), unit * 100):
            part = r[at:at + unit * 100]
            out += bytes([257 - len(part) // unit]) + part
    return out

def pwg(pages):
    return b"RaS2" + b"".join(pwgheader(*p[:6], pages=len(pages) if i == 0 else 0) + pwgrows(p[6], p[7])
                              for i, p in enumerate(pages))

def urf(pages):
    """Apple raster: UNIRAST, the page count, then a 32-byte header a page and its rows (the
    same compression)."""
    out = b"UNIRAST\0" + struct.pack(">I", len(pages))
    for width, height, dpi, bpp, space, rows in pages:
        out += struct.pack(">BBBB8xIII8x", bpp, space, 1, 4, width, height, dpi) + pwgrows(rows, bpp // 8)
    return out

black = [bytes([0xFF if y in (0, 15) else 0x81] * 2) for y in range(16)]
grey = [bytes(range(x * 8, x * 8 + 16)) for x in range(12)]
put("raster", "black75", b"\x00" + pwg([(16, 16, 75, 1, 1, 3, black, 1)]))
put("raster", "grey300", b"\x01" + pwg([(16, 12, 300, 8, 1, 18, grey, 1)]))
put("raster", "twopages", b"\x06" + pwg([(16, 16, 150, 1, 1, 3, black, 1), (16, 12, 100, 8, 1, 18, grey, 1)]))
put("raster", "rgb", b"\x02" + pwg([(4, 2, 72, 8, 3, 19, [bytes(range(12)), bytes(range(12, 24))], 3)]))
put("raster", "apple", b"\x02" + urf([(16, 12, 600, 8, 0, grey)]))
put("raster", "stops", b"\x80\x01\x00" + pwg([(16, 16, 75, 1, 1, 3, black, 1)]))
put("raster", "cut", b"\x00" + pwg([(16, 16, 75, 1, 1, 3, black, 1)])[:-7])
put("raster", "toowide", b"\x00" + pwg([(2551, 1, 300, 8, 1, 18, [bytes(2551)], 1)]))
put("raster", "notraster", b"\x00%PDF-1.4\n")

# access: the first byte picks the reader (even: an Authorization field, odd: a device URI,
# checked against the file directory /tmp), the rest is its text.
import base64
put("access", "basic", b"\x00Basic " + base64.b64encode(b"nobody:sesame"))
put("access", "nocolon", b"\x00Basic " + base64.b64encode(b"nobody"))
put("access", "emptyuser", b"\x00Basic " + base64.b64encode(b":pw"))
put("access", "nul", b"\x00Basic " + base64.b64encode(b"no\0body:pw"))
put("access", "notbase64", b"\x00Basic !!!!")
put("access", "bearer", b"\x00Bearer abc")
put("access", "long", b"\x00Basic " + base64.b64encode(b"u:" + b"p" * 2000))
put("access", "inside", b"\x01file:///tmp")
put("access", "outside", b"\x01file:///etc/cron.d")
put("access", "dotdot", b"\x01file:///tmp/../etc")
put("access", "escaped", b"\x01file:///tmp%2F..%2Fetc")
put("access", "host", b"\x01file://localhost/tmp")
put("access", "otherhost", b"\x01file://elsewhere/tmp")
put("access", "query", b"\x01file:///tmp?ext=pcl")
put("access", "socket", b"\x01socket://192.168.1.20:9100")
put("access", "nodir", b"\x01file:///tmp/no/such/x.prn")
