#!/usr/bin/env bash
# glyphprint beside its peers, in one run (the whole print job beside the write floor, quiet
# and on a busy machine, is bench/busy.sh):
#  1. the whole utility beside the netpbm pipeline (pbmtext into pbmtolj or pbmtoepson) on the
#     same texts with the same glyphs: unifont's ASCII, and a mixed text of 38-character lines of
#     GB2312 level-1 characters, tone-marked pinyin and English (bench/mixedtext.py); times,
#     ratios and the peak memory of each command;
#  2. UTF-8 text in: glyphcode encode and glyphlp (encode and print in one step), in MB/s of
#     text, with their peak memory;
#  3. the two back-ends beside pbmtolj and pbmtoepson on one 656 x 250,000 image;
#  4. the one-bit copy beside the desktop compositing library (pixman).
# Usage: bench/compare.sh [LINES]   (default 100000; RUNS=N runs a command, default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
lines=${1:-100000}
runs=${RUNS:-5}
scripts/deps.sh unifont netpbm hyperfine time libpixman-1-dev python3
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target glyphprint glyphfont glyphcode glyphlp pbmencode graphics_bench pixman_bench >/dev/null

w=$PWD/build/compare
hex=/usr/share/unifont/unifont.hex
source bench/texts.sh
Texts "$w" "$lines"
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


gp="$PWD/build/glyphprint" gc="$PWD/build/glyphcode" lp="$PWD/build/glyphlp" enc="$PWD/build/bench/pbmencode" bench="$PWD/build/bench"
cd "$w/fonts"
# The mean time of each command of a hyperfine run, and the ratio of each pair named in
# "a;b;c;d" (a / b, c / d). Command names hold no commas.
times() { awk -F, 'NR > 1 { printf "  %-40s %8.3f s  +- %.3f\n", $1, $2, $3 }' "$1"; }
ratios() {
  local csv=$1
  shift
  awk -F, -v pairs="$*" 'NR > 1 { t[$1] = $2 }
    END { n = split(pairs, p, ";"); for (i = 1; i <= n; i += 2) printf "  %-58s %6.2f\n", p[i] " / " p[i + 1], t[p[i]] / t[p[i + 1]] }' "$csv"
}

echo "== beside the netpbm pipeline, output to a file =="
export LC_ALL=C.UTF-8
hyperfine --warmup 1 --runs "$runs" --export-csv "$w/times.csv" --style none \
  -n "glyphprint -laser (ascii)" "GLYPHPRINT_PRINTER=$w/gp.pcl $gp -laser $w/ascii.cod" \
  -n "pbmtext | pbmtolj (ascii)" "pbmtext -font $w/ascii.bdf <$w/ascii.txt | pbmtolj >$w/netpbm.pcl" \
  -n "glyphprint -pro (ascii)" "GLYPHPRINT_PRINTER=$w/gp.dots $gp -pro $w/ascii.cod" \
  -n "pbmtext | pbmtoepson (ascii)" "pbmtext -font $w/ascii.bdf <$w/ascii.txt | pbmtoepson >$w/netpbm.dots" \
  -n "glyphprint -laser (mixed)" "GLYPHPRINT_PRINTER=$w/gp.pcl $gp -laser $w/mixed.cod" \
  -n "pbmtext | pnmpad | pbmtolj (mixed)" "pbmtext -wchar -font $w/mixed.bdf <$w/mixed.txt | pnmpad -width 656 | pbmtolj >$w/netpbm.pcl" \
  -n "glyphprint -pro (mixed)" "GLYPHPRINT_PRINTER=$w/gp.dots $gp -pro $w/mixed.cod" \
  -n "pbmtext | pnmpad | pbmtoepson (mixed)" "pbmtext -wchar -font $w/mixed.bdf <$w/mixed.txt | pnmpad -width 656 | pbmtoepson >$w/netpbm.dots" \
  -n "glyphprint start-up" "$gp -laser" >/dev/null
times "$w/times.csv"
ratios "$w/times.csv" "pbmtext | pbmtolj (ascii);glyphprint -laser (ascii);pbmtext | pbmtoepson (ascii);glyphprint -pro (ascii);pbmtext | pnmpad | pbmtolj (mixed);glyphprint -laser (mixed);pbmtext | pnmpad | pbmtoepson (mixed);glyphprint -pro (mixed)"

echo "peak memory (KiB):"
peak() { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -n 1; }
for text in ascii mixed; do
  echo "  glyphprint -laser, $text   $(GLYPHPRINT_PRINTER=$w/gp.pcl peak "$gp" -laser "$w/$text.cod")"
  echo "  glyphprint -pro, $text     $(GLYPHPRINT_PRINTER=$w/gp.dots peak "$gp" -pro "$w/$text.cod")"
