#!/usr/bin/env bash
# Builds the benchmarks (the test build: i686 like the product, or x86_64 where Wine cannot start
# 32-bit programs) and the shipped i686 program (for its size), starts one Xvfb display and one
# wineserver, and prints the table of figures (bench/run.sh). No figure is asserted; README's
# Performance section shows the latest.
# Usage: scripts/bench.sh [--quick | --reps N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh
# shellcheck source=wine-session.sh
. scripts/wine-session.sh
arch=$(nudge_test_arch)
preset=$(nudge_test_preset)
scripts/build-deps.sh i686
scripts/build-deps.sh "$arch"
scripts/build-bench-deps.sh "$arch"
jobs=$(nproc)
product=${NUDGE_PRODUCT_BUILD_DIR:-$root/build/release}
build=${NUDGE_BUILD_DIR:-$root/build/$preset}
cmake --preset release -B "$product" >/dev/null
cmake --build "$product" --target Nudgebox -j"$jobs" >/dev/null
cmake --preset "$preset" -B "$build" >/dev/null
cmake --build "$build" --target nudge_bench bench_probe bench_baseline Nudgebox hostsim -j"$jobs" >/dev/null
nudge_wine_start "$build"
bench/run.sh --build "$build" --product "$product/app/Nudgebox.exe" "$@"
