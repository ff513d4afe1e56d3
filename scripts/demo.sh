#!/usr/bin/env bash
# Builds everything and runs the built-in demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"
./build/bench/graphics_bench --benchmark_min_time=0.1
