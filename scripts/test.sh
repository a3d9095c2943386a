#!/usr/bin/env bash
# Installs what is missing, builds the 32-bit product and the test build with loopback endpoints, and
# runs the tests under Wine with Xvfb. The test build is the shipped 32-bit code; only on a machine whose
# kernel cannot start Wine's 32-bit loader does it fall back to the same code built for 64-bit Windows.
# Usage: scripts/test.sh [ctest arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# The layering rule is checked before anything is built: a violation fails the run at once.
scripts/check-layers.sh
scripts/install-deps.sh
# So is the formatting, with the committed .clang-format (clang-format from Debian, installed above).
scripts/check-format.sh
# shellcheck source=wine-session.sh
. scripts/wine-session.sh
arch=$(nudge_test_arch)
preset=$(nudge_test_preset)
[ "$arch" = i686 ] || echo "test.sh: Wine cannot start 32-bit programs here; testing the 64-bit build"
scripts/build-deps.sh i686
[ "$arch" = i686 ] || scripts/build-deps.sh "$arch"
# pugixml, the markup benchmark's reference (bench_smoke); never linked into the program.
scripts/build-bench-deps.sh "$arch"
jobs=$(nproc)
product=${NUDGE_PRODUCT_BUILD_DIR:-$root/build/release}
build=${NUDGE_BUILD_DIR:-$root/build/$preset}
# The shipped 32-bit program must keep building warning-free.
cmake --preset release -B "$product" -DNUDGE_WERROR=ON >/dev/null
cmake --build "$product" -j"$jobs"
tests/hardening/check-pe.sh i686-w64-mingw32-objdump "$product/app/Nudgebox.exe"
cmake --preset "$preset" -B "$build" >/dev/null
cmake --build "$build" -j"$jobs"
nudge_wine_start "$build"
# The shipped skin must leave the skin checker nothing to report.
if ! "$NUDGE_WINE" "$build/tools/skinview/skinview.exe" --check --skin "$root/skin"; then
  echo "test.sh: skinview --check finds errors or warnings in skin/" >&2
  exit 1
fi
cd "$build"
ctest --output-on-failure -j"$jobs" "$@"
