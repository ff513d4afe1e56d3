# The bench texts, for bench/compare.sh and bench/busy.sh (sourced): Texts DIR LINES makes, in
# DIR (emptied first),
#   ascii.txt  the demo's English paragraph folded at 78 columns (78 x 8 pixels fit the print
#              width), its lines over and over;
#   mixed.txt  38-character lines of GB2312 level-1 hanzi, tone-marked pinyin and English
#              (bench/mixedtext.py), with mixed.bdf, their unifont glyphs as a BDF font;
#   fonts/     the font set for exactly these texts (the default set leaves out the hanzi it
#              ranks least used), from unifont;
#   ascii.cod, mixed.cod  the texts encoded, unwrapped, for glyphprint.
# LINES lines each; the programs are the build's (build/).
Texts() {
  local w=$1 lines=$2 hex=/usr/share/unifont/unifont.hex
  rm -rf "$w" && mkdir -p "$w/fonts"
  grep -v '[^ -~]' demo/sample.txt | grep . | fold -s -w 78 >"$w/para.txt"
  awk -v n="$lines" 'NR == FNR { p[++k] = $0; next } END { for (i = 0; i < n; i++) print p[i % k + 1] }' \
    "$w/para.txt" /dev/null >"$w/ascii.txt"
  python3 bench/mixedtext.py "$lines" "$hex" "$w/mixed.txt" "$w/mixed.bdf"
  build/glyphfont build --for "$w/ascii.txt" --for "$w/mixed.txt" "$hex" "$w/fonts" >/dev/null
  build/glyphcode encode --map "$w/fonts/qlm.map" --no-wrap "$w/ascii.txt" "$w/ascii.cod"
  build/glyphcode encode --map "$w/fonts/qlm.map" --no-wrap "$w/mixed.txt" "$w/mixed.cod"
}
