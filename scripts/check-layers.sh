#!/usr/bin/env bash
# Fails when a file includes a layer above its own: services/ may not include ui/ or app/, ui/ may not
# include app/ or services/, and ui/render/ may not include ui/controls/ (the renderer knows the
# manager's records, never a control). Run by scripts/test.sh before anything is built.
# Usage: scripts/check-layers.sh [source root, default: the repository]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# folder whose files are checked, and the include prefixes they may not use
rules=(
  "services/|ui/ app/"
  "ui/|app/ services/"
  "ui/render/|ui/controls/"
)
status=0
for rule in "${rules[@]}"; do
  folder=${rule%%|*}
  for banned in ${rule#*|}; do
    # Quoted and angle-bracket includes alike, with any spacing after the hash.
    if hits=$(grep -rnE --include='*.h' --include='*.cpp' --include='*.c' --include='*.rc' \
      "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]${banned}" "$folder" 2>/dev/null); then
      while IFS= read -r hit; do
        echo "check-layers: ${folder} may not include ${banned}: ${hit}" >&2
      done <<<"$hits"
      status=1
    fi
  done
done
[ "$status" -eq 0 ] && echo "check-layers: services/, ui/ and ui/render/ include no higher layer"
exit "$status"