done
echo "  pbmtext, ascii             $(peak sh -c "pbmtext -font $w/ascii.bdf <$w/ascii.txt >$w/ascii.pbm")"
echo "  pbmtext -wchar, mixed      $(peak sh -c "pbmtext -wchar -font $w/mixed.bdf <$w/mixed.txt | pnmpad -width 656 >$w/mixed.pbm")"
for text in ascii mixed; do
  echo "  pbmtolj, $text            $(peak sh -c "pbmtolj <$w/$text.pbm >/dev/null")"
  echo "  pbmtoepson, $text         $(peak sh -c "pbmtoepson <$w/$text.pbm >/dev/null")"
done

echo
echo "== UTF-8 text in: glyphcode encode, and glyphlp printing it in one step =="
# glyphlp into /dev/null, into a new file and into one it replaces (which it syncs to disk
# before the rename, so that a crash cannot cost the old file).
hyperfine --warmup 1 --runs "$runs" --export-csv "$w/text.csv" --style none \
  -n "glyphcode encode (ascii)" --prepare "true" "$gc encode --map $w/fonts/qlm.map $w/ascii.txt $w/enc.cod" \
  -n "glyphcode encode (mixed)" --prepare "true" "$gc encode --map $w/fonts/qlm.map $w/mixed.txt $w/enc.cod" \
  -n "glyphlp -P laser into /dev/null (ascii)" --prepare "true" "$lp -P laser --fonts $w/fonts -o /dev/null $w/ascii.txt" \
  -n "glyphlp -P laser into /dev/null (mixed)" --prepare "true" "$lp -P laser --fonts $w/fonts -o /dev/null $w/mixed.txt" \
  -n "glyphlp -P laser into a new file (ascii)" --prepare "rm -f $w/lp.pcl" "$lp -P laser --fonts $w/fonts -o $w/lp.pcl $w/ascii.txt" \
  -n "glyphlp -P laser into a new file (mixed)" --prepare "rm -f $w/lp.pcl" "$lp -P laser --fonts $w/fonts -o $w/lp.pcl $w/mixed.txt" \
  -n "glyphlp -P laser replacing a file (ascii)" --prepare "true" "$lp -P laser --fonts $w/fonts -o $w/lp.pcl $w/ascii.txt" \
  -n "glyphlp -P laser replacing a file (mixed)" --prepare "true" "$lp -P laser --fonts $w/fonts -o $w/lp.pcl $w/mixed.txt" >/dev/null
awk -F, -v a="$(stat -c %s "$w/ascii.txt")" -v m="$(stat -c %s "$w/mixed.txt")" \
  'NR > 1 { printf "  %-44s %8.3f s %7.0f MB/s of UTF-8\n", $1, $2, ($1 ~ /ascii/ ? a : m) / 1e6 / $2 }' "$w/text.csv"
echo "peak memory (KiB):"
for text in ascii mixed; do
  echo "  glyphcode encode, $text   $(peak "$gc" encode --map "$w/fonts/qlm.map" "$w/$text.txt" "$w/enc.cod")"
  echo "  glyphlp, $text            $(peak "$lp" -P laser --fonts "$w/fonts" -o "$w/lp.pcl" "$w/$text.txt")"
done

echo
echo "== the back-ends beside the netpbm encoders, one 656 x 250,000 image (20.5 MB) =="
{ printf 'P4\n656 250000\n'; head -c 20500000 /dev/urandom; } >"$w/big.pbm"
hyperfine --warmup 1 --runs "$runs" --export-csv "$w/encode.csv" --style none \
  -n "Printlaser" "$enc -laser $w/big.pbm >/dev/null" \
  -n "pbmtolj" "pbmtolj $w/big.pbm >/dev/null" \
  -n "Printdots" "$enc -pro $w/big.pbm >/dev/null" \
  -n "pbmtoepson" "pbmtoepson $w/big.pbm >/dev/null" >/dev/null
awk -F, 'NR > 1 { printf "  %-11s %8.3f s %7.0f MB/s\n", $1, $2, 20.5 / $2 }' "$w/encode.csv"

echo
echo "== one-bit copies beside pixman (a1 images, operator SRC) =="
"$bench/graphics_bench" --benchmark_filter='BM_Copybits/(656|4096)|BM_Ropbits|BM_Memcpy' --benchmark_min_time=0.2
"$bench/pixman_bench" --benchmark_min_time=0.2
