#!/usr/bin/env bash
# Builds pugixml for the target from Debian's source package, static, into the same prefix as
# scripts/build-deps.sh. Only the benchmarks link it (the markup parser's reference); the program never does.
# Usage: scripts/build-bench-deps.sh [i686|x86_64]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:-x86_64}
cache=${NUDGE_DEPS_CACHE:-$HOME/.cache/nudgebox/deps}
# shellcheck source=deps-prefix.sh
. "$root/scripts/deps-prefix.sh"
prefix=$(nudge_deps_prefix "$arch")
src=$cache/src

if [ -f "$prefix/lib/libpugixml.a" ] && [ -f "$prefix/include/pugixml.hpp" ]; then
  exit 0
fi

mkdir -p "$src" "$prefix"
cd "$src"
shopt -s nullglob
first() { [ $# -gt 0 ] && echo "$1" || true; }
# The deb-src entry is the one scripts/build-deps.sh adds; run that first on a new machine.
[ -n "$(first pugixml-*/)" ] || apt-get source -qq pugixml >/dev/null 2>&1 ||
  { echo "build-bench-deps.sh: apt-get source pugixml failed (run scripts/build-deps.sh first)" >&2; exit 1; }
pugi_dir=$src/$(first pugixml-*/)
tc=$root/cmake/toolchain-mingw$([ "$arch" = i686 ] && echo 32 || echo 64).cmake

rm -rf "$src/build-pugixml-$arch"
# Release flags and no exceptions switched off: the library as a user of Debian's package would build it.
cmake -S "$pugi_dir" -B "$src/build-pugixml-$arch" -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF >/dev/null
cmake --build "$src/build-pugixml-$arch" -j"$(nproc)" >"$src/build-pugixml-$arch.log" 2>&1 ||
  { tail -30 "$src/build-pugixml-$arch.log"; exit 1; }
cmake --install "$src/build-pugixml-$arch" >/dev/null
echo "pugixml ready in $prefix"
