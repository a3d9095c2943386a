#!/usr/bin/env bash
# Runs every benchmark against an existing Wine session (WINEPREFIX and DISPLAY set, a persistent
# wineserver) and prints one table. scripts/bench.sh builds and starts the session; CTest's bench_smoke
# runs this with --quick inside the test session.
# Usage: bench/run.sh --build BUILD_DIR [--quick | --reps N] [--product EXE] [--raw FILE]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=""
product=""
raw=""
quick=0
reps=""
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift ;;
    --product) product=$2; shift ;;
    --raw) raw=$2; shift ;;
    --quick) quick=1 ;;
    --reps) reps=$2; shift ;;
    *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
[ -n "$build" ] || { echo "run.sh: --build is required" >&2; exit 2; }
build=$(cd "$build" && pwd)
: "${WINEPREFIX:?run.sh needs a Wine session (scripts/bench.sh starts one)}"
wine=${NUDGE_WINE:-/usr/lib/wine/wine}

if [ $quick -eq 1 ]; then
  inproc=(--quick); startreps=2; idle=1; idlerounds=1
else
  inproc=(--reps "${reps:-31}"); startreps=${reps:-15}; idle=10; idlerounds=3
fi
[ -n "$product" ] || product=$build/app/Nudgebox.exe
winpath() { printf 'Z:%s' "${1//\//\\}"; }

work=$(mktemp -d)
out=${raw:-$work/raw.txt}
: >"$out"
hostsim_pid=""
cleanup() {
  if [ -n "$hostsim_pid" ]; then
    touch "$work/quit"
    wait "$hostsim_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Logging would put file writes on the measured path: the marker must be absent.
if [ -e "$WINEPREFIX/drive_c/log/ldrx.log" ]; then
  echo "note=the diagnostic log marker is present; figures include logging" >>"$out"
fi

skin_zip=$(ls "$build"/skin/*.zip 2>/dev/null | head -1 || true)
[ -n "$skin_zip" ] || skin_zip=$build/bench/baseline.zip
echo "zip_archive=${skin_zip#"$build"/}" >>"$out"
(cd "$build/bench" && "$wine" nudge_bench.exe "${inproc[@]}" --zip "$(winpath "$skin_zip")") | tr -d '\r' >>"$out"

# The host stand-in in the Benefit state (signed out, no stamps): every run of the program is due a popup.
"$wine" "$build/tools/hostsim/hostsim.exe" --logged-in 0 --ready-file "$(winpath "$work/ready")" \
  --quit-file "$(winpath "$work/quit")" --timeout 900 >/dev/null 2>&1 &
hostsim_pid=$!
for _ in $(seq 1 200); do [ -e "$work/ready" ] && break; sleep 0.05; done
ours="\"$(winpath "$build/app/Nudgebox.exe")\" /start"
base="\"$(winpath "$build/bench/bench_baseline.exe")\""
"$wine" "$build/bench/bench_probe.exe" startup --reps "$startreps" --ours "$ours" --base "$base" | tr -d '\r' >>"$out"
"$wine" "$build/bench/bench_probe.exe" idle --seconds "$idle" --rounds "$idlerounds" --ours "$ours" --base "$base" | tr -d '\r' >>"$out"
# The start-up profile by phase: the program's own launch sequence with a timestamp at each step.
if [ -f "$build/bench/bench_launch.exe" ]; then
  for _ in $(seq 1 "$startreps"); do
    "$wine" "$build/bench/bench_launch.exe" /start --marks "$(winpath "$work/launch.txt")" >/dev/null 2>&1 || true
    sleep 0.1
  done
  [ -f "$work/launch.txt" ] && python3 "$here/medians.py" "$work/launch.txt" >>"$out"
fi
# The working set by owner (Linux's view of the Wine process), the popup waiting and the baseline shown.
ws_owners() {
  local side=$1 exe=$2
  shift 2
  "$wine" "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep 3
  [ -r "/proc/$pid/smaps" ] && python3 "$here/smaps.py" "$pid" "$side" "$exe" >>"$out"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
ws_owners ours Nudgebox.exe "$build/app/Nudgebox.exe" /start
ws_owners base bench_baseline.exe "$build/bench/bench_baseline.exe"
# The profile of both: the baseline again, with the system libraries that Nudgebox.exe imports loaded
# first. What the baseline gains that way is the libraries' share, not the program's own work.
objdump_of() {
  if i686-w64-mingw32-objdump -f "$1" 2>/dev/null | grep -q 'pei-i386'; then
    echo i686-w64-mingw32-objdump
  else
    echo x86_64-w64-mingw32-objdump
  fi
}
imports=$("$(objdump_of "$build/app/Nudgebox.exe")" -p "$build/app/Nudgebox.exe" 2>/dev/null | awk '/DLL Name/ {print $3}' |
  grep -viE '^(kernel32|user32|gdi32|msvcrt)\.dll$' | tr '\n' ' ')
if [ -n "$imports" ]; then
  echo "imports=$imports" >>"$out"
  "$wine" "$build/bench/bench_probe.exe" startup --reps "$startreps" --ours "$base /load $imports" --base "$base" |
    tr -d '\r' | sed 's/^startup_/libs_startup_/' >>"$out"
  "$wine" "$build/bench/bench_probe.exe" idle --seconds 1 --ours "$base /load $imports" --base "$base" |
    tr -d '\r' | sed 's/^ws_/libs_ws_/;/^idle/d' >>"$out"
fi

if [ -f "$product" ]; then
  if i686-w64-mingw32-objdump -f "$product" 2>/dev/null | grep -q 'pei-i386'; then
    triple=i686-w64-mingw32; kind=i686
  else
    triple=x86_64-w64-mingw32; kind=x86_64
  fi
  cp "$product" "$work/stripped.exe"
  "$triple-strip" "$work/stripped.exe"
  echo "exe_bytes=$(stat -c %s "$work/stripped.exe")" >>"$out"
  echo "exe_kind=$kind" >>"$out"
fi

python3 "$here/table.py" "$out" $([ $quick -eq 1 ] && echo --quick)
