#!/usr/bin/env bash
# Runs the popup's DPI test (its program is the argument) at 120, 144 and 192 DPI. The DPI belongs to a
# Wine prefix and is read when a wineserver starts, and CTest runs the other tests meanwhile in the shared
# prefix at 96 DPI: so this runs in a prefix of its own, linked from the shared one (the system files are
# hard links, the registry and the user folders real copies), with its own wineserver for every DPI.
set -euo pipefail
program=$1
shared=${WINEPREFIX:?run the tests through scripts/test.sh}
wine=${NUDGE_WINE:-/usr/lib/wine/wine}
work=$(mktemp -d "${TMPDIR:-/tmp}/nudge-dpi.XXXXXX")
export WINEPREFIX="$work/prefix"
stop() {
  /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap stop EXIT
cp -al "$shared" "$WINEPREFIX"
# Whatever a Wine process writes in place must not reach the shared prefix through a link.
rm -f "$WINEPREFIX"/*.reg "$WINEPREFIX/wineserver"
cp -p "$shared"/*.reg "$WINEPREFIX"/
rm -rf "$WINEPREFIX/drive_c/users"
cp -a "$shared/drive_c/users" "$WINEPREFIX/drive_c/users"
for ini in "$WINEPREFIX"/drive_c/windows/*.ini; do
  [ -e "$ini" ] || continue
  rm -f "$ini"
  cp -p "$shared/drive_c/windows/${ini##*/}" "$ini"
done
status=0
for dpi in 120 144 192; do
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  # The next process starts a new wineserver, which reads the new DPI.
  /usr/lib/wine/wineserver -w
  echo "== $dpi DPI"
  NUDGE_EXPECT_DPI=$dpi "$wine" "$program" || status=1
  /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w
done
exit $status
