#!/usr/bin/env bash
# The bitmap copies, the glyph drawer and the back-ends on each vector path this machine has
# (base/cpu.h: portable, AVX2, AVX-512), side by side in one run: graphics_bench and
# printers_bench once for each level that GLYPHPRINT_PORTABLE can ask for, the processor's
# features at the top, then each benchmark's time on each path.
# Usage: bench/paths.sh [FILTER]   (a regular expression of benchmark names; MINTIME=seconds)
set -euo pipefail
cd "$(dirname "$0")/.."
filter=${1:-.}
scripts/deps.sh python3
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}" --target graphics_bench printers_bench >/dev/null
w=$PWD/build/paths
mkdir -p "$w"
for level in portable avx2 avx512; do
  for bench in graphics_bench printers_bench; do
    # Any value but avx2 and avx512 is the portable code.
    GLYPHPRINT_PORTABLE=$level build/bench/$bench --benchmark_filter="$filter" \
      --benchmark_min_time="${MINTIME:-0.2}" --benchmark_format=json >"$w/$bench.$level.json"
  done
done
python3 - "$w" <<'PY'
import glob, json, os, sys
w = sys.argv[1]
levels = ["portable", "avx2", "avx512"]
runs, names, context = {}, [], None
for level in levels:
    for path in sorted(glob.glob(os.path.join(w, f"*.{level}.json"))):
        data = json.load(open(path))
        context = context or data["context"]
        used = data["context"].get("vector level", level)
        for b in data["benchmarks"]:
            if b["name"] not in names:
                names.append(b["name"])
            runs[(b["name"], level)] = (b["real_time"], b["time_unit"], used)
print(f'{context.get("num_cpus")} processors at {context.get("mhz_per_cpu")} MHz; features: {context.get("processor features")}')
print("the level each column asked for ran as: " + ", ".join(
    f'{l} -> {next((v[2] for k, v in runs.items() if k[1] == l), "?")}' for l in levels))
print(f'{"benchmark":44}' + "".join(f"{l:>16}" for l in levels))
for n in names:
    cells = []
    for l in levels:
        t = runs.get((n, l))
        cells.append(f"{t[0]:12.1f} {t[1]:>3}" if t else f'{"-":>16}')
    print(f"{n:44}" + "".join(cells))
PY
