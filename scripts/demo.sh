#!/usr/bin/env bash
# Builds everything and runs the demo: a font set from unifont, the sample text encoded,
# printed for the laser and the dot-matrix kind into files, and both streams previewed as
# page images and PDFs. Everything lands in build/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh unifont
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"

out=$PWD/build/demo
rm -rf "$out" && mkdir -p "$out/fonts"
build/glyphfont build /usr/share/unifont/unifont.hex "$out/fonts"
# The dot-matrix line takes the line window's whole 650 columns; the laser printer's line is
# 8 inches, 600 of its 75 dpi columns, so that text wraps there.
build/glyphcode encode --map "$out/fonts/qlm.map" --printer dots demo/sample.txt "$out/sample.cod"
build/glyphcode encode --map "$out/fonts/qlm.map" --printer laser demo/sample.txt "$out/sample-laser.cod"

# glyphprint loads its 23 fonts from the current directory.
cd "$out/fonts"
GLYPHPRINT_PRINTER="$out/laser.prn" ../../glyphprint -laser "$out/sample-laser.cod"
GLYPHPRINT_PRINTER="$out/dots.prn" ../../glyphprint -pro "$out/sample.cod"
cd - >/dev/null

build/glyphpreview --png "$out/laser" --pdf "$out/laser.pdf" "$out/laser.prn"
build/glyphpreview --png "$out/dots" --pdf "$out/dots.pdf" "$out/dots.prn"
# A picture made with netpbm, sent through netpbm's own encoders, previewed the same way.
pbmtext "Previewed from netpbm: pbmtext, pgmramp and pamditherbw," >"$out/np-1.pbm"
pbmtext "sent through a netpbm encoder." >"$out/np-2.pbm"
pgmramp -ellipse 600 400 | pamditherbw -fs | pamtopnm >"$out/np-3.pbm"
pnmcat -tb -jleft "$out"/np-[123].pbm >"$out/netpbm.pbm"
pbmtolj -packbits -resolution 150 "$out/netpbm.pbm" >"$out/netpbm-laser.prn"
pbmtoepson -dpi=144 "$out/netpbm.pbm" >"$out/netpbm-dots.prn"
build/glyphpreview --png "$out/netpbm-laser" "$out/netpbm-laser.prn"
build/glyphpreview --png "$out/netpbm-dots" "$out/netpbm-dots.prn"
ls -l "$out"/*.prn "$out"/*.png "$out"/*.pdf
