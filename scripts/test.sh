#!/usr/bin/env bash
# Builds the system twice (plain, and with AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs the whole test suite in both builds. Any failure or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=${JOBS:-$(nproc)}  # JOBS=N shares the machine with other work
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for variant in build build-asan; do
  flags=()
  [ "$variant" = build-asan ] && flags=(-DGP_SANITIZE=ON)
  cmake -S . -B "$variant" -G Ninja "${flags[@]}" >/dev/null
  cmake --build "$variant" -j "$jobs"
  ctest --test-dir "$variant" -j "$jobs" --output-on-failure
  # Which vector paths the graphics, dot and print job tests ran on, variant by variant.
  ctest --test-dir "$variant" -R '^([a-z0-9]+[.])?Vectorlevel[.]' -V | grep -o 'vector level: .*' || true
done
