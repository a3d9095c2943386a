#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format makes of it with the committed
# .clang-format. Run by scripts/test.sh before anything is built; `clang-format -i FILE` mends a file.
# Usage: scripts/check-format.sh [source root, default: the repository]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
