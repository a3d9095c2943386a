# Sourced by the test, demo and bench scripts: one Xvfb display and one persistent wineserver,
# both started here and stopped (by pid, and wineserver -k for our own prefix) on exit.
#   nudge_test_arch              prints i686 when this machine runs 32-bit Windows programs, else x86_64
#   nudge_test_preset            the CMake preset of the test build for that: test, or test64
#   nudge_wine_start BUILD_DIR   exports WINEPREFIX, WINEDEBUG, DISPLAY and NUDGE_WINE (the loader)
#                                (NUDGE_WINE_DISPLAY=existing: keep the caller's DISPLAY, no Xvfb)
#   nudge_wine_stop

# Wine's 32-bit loader is itself a 32-bit Linux program: some sandboxed kernels cannot execute it, and
# there only 64-bit Windows programs run.
nudge_wine32_runs() {
  [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1
}

nudge_test_arch() {
  if nudge_wine32_runs; then echo i686; else echo x86_64; fi
}

nudge_test_preset() {
  if nudge_wine32_runs; then echo test; else echo test64; fi
}

nudge_wine_start() {
  local build
  build=$(cd "$1" && pwd) || return 1
  export WINEPREFIX="$build/wineprefix"
  export WINEDEBUG=-all
  export WINEARCH=win64
  # The 32-bit loader starts 64-bit programs too; wine64 alone starts only those.
  if nudge_wine32_runs; then
    export NUDGE_WINE=/usr/lib/wine/wine
  else
    export NUDGE_WINE=/usr/lib/wine/wine64
  fi
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # The clean-up is in place before anything is started, so a failure on the way leaves nothing running.
  trap nudge_wine_stop EXIT
  if [ "${NUDGE_WINE_DISPLAY:-}" != existing ] || [ -z "${DISPLAY:-}" ]; then
    nudge_xvfb_start
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$NUDGE_WINE" wineboot -i >/dev/null 2>&1 || true
    /usr/lib/wine/wineserver -w
    # Without a window manager Wine delays some window operations unless windows are unmanaged.
    "$NUDGE_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || true
    # A crashing test prints its backtrace and ends at once, instead of waiting on a crash dialog
    # until CTest's timeout.
    "$NUDGE_WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
    /usr/lib/wine/wineserver -w
  fi
  /usr/lib/wine/wineserver -p >/dev/null 2>&1
  # Start Wine's resident processes (services, the desktop window) now, with their output on /dev/null:
  # started by the first test instead, they would inherit CTest's pipes and keep it waiting.
  "$NUDGE_WINE" wineboot >/dev/null 2>&1 </dev/null || true
}

nudge_xvfb_start() {
  local fifo num
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  # Xvfb picks a free display itself and tells us which; 1280x1200 keeps the whole popup on screen
  # (SM_CYFULLSCREEN reads a little more than the screen's height under Wine).
  Xvfb -displayfd 3 -screen 0 1280x1200x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  NUDGE_XVFB_PID=$!
  read -r num <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$num" ]; then
    echo "wine-session: Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$num"
}

nudge_wine_stop() {
  if [ -n "${WINEPREFIX:-}" ]; then
    /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  fi
  if [ -n "${NUDGE_XVFB_PID:-}" ]; then
    kill "$NUDGE_XVFB_PID" 2>/dev/null || true
    wait "$NUDGE_XVFB_PID" 2>/dev/null || true
    NUDGE_XVFB_PID=
  fi
}
