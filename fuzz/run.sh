#!/bin/bash
# Builds the fuzz targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer and fuzzes
# one target, or every target side by side, for a given time.
#
#   fuzz/run.sh TARGET|all SECONDS [JOBS]
#
# JOBS processes per target (default 1). Each target starts from its seeds in fuzz/corpus/TARGET
# and keeps what it learns in BUILD/corpus/TARGET; inputs that fail go to BUILD/crashes/TARGET/
# (copy them into fuzz/corpus/TARGET so that the test run replays them). The last lines of
# BUILD/logs/TARGET*.log hold the figures: runs, coverage (cov, ft) and the corpus.
# BUILD is build-fuzz under the source tree, or $GP_FUZZ_BUILD.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET|all SECONDS [JOBS]" >&2
  exit 2
fi
which=$1 seconds=$2 jobs=${3:-1}
build=${GP_FUZZ_BUILD:-build-fuzz}
targets=$(sed -n 's/^gp_fuzzer(\([a-z0-9]*\).*/\1/p' fuzz/targets.cmake)
if [ "$which" != all ]; then
  grep -qx "$which" <<<"$targets" || { echo "no fuzz target $which; targets: $targets" >&2; exit 2; }
  targets=$which
fi

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DGP_FUZZ=ON -DGP_SANITIZE=ON >/dev/null
cmake --build "$build" --target $(for t in $targets; do echo "fuzz_$t"; done)

run() {
  local t=$1 dir
  dir=$(pwd)
  mkdir -p "$build/corpus/$t" "$build/crashes/$t" "$build/logs"
  # Output of the code under test (stdout, stderr) is closed: the print job talks a lot.
  local args=(-max_total_time="$seconds" -close_fd_mask=3 -timeout=20 -rss_limit_mb=4096
              -artifact_prefix="$dir/$build/crashes/$t/" "$dir/$build/corpus/$t" "$dir/fuzz/corpus/$t")
  if [ "$jobs" -gt 1 ]; then
    (cd "$build/logs" && mkdir -p "$t" && cd "$t" &&
      "$dir/$build/fuzz/fuzz_$t" -jobs="$jobs" -workers="$jobs" "${args[@]}" >"../$t.log" 2>&1)
  else
    "$build/fuzz/fuzz_$t" "${args[@]}" >"$build/logs/$t.log" 2>&1
  fi
}

status=0
pids=()
for t in $targets; do
  run "$t" &
  pids+=($!)
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || status=1
done
for t in $targets; do
  echo "== $t"
  if [ "$jobs" -gt 1 ]; then
    for log in "$build/logs/$t"/fuzz-*.log; do grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "$log" | tail -1; done
  else
    grep -E '^#[0-9]+' "$build/logs/$t.log" | tail -1
  fi
  grep -hE 'ERROR|SUMMARY|check failed' "$build/logs/$t.log" "$build/logs/$t"/fuzz-*.log 2>/dev/null | head -5 || true
  ls "$build/crashes/$t" | sed 's/^/  found: /'
done
exit $status
