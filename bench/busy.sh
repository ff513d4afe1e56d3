#!/usr/bin/env bash
# The whole print job beside the write floor on a shared machine, in one run: glyphprint as it
# is (its drawing threads as many as pay) and in turn (GLYPHPRINT_THREADS=0) beside dd bs=64k
# writing the same number of bytes to the same place (a new file, an overwritten file, tmpfs,
# /dev/null: dd writes nothing there, so its few milliseconds are its start-up and the job's
# time there is the job's own work),
# on both printer kinds, all of them confined with taskset to CPUS, with 0, 4 and 12 busy loops
# of this script's own on those same processors. For each: the wall time and the CPU time
# (user + system) of each command, the job's wall time over dd's, and the job's wall and CPU
# time over the job in turn's. The busy loops end with the script, or after 30 minutes.
# Usage: bench/busy.sh [LINES]   (default 100000; RUNS=N runs a command, default 10;
#        CPUS=0-3 the processors, "all" for no taskset; TEXT=ascii|mixed, default ascii)
set -euo pipefail
cd "$(dirname "$0")/.."
lines=${1:-100000}
runs=${RUNS:-10}
cpus=${CPUS:-0-3}
text=${TEXT:-ascii}
scripts/deps.sh unifont hyperfine python3
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}" --target glyphprint glyphfont glyphcode >/dev/null

w=$PWD/build/busy
source bench/texts.sh
Texts "$w" "$lines"
gp=$PWD/build/glyphprint
export GLYPHPRINT_FONTS=$w/fonts
on=()
[ "$cpus" = all ] || on=(taskset -c "$cpus")
shm=/dev/shm/glyphprint-busy.$$

loops=()
Stoploops() {
  for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${loops[@]}"; do wait "$pid" 2>/dev/null || true; done
  loops=()
}
trap 'Stoploops; rm -f "$shm".*' EXIT

echo "machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg); the job on ${cpus} processors; ${text} text, ${lines} lines"
for busy in 0 4 12; do
  Stoploops
  for ((i = 0; i < busy; i++)); do
    "${on[@]}" timeout 1800 sh -c 'while :; do :; done' &
    loops+=($!)
  done
  for kind in laser pro; do
    GLYPHPRINT_PRINTER=$w/size.$kind "$gp" -$kind "$w/$text.cod" >/dev/null
    size=$(stat -c %s "$w/size.$kind")
    for place in new overwritten tmpfs null; do
      case $place in
        new) out=$w/out.$kind prep="rm -f $w/out.$kind" ;;
        overwritten) out=$w/out.$kind prep="true" ;;
        tmpfs) out=$shm.$kind prep="rm -f $shm.$kind" ;;
        null) out=/dev/null prep="true" ;;
      esac
      (hyperfine -N --warmup 1 --runs "$runs" --prepare "$prep" --style none \
        --export-json "$w/times.json" \
        -n job "${on[*]} env GLYPHPRINT_PRINTER=$out $gp -$kind $w/$text.cod" \
        -n "in turn" "${on[*]} env GLYPHPRINT_THREADS=0 GLYPHPRINT_PRINTER=$out $gp -$kind $w/$text.cod" \
        -n dd "${on[*]} dd if=/dev/zero of=$out bs=64k count=$size iflag=count_bytes status=none" >/dev/null)
      python3 - "$w/times.json" "$busy" "$kind" "$place" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
wall = {k: v["mean"] for k, v in r.items()}
cpu = {k: v["user"] + v["system"] for k, v in r.items()}
print(f'{sys.argv[2]:>2} busy  -{sys.argv[3]:<5} {sys.argv[4]:<11}'
      f' job {wall["job"]:.3f} s (cpu {cpu["job"]:.3f})  in turn {wall["in turn"]:.3f} s (cpu {cpu["in turn"]:.3f})'
      f'  dd {wall["dd"]:.3f} s (cpu {cpu["dd"]:.3f})'
      f'  | job/dd {wall["job"] / wall["dd"]:.2f}  in turn/dd {wall["in turn"] / wall["dd"]:.2f}'
      f'  job/in turn: wall {wall["job"] / wall["in turn"]:.2f} cpu {cpu["job"] / cpu["in turn"]:.2f}')
PY
    done
  done
done
