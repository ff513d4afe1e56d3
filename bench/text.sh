#!/usr/bin/env bash
# UTF-8 text to glyph codes and to paper, beside peers that read the same UTF-8 file in one pass
# (iconv to UTF-16, wc -m), in one run: times with hyperfine, MB/s of text, and the peak
# memory of each command on the whole file and on a tenth of it (memory must not grow with the
# file). glyphlp prints into /dev/null, a file it replaces and a new file. The text is mixed
# hanzi, tone-marked pinyin and English (bench/textgen.py) whose characters the default set
# holds.
# Usage: bench/text.sh [MIB]   (default 100; JOBS=N builds with N jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
mib=${1:-100}
scripts/deps.sh unifont hyperfine time
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}" --target glyphcode glyphlp glyphprint fontset >/dev/null

w=$PWD/build/textbench
rm -rf "$w" && mkdir -p "$w"
fonts=$PWD/build/fontset
python3 bench/textgen.py "$fonts/qlm.map" "$mib" "$w/text.txt"
head -c $((mib * 1048576 / 10)) "$w/text.txt" | sed '$d' >"$w/tenth.txt"
build/glyphcode encode --map "$fonts/qlm.map" --printer laser "$w/text.txt" "$w/laser.cod"
bytes=$(stat -c %s "$w/text.txt")

code="build/glyphcode encode --map $fonts/qlm.map"
commands=(
  "$code $w/text.txt $w/out.cod"
  "$code --no-wrap $w/text.txt $w/out.cod"
  "build/glyphcode decode --map $fonts/qlm.map $w/laser.cod $w/out.txt"
  "build/glyphlp --fonts $fonts -P laser -o /dev/null $w/text.txt"
  "build/glyphlp --fonts $fonts -P pro -o /dev/null $w/text.txt"
  "build/glyphlp --fonts $fonts -P laser -o $w/out.pcl $w/text.txt"
  "sh -c 'rm -f $w/new.pcl && $PWD/build/glyphlp --fonts $fonts -P laser -o $w/new.pcl $w/text.txt'"
  "sh -c 'cd $fonts && GLYPHPRINT_PRINTER=/dev/null $PWD/build/glyphprint -laser $w/laser.cod >/dev/null'"
  "iconv -f UTF-8 -t UTF-16LE -o $w/out.utf16 $w/text.txt"
  "wc -m $w/text.txt"
)
hyperfine -N --warmup 1 --runs 3 --export-json "$w/times.json" "${commands[@]}" >/dev/null

echo "$(numfmt --to=iec "$bytes") of UTF-8 text; MB/s = text bytes / mean time"
printf '%-10s %-9s %-9s %-10s  %s\n' seconds "MB/s" "peak MiB" "(a tenth)" command
python3 - "$w/times.json" "$bytes" <<'PY' >"$w/rates"
import json, sys
runs = json.load(open(sys.argv[1]))["results"]
for r in runs:
    print(f'{r["mean"]:.3f} {int(sys.argv[2]) / r["mean"] / 1e6:.0f}')
PY
i=0
for c in "${commands[@]}"; do
  i=$((i + 1))
  read -r secs rate < <(sed -n "${i}p" "$w/rates")
  peak() { eval "/usr/bin/time -f %M ${c//$w\/text.txt/$1} >/dev/null 2>$w/peak" || true; tail -1 "$w/peak"; }
  whole=$(peak "$w/text.txt") tenth=$(peak "$w/tenth.txt")
  printf '%-10s %-9s %-9s %-10s  %s\n' "$secs" "$rate" $((whole / 1024)) "($((tenth / 1024)))" \
    "${c//$PWD\//}"
done
rm -f "$w/out.pcl" "$w/new.pcl"  # gigabytes of printer stream
