#!/usr/bin/env bash
# glyphprint beside its peers, in one run:
#  1. the whole utility beside the netpbm pipeline (pbmtext into pbmtolj or pbmtoepson) on the
#     same text and the same font: unifont's ASCII glyphs, as glyphprint's font set and as BDF
#     for pbmtext; times, ratios and the peak memory of each command;
#  2. the two back-ends beside pbmtolj and pbmtoepson on one 656 x 250,000 image;
#  3. the one-bit copy beside the desktop compositing library (pixman).
# Usage: bench/compare.sh [LINES]   (default 100000)
set -euo pipefail
cd "$(dirname "$0")/.."
lines=${1:-100000}
scripts/deps.sh unifont netpbm hyperfine time libpixman-1-dev
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target glyphprint glyphfont glyphcode pbmencode graphics_bench pixman_bench >/dev/null

w=$PWD/build/compare
rm -rf "$w" && mkdir -p "$w/fonts"
hex=/usr/share/unifont/unifont.hex
build/glyphfont build "$hex" "$w/fonts" >/dev/null

# The text: the demo's English paragraph folded at 78 columns (78 x 8 pixels fit the print
# width), its lines over and over.
grep -v '[^ -~]' demo/sample.txt | grep . | fold -s -w 78 >"$w/para.txt"
awk -v n="$lines" 'NR == FNR { p[++k] = $0; next } END { for (i = 0; i < n; i++) print p[i % k + 1] }' \
  "$w/para.txt" /dev/null >"$w/text.txt"
build/glyphcode encode --map "$w/fonts/qlm.map" --no-wrap "$w/text.txt" "$w/text.cod"

# The same glyphs as a BDF font: printable ASCII of the .hex file, 8 x 16, baseline 2 up.
awk -F: '
  function hexval(h,   v, i) { v = 0; for (i = 1; i <= length(h); i++) v = v * 16 + index("0123456789ABCDEF", substr(h, i, 1)) - 1; return v }
  { c = hexval(toupper($1)) }
  c >= 32 && c <= 126 && length($2) == 32 { n++; code[n] = c; bits[n] = $2 }
  END {
    print "STARTFONT 2.1"; print "FONT -misc-unifont-medium-r-normal--16-160-75-75-c-80-iso10646-1"
    print "SIZE 16 75 75"; print "FONTBOUNDINGBOX 8 16 0 -2"
    print "STARTPROPERTIES 2"; print "FONT_ASCENT 14"; print "FONT_DESCENT 2"; print "ENDPROPERTIES"
    print "CHARS " n
    for (i = 1; i <= n; i++) {
      printf "STARTCHAR U+%04X\nENCODING %d\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 16 0 -2\nBITMAP\n", code[i], code[i]
      for (r = 0; r < 16; r++) print substr(bits[i], 2 * r + 1, 2)
      print "ENDCHAR"
    }
    print "ENDFONT"
  }' "$hex" >"$w/ascii.bdf"

gp="$PWD/build/glyphprint" enc="$PWD/build/bench/pbmencode" bench="$PWD/build/bench"
cd "$w/fonts"
hyperfine --warmup 1 --runs "${RUNS:-5}" --export-csv "$w/times.csv" \
  -n "glyphprint -laser" "GLYPHPRINT_PRINTER=$w/gp.pcl $gp -laser $w/text.cod" \
  -n "pbmtext | pbmtolj" "pbmtext -font $w/ascii.bdf <$w/text.txt | pbmtolj >$w/netpbm.pcl" \
  -n "glyphprint -pro" "GLYPHPRINT_PRINTER=$w/gp.dots $gp -pro $w/text.cod" \
  -n "pbmtext | pbmtoepson" "pbmtext -font $w/ascii.bdf <$w/text.txt | pbmtoepson >$w/netpbm.dots" \
  -n "glyphprint start-up" "$gp -laser"

echo
awk -F, 'NR > 1 { gsub(/"/, ""); t[$1] = $2 }
  END {
    printf "laser: netpbm / glyphprint = %.1f\n", t["pbmtext | pbmtolj"] / t["glyphprint -laser"]
    printf "dots:  netpbm / glyphprint = %.1f\n", t["pbmtext | pbmtoepson"] / t["glyphprint -pro"]
    printf "start-up (23 fonts): %.1f ms\n", 1000 * t["glyphprint start-up"]
  }' "$w/times.csv"

echo "peak memory (KiB):"
peak() { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -n 1; }
echo "  glyphprint -laser   $(GLYPHPRINT_PRINTER=$w/gp.pcl peak "$gp" -laser "$w/text.cod")"
echo "  glyphprint -pro     $(GLYPHPRINT_PRINTER=$w/gp.dots peak "$gp" -pro "$w/text.cod")"
echo "  pbmtext             $(peak sh -c "pbmtext -font $w/ascii.bdf <$w/text.txt >$w/text.pbm")"
echo "  pbmtolj             $(peak sh -c "pbmtolj <$w/text.pbm >/dev/null")"
echo "  pbmtoepson          $(peak sh -c "pbmtoepson <$w/text.pbm >/dev/null")"

echo
echo "== the back-ends beside the netpbm encoders, one 656 x 250,000 image (20.5 MB) =="
{ printf 'P4\n656 250000\n'; head -c 20500000 /dev/urandom; } >"$w/big.pbm"
hyperfine --warmup 1 --runs "${RUNS:-5}" --export-csv "$w/encode.csv" \
  -n "Printlaser" "$enc -laser $w/big.pbm >/dev/null" \
  -n "pbmtolj" "pbmtolj $w/big.pbm >/dev/null" \
  -n "Printdots" "$enc -pro $w/big.pbm >/dev/null" \
  -n "pbmtoepson" "pbmtoepson $w/big.pbm >/dev/null"
awk -F, 'NR > 1 { gsub(/"/, ""); printf "  %-11s %7.0f MB/s\n", $1, 20.5 / $2 }' "$w/encode.csv"

echo
echo "== one-bit copies beside pixman (a1 images, operator SRC) =="
"$bench/graphics_bench" --benchmark_filter='BM_Copybits/(656|4096)|BM_Memcpy' --benchmark_min_time=0.2
"$bench/pixman_bench" --benchmark_min_time=0.2
