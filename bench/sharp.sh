#!/usr/bin/env bash
# Text at the printers' own resolutions beside paps + Ghostscript, in one run: the vim tutor
# (and the sample) printed at 300 dpi for a PCL laser (glyphlp -P laser --resolution 300 with
# the build's default set for it, AR PL UMing at 10.5 pt, its rows packed as by default and as
# they are with --compression none; paps with the same face and size into gs -sDEVICE=ljet4
# -r300) and at 180 dpi for a 24-pin printer (glyphlp -P dots24, its
# default set; paps into gs -sDEVICE=lq850), into files; times with hyperfine, peak memory
# with GNU time, pages and bytes of each stream.
# Usage: bench/sharp.sh   (JOBS=N builds with N jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh hyperfine time paps ghostscript fonts-arphic-uming vim-runtime
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}" --target glyphlp glyphpreview fontset >/dev/null

w=$PWD/build/sharpbench
rm -rf "$w" && mkdir -p "$w"
texts=(/usr/share/vim/vim90/tutor/tutor.zh_cn.utf-8 "$PWD/demo/sample.txt")
for t in "${texts[@]}"; do cat "$t"; done >"$w/text.txt"
export GLYPHPRINT_FONTS=$PWD/build/fontset

gp300="build/glyphlp -P laser --resolution 300 -o $w/gp300.prn $w/text.txt"
gp300n="build/glyphlp -P laser --resolution 300 --compression none -o $w/gp300n.prn $w/text.txt"
gp180="build/glyphlp -P dots24 -o $w/gp180.prn $w/text.txt"
paps="paps --paper=letter --font='AR PL UMing CN 10.5' $w/text.txt"
gs300="sh -c \"$paps | gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ljet4 -r300 -sOutputFile=$w/gs300.prn -\""
gs180="sh -c \"$paps | gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=lq850 -r180 -sOutputFile=$w/gs180.prn -\""
hyperfine -N --warmup 1 --runs 5 --export-json "$w/times.json" "$gp300" "$gp300n" "$gs300" "$gp180" "$gs180" >/dev/null

peak() { /usr/bin/time -f %M sh -c "$1" 2>&1 >/dev/null | tail -1; }
pages() { build/glyphpreview --png "$w/page" "$1" >/dev/null 2>&1; ls "$w"/page-*.png | wc -l; rm -f "$w"/page-*.png; }
printf '%-60s %9s %10s %6s %11s\n' command seconds "peak KiB" pages bytes
i=0
for c in "$gp300" "$gp300n" "$gs300" "$gp180" "$gs180"; do
  out=$(echo "$c" | grep -o "$w/[a-z0-9]*\.prn")
  mean=$(python3 -c "import json;print('%.3f'%json.load(open('$w/times.json'))['results'][$i]['mean'])")
  printf '%-60s %9s %10s %6s %11s\n' "$(echo "$c" | cut -c1-60)" "$mean" "$(peak "$c")" \
    "$(pages "$out")" "$(stat -c %s "$out")"
  i=$((i + 1))
done
