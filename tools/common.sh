# Shared settings of the tools/ scripts. BUILD_DIR may be set to keep
# several builds apart (one per developer task, say).
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
JOBS=${JOBS:-$(nproc)}
if [ "$BUILD_DIR" = "$ROOT/build" ]; then DIST_DIR=$ROOT/dist; else DIST_DIR=$BUILD_DIR/dist; fi
export WINEPREFIX=${WINEPREFIX:-$BUILD_DIR/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export LC_ALL=zh_CN.UTF-8
export TZ=${TZ:-CST-8}

# Creates the Wine prefix on first use: null display driver, and a crash
# "debugger" that exits at once, so a crashing program ends with a failure
# instead of waiting for a debugger that never comes.
ensure_wine_prefix() {
  if [ ! -f "$WINEPREFIX/.vx-ready2" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 </dev/null || true
    wineserver -w
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 </dev/null
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
      /d 'cmd.exe /c exit' /f >/dev/null 2>&1 </dev/null
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 1 /f \
      >/dev/null 2>&1 </dev/null
    wineserver -w
    touch "$WINEPREFIX/.vx-ready2"
  fi
}

# Starts a persistent wineserver and warms it, so test processes start fast
# and Wine's service processes do not hold the runner's output open.
start_wineserver() {
  wineserver -p
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

stop_wineserver() { wineserver -k 2>/dev/null || true; }

configure_cross() {
  cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release ${VX_SUBSYSTEMS:+"-DVX_SUBSYSTEMS=$VX_SUBSYSTEMS"} "$@" >/dev/null
}
