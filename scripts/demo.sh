#!/usr/bin/env bash
# Runs the main job against a simulated host: tools/hostsim plays Zorvex (a visible main window and its
# user-info section) in the state that yields the chosen popup, a loopback stand-in plays the maker's
# click-log and pay-page endpoints, a recording stand-in browser is the system's http handler, and
# Nudgebox.exe /start (the test build, with loopback endpoints) runs once with the diagnostic log on.
#
# With a display (DISPLAY set) the popup appears there and waits for your click. It comes without taking
# the keyboard (what you type goes on reaching your program); only the mouse presses its buttons, and
# Escape (once you clicked it), Alt+F4 or a close from outside end it like its close button. Without a
# display it runs on a private Xvfb screen: the popup is captured into docs/popup-<variant>.png, its buy
# button is pressed, and the program ends by itself. Either way the account of the run is printed: the
# log, the host's messages, the browser's command line, the pop-history stamps and the reports received.
# "busy" puts a caption-less full-screen window in the foreground (a game or a video, to the program):
# there is no popup, only the log line "user busy, no popup .".
#
# Usage: scripts/demo.sh [benefit|renewal|upgrade|busy]   (default benefit)
#        NUDGE_DEMO_HEADLESS=1 scripts/demo.sh ...   (Xvfb and the screenshot even with a display)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
variant=${1:-benefit}
# The host's record, the pop history that makes the variant due, and the buy button's centre in the
# popup (the skin's button offset plus half its 120x40 size).
case "$variant" in
  benefit) host_state=(--logged-in 0); history=""; buy_centre=(140 200) ;;
  renewal) host_state=(--logged-in 1 --active 0 --expiry now-3d --sign "续费签名-demo"); history=""
           buy_centre=(170 200) ;;
  upgrade) host_state=(--logged-in 1 --active 0 --expiry now-30d --sign "upgrade-demo-sign")
           history="IsFristPopNudgebox=0"; buy_centre=(175 210) ;;
  busy) host_state=(--logged-in 0 --foreground fullscreen); history=""; buy_centre=(140 200) ;;
  *) echo "usage: $0 [benefit|renewal|upgrade|busy]" >&2; exit 2 ;;
esac

interactive=0
if [ -n "${DISPLAY:-}" ] && [ -z "${NUDGE_DEMO_HEADLESS:-}" ]; then
  interactive=1
fi

scripts/install-deps.sh
# shellcheck source=wine-session.sh
. scripts/wine-session.sh
arch=$(nudge_test_arch)
preset=$(nudge_test_preset)
scripts/build-deps.sh "$arch"
build=${NUDGE_BUILD_DIR:-$root/build/$preset}
cmake --preset "$preset" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target Nudgebox hostsim nudge_fake_browser
if [ "$interactive" = 1 ]; then
  NUDGE_WINE_DISPLAY=existing nudge_wine_start "$build"
else
  nudge_wine_start "$build"
fi
wine=$NUDGE_WINE

work=$(mktemp -d)
endpoint_pid=
host_pid=
made_marker=
cleanup() {
  touch "$work/quit"
  [ -n "$host_pid" ] && wait "$host_pid" 2>/dev/null || true
  [ -n "$endpoint_pid" ] && kill "$endpoint_pid" 2>/dev/null && wait "$endpoint_pid" 2>/dev/null || true
  if [ -f "$work/http-command.reg" ]; then
    "$wine" reg import "$(winpath "$work/http-command.reg")" >/dev/null 2>&1 || true
  fi
  rm -rf "$work" "$tree"
  [ -z "$made_marker" ] || rm -f "$drive_c/log/ldrx.log"
  rm -f "$common/Zorvex.ini"
  rmdir "$common" 2>/dev/null || true
  nudge_wine_stop
}
winpath() { echo "Z:${1//\//\\}"; }
drive_c="$WINEPREFIX/drive_c"
tree="$drive_c/nudgebox-demo"
# The host's common files, where the program looks for them: a 32-bit program on 64-bit Windows sees
# the x86 program-files folder.
common="$drive_c/Program Files/Common Files/Zorvex"
[ "$arch" = i686 ] && common="$drive_c/Program Files (x86)/Common Files/Zorvex"
trap cleanup EXIT

# The host's configuration tree, named by its common INI file; the pop history makes the variant due.
rm -rf "$tree"
mkdir -p "$tree/install" "$tree/root/Config" "$tree/user" "$common"
printf 'MZ' >"$tree/install/Config.exe"
printf '[Globals]\r\nInstallPath=C:\\nudgebox-demo\\install\\\r\nCfgRootPath=C:\\nudgebox-demo\\root\\\r\nCfgUserPath=C:\\nudgebox-demo\\user\\\r\n' \
  >"$common/Zorvex.ini"
printf '[Vip]\r\n%s\r\n' "$history" >"$tree/root/Config/UseVestige.ini"

# The log is on only while the marker exists; start from an empty log so the output is this run's.
logdir="$drive_c/log"
mkdir -p "$logdir"
# The marker goes again at the end unless it was there before: the log would slow later runs.
[ -e "$logdir/ldrx.log" ] || made_marker=1
: >"$logdir/ldrx.log"
rm -f "$logdir/Nudgebox.exe.txt"

# The stand-in browser answers the http open command and records how it was started.
cp "$build/tests/fakes/nudge_fake_browser.exe" "$work/browser.exe"
"$wine" reg export 'HKCR\http\shell\open\command' "$(winpath "$work/http-command.reg")" >/dev/null 2>&1 \
  || rm -f "$work/http-command.reg"
"$wine" reg add 'HKCR\http\shell\open\command' /ve /t REG_SZ /d "\"$(winpath "$work/browser.exe")\" \"%1\"" \
  /f >/dev/null 2>&1

: >"$work/reports"
python3 scripts/demo-endpoints.py 38517 "$work/reports" &
endpoint_pid=$!

echo "== host stand-in ($variant): ${host_state[*]}"
"$wine" "$build/tools/hostsim/hostsim.exe" "${host_state[@]}" --window visible,caption,title=Zorvex \
  --ready-file "$(winpath "$work/ready")" --quit-file "$(winpath "$work/quit")" \
  --record "$(winpath "$work/messages")" --timeout 600 >/dev/null &
host_pid=$!
for _ in $(seq 1 200); do [ -f "$work/ready" ] && break; sleep 0.05; done
[ -f "$work/ready" ] || { echo "hostsim did not come up" >&2; exit 1; }
sed 's/^/   /' "$work/ready"

echo "== Nudgebox.exe /start"
"$wine" "$build/app/Nudgebox.exe" /start &
program_pid=$!
# The popup's X window: the program's visible one of the popup's size (Wine makes passing others).
find_popup() {
  local w
  for w in $(xdotool search --onlyvisible --classname nudgebox.exe 2>/dev/null); do
    if xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 350x250'; then
      echo "$w"
      return
    fi
  done
}
popup=
for _ in $(seq 1 200); do
  popup=$(find_popup)
  [ -n "$popup" ] && break
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$popup" ]; then
  echo "   no popup appeared"
elif [ "$interactive" = 1 ]; then
  echo "   the popup is on your screen: press one of its buttons (or close it: Escape, Alt+F4)"
else
  sleep 1 # the first paint
  eval "$(xdotool getwindowgeometry --shell "$popup" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  mkdir -p docs
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -strip "PNG24:docs/popup-$variant.png"
  echo "   popup at ${X},${Y} size ${WIDTH}x${HEIGHT}, captured into docs/popup-$variant.png"
  xdotool mousemove $((X + buy_centre[0])) $((Y + buy_centre[1])) sleep 0.5 click 1
  echo "   buy button pressed"
fi
set +e
wait "$program_pid"
code=$?
set -e
echo "   exit code $code"
sleep 0.5 # a report sent during the pause may still be on its way

echo "== diagnostic log C:\\log\\Nudgebox.exe.txt"
if [ -f "$logdir/Nudgebox.exe.txt" ]; then
  iconv -f UTF-16 -t UTF-8 "$logdir/Nudgebox.exe.txt" | tr -d '\r' | sed 's/^/   /'
else
  echo "   (no lines written)"
fi
echo "== messages 0x0489 received by the host"
if [ -s "$work/messages" ]; then sed 's/^/   /' "$work/messages"; else echo "   (none)"; fi
echo "== browser started with"
if [ -f "$work/browser.record.txt" ]; then
  head -1 "$work/browser.record.txt" | sed 's/^/   /'
else
  echo "   (no browser)"
fi
echo "== pop history C:\\nudgebox-demo\\root\\Config\\UseVestige.ini"
tr -d '\r' <"$tree/root/Config/UseVestige.ini" | sed 's/^/   /'
echo "== reports received by the click-log stand-in"
if [ -s "$work/reports" ]; then sed 's/^/   /' "$work/reports"; else echo "   (none)"; fi
