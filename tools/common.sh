# Shared settings and helpers of the tools/ scripts. BUILD_DIR may be set to
# keep several builds apart (one per developer task, say).
#
# No tool fails silently: `step` runs a step with its output kept aside and,
# when it fails, names the step and shows its command and the last lines of
# its output; any other command that fails under `set -e` is named by the
# ERR trap set here. Either way the tool exits non-zero.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
JOBS=${JOBS:-$(nproc)}
if [ "$BUILD_DIR" = "$ROOT/build" ]; then DIST_DIR=$ROOT/dist; else DIST_DIR=$BUILD_DIR/dist; fi
TOOL=tools/$(basename "$0")

# ---- which Windows build runs here -------------------------------------------

# The DLLs ship for 32-bit Windows and are always built for it ($BUILD_DIR,
# dist/). Where this machine runs 32-bit x86 code, the tests, vxhost, the
# demo and the benchmarks run those very files under 32-bit Wine. Where it
# cannot (WSL1, kernels booted with ia32_emulation=0, some virtual machines
# and container hosts: an i386 program gives "Exec format error"), they run
# a 64-bit build of the same sources under 64-bit Wine, in a build folder
# and Wine prefix of its own, and the shipped i686 files are checked
# statically. VX_WINE_ARCH=32 or 64 forces the choice; VX_WINE_ARCH_WHY
# says why it was made. Both are exported, so every program a tool starts
# (ctest's emulator tools/wine-run among them) keeps the tool's choice.

# True when this machine executes 32-bit x86 code: runs the smallest i386
# Linux program there is (93 bytes: exit(0) through int 0x80), which needs
# no compiler and no 32-bit library, so the answer is known before anything
# is installed.
vx_machine_runs_i386() {
  local f rc=0
  mkdir -p "$BUILD_DIR"
  f=$(mktemp "$BUILD_DIR/.vx-i386.XXXXXX") || return 1
  printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'\
'\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00'\
'\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00'\
'\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08'\
'\x00\x80\x04\x08\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00'\
'\x00\x10\x00\x00\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80' >"$f"
  chmod +x "$f"
  "$f" </dev/null >/dev/null 2>&1 || rc=$?
  rm -f "$f"
  [ $rc -eq 0 ]
}

if [ -z "${VX_WINE_ARCH:-}" ]; then
  if vx_machine_runs_i386; then
    VX_WINE_ARCH=32 VX_WINE_ARCH_WHY="this machine runs 32-bit code"
  else
    VX_WINE_ARCH=64 VX_WINE_ARCH_WHY="this machine runs no 32-bit code"
  fi
elif [ -z "${VX_WINE_ARCH_WHY:-}" ]; then
  case $VX_WINE_ARCH in
    32) if ! vx_machine_runs_i386; then
          echo "$TOOL: VX_WINE_ARCH=32, but this machine runs no 32-bit code (an i386 program gives" \
               "\"Exec format error\"): the 32-bit DLLs cannot run here; unset VX_WINE_ARCH or set it to 64" >&2
          exit 2
        fi ;;
    64) ;;
    *) echo "$TOOL: VX_WINE_ARCH must be 32 or 64, not '$VX_WINE_ARCH'" >&2; exit 2 ;;
  esac
  VX_WINE_ARCH_WHY="VX_WINE_ARCH=$VX_WINE_ARCH was set"
fi
export VX_WINE_ARCH VX_WINE_ARCH_WHY

# VX_WIN_DIR: the Windows build whose programs run under Wine here, with
# its DLLs in VX_WIN_DIST; the shipped build itself on the 32-bit path.
if [ "$VX_WINE_ARCH" = 32 ]; then
  VX_WIN_DIR=$BUILD_DIR
  VX_WIN_DIST=$DIST_DIR
  VX_WIN_TOOLCHAIN=$ROOT/cmake/mingw-i686.cmake
  VX_WINE_SUITE_NAME="the 32-bit DLLs as shipped"
  VX_NATIVE_FLAGS=-m32
  VX_NATIVE_NAME="32-bit x86"
  VX_NATIVE_DIR=$BUILD_DIR/native
  VX_FUZZ_DIR=$BUILD_DIR/fuzz-build
else
  VX_WIN_DIR=$BUILD_DIR/win64
  VX_WIN_DIST=$VX_WIN_DIR/dist
  VX_WIN_TOOLCHAIN=$ROOT/cmake/mingw-x86_64.cmake
  VX_WINE_SUITE_NAME="the 64-bit build"
  VX_NATIVE_FLAGS=
  VX_NATIVE_NAME="x86-64"
  VX_NATIVE_DIR=$BUILD_DIR/native64
  VX_FUZZ_DIR=$BUILD_DIR/fuzz-build64
  # Debian's `wine` wrapper takes the 32-bit loader whenever wine32 is
  # installed: the 64-bit loader and server are put first in PATH instead,
  # under the names every tool calls.
  export WINEARCH=win64
  VX_WINE64_BIN=$VX_WIN_DIR/wine64-bin
  vx_wine64_loader=/usr/lib/wine/wine64
  vx_wine64_server=/usr/lib/wine/wineserver64
  if [ ! -x "$VX_WINE64_BIN/wineboot" ]; then
    mkdir -p "$VX_WINE64_BIN"
    printf '#!/bin/sh\nWINELOADER=%s exec %s "$@"\n' "$vx_wine64_loader" "$vx_wine64_loader" \
      >"$VX_WINE64_BIN/wine"
    printf '#!/bin/sh\nexec %s "$@"\n' "$vx_wine64_server" >"$VX_WINE64_BIN/wineserver"
    printf '#!/bin/sh\nexec "$(dirname "$0")/wine" wineboot.exe "$@"\n' >"$VX_WINE64_BIN/wineboot"
    chmod +x "$VX_WINE64_BIN/wine" "$VX_WINE64_BIN/wineserver" "$VX_WINE64_BIN/wineboot"
  fi
  case ":$PATH:" in *":$VX_WINE64_BIN:"*) ;; *) export PATH=$VX_WINE64_BIN:$PATH ;; esac
fi
# What ran, for the tools' first or last lines.
VX_WINE_SUITE_LINE="Wine suite on $VX_WINE_SUITE_NAME: $VX_WINE_ARCH_WHY"

export WINEPREFIX=${WINEPREFIX:-$VX_WIN_DIR/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export LC_ALL=zh_CN.UTF-8
export TZ=${TZ:-CST-8}

# Lines of a failed step's output shown (the whole output stays in a log).
VX_TAIL_LINES=${VX_TAIL_LINES:-40}

# ---- failures and exit actions ---------------------------------------------

# Prints why the tool stops: the step, the command, its exit status and the
# last lines of the log of its output (when there is one).
report_failure() {
  local name=$1 rc=$2 log=$3
  shift 3
  {
    echo "$TOOL: step \"$name\" failed (exit $rc)"
    echo "  command: $*"
    if [ -n "$log" ] && [ -s "$log" ]; then
      echo "  last lines of its output (all of it in $log):"
      tail -n "$VX_TAIL_LINES" "$log" | sed 's/^/  | /'
    fi
  } >&2
}

# step NAME CMD [ARGS...]: runs CMD with its output in a log of its own,
# quiet while it succeeds. When it fails, reports it (above) and ends the
# tool with the command's exit status; the log stays for a look.
step() {
  local name=$1
  shift
  mkdir -p "$BUILD_DIR/logs"
  local log rc=0
  log=$(mktemp "$BUILD_DIR/logs/${TOOL#tools/}.${name//[^A-Za-z0-9]/_}.XXXXXX")
  "$@" >"$log" 2>&1 </dev/null || rc=$?
  if [ $rc -eq 0 ]; then
    rm -f "$log"
    return 0
  fi
  report_failure "$name" "$rc" "$log" "$@"
  exit "$rc"
}

vx_on_error() {
  local rc=$1 line=$2 file=$3 cmd=$4
  # Only where the script asked to stop at failures (not inside set +e),
  # and once, in the tool's own shell rather than in a subshell.
  [[ $- == *e* ]] || return 0
  [ "$BASHPID" = "$$" ] || exit "$rc"
  echo "$TOOL: failed (exit $rc) at ${file#"$ROOT"/}:$line: $cmd" >&2
  exit "$rc"
}
set -E
trap 'vx_on_error $? "$LINENO" "${BASH_SOURCE[0]}" "$BASH_COMMAND"' ERR

# at_exit CMD: runs CMD when the tool ends, however it ends (also on
# Ctrl-C), after the actions registered before it.
VX_AT_EXIT=()
at_exit() { VX_AT_EXIT+=("$*"); }
vx_run_at_exit() {
  local a
  trap - ERR
  for a in "${VX_AT_EXIT[@]}"; do eval "$a" || true; done
}
trap vx_run_at_exit EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# ---- the Wine server ---------------------------------------------------------

# Every tool that runs Windows programs on one build shares the prefix's
# Wine server (tools/host while tools/test runs, say): `ensure_wine_prefix`
# joins the running server, or starts a persistent one when none runs, and
# registers the tool as a user; `stop_wineserver` (also run at exit) leaves.
# A server that one of the tools started is stopped by the last registered
# tool to leave, so no tool ever stops a server another tool still uses;
# a server that was running before any tool joined it (started by hand, or
# left by an interrupted run) is left running. The state lives in
# $WINEPREFIX/.vx-server: users/<pid> per registered tool, and
# started-by-tools while the running server is one a tool started; a lock
# on it keeps one tool at a time joining or leaving.
VX_SERVER_STATE=$WINEPREFIX/.vx-server
VX_SERVER_JOINED=
VX_SERVER_LOCKED=

# Takes the lock (again within one tool: a step that fails while the lock
# is held leaves through stop_wineserver). The unlock is explicit, so the
# programs started meanwhile, which inherit the descriptor and may outlive
# the tool (Wine's service processes), never keep the lock.
vx_server_lock() {
  [ -n "$VX_SERVER_LOCKED" ] && return 0
  mkdir -p "$VX_SERVER_STATE/users"
  exec {VX_SERVER_LOCK_FD}>"$VX_SERVER_STATE/lock"
  flock "$VX_SERVER_LOCK_FD"
  VX_SERVER_LOCKED=1
}

vx_server_unlock() {
  [ -n "$VX_SERVER_LOCKED" ] || return 0
  flock -u "$VX_SERVER_LOCK_FD"
  exec {VX_SERVER_LOCK_FD}>&-
  VX_SERVER_LOCKED=
}

# The registered tools that still run (entries of ended ones are dropped).
vx_server_users() {
  local f pid
  for f in "$VX_SERVER_STATE"/users/*; do
    [ -e "$f" ] || continue
    pid=${f##*/}
    if kill -0 "$pid" 2>/dev/null; then echo "$pid"; else rm -f "$f"; fi
  done
}

# True while a Wine server of the prefix runs (it holds its lock, so a
# `wineserver -w` keeps waiting).
wineserver_running() {
  local rc=0
  timeout 1 wineserver -w </dev/null >/dev/null 2>&1 || rc=$?
  [ $rc -eq 124 ]
}

# Creates the Wine prefix on first use, before any persistent server runs:
# null display driver, and a crash "debugger" that exits at once, so a
# crashing program ends with a failure instead of waiting for a debugger
# that never comes. Each step waits for the prefix's processes to end, so
# the ones that stay (the desktop process that owns every window) start
# afresh with the null driver; one started with the default driver would
# leave windows and their messages broken for every later program.
vx_create_wine_prefix() {
  [ -f "$WINEPREFIX/.vx-ready2" ] && return 0
  step "create the Wine prefix" wineboot -i
  step "let the new prefix settle" wineserver -w
  step "set Wine's null display driver" \
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
  step "set Wine's crash debugger" \
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
    /d 'cmd.exe /c exit' /f
  step "set Wine's crash debugger to start alone" \
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 1 /f
  step "let the prefix's settings settle" wineserver -w
  touch "$WINEPREFIX/.vx-ready2"
}

# Makes the prefix ready for the tool's Windows programs: joins its Wine
# server (see above), creates the prefix when it is new, and warms the
# server, so programs start fast and Wine's service processes do not hold
# the runner's output open.
ensure_wine_prefix() {
  [ -n "$VX_SERVER_JOINED" ] && return 0
  mkdir -p "$WINEPREFIX"
  vx_server_lock
  local rc=0 users log=$VX_SERVER_STATE/start.$$.log
  users=$(vx_server_users)
  # Made under the lock, before the shared server starts, so two tools on
  # a new build never both do it.
  [ -n "$users" ] || vx_create_wine_prefix
  # Exit status 2: a server of the prefix runs already.
  wineserver -p </dev/null >"$log" 2>&1 || rc=$?
  case $rc in
    0) touch "$VX_SERVER_STATE/started-by-tools" ;;
    2) [ -n "$users" ] || rm -f "$VX_SERVER_STATE/started-by-tools" ;;
    *) report_failure "start the Wine server" "$rc" "$log" wineserver -p
       exit "$rc" ;;
  esac
  rm -f "$log"
  : >"$VX_SERVER_STATE/users/$$"
  VX_SERVER_JOINED=1
  at_exit stop_wineserver
  vx_server_unlock
  step "warm up the Wine server" wine cmd /c exit
}

# Leaves the server; the last tool to leave stops a server a tool started.
stop_wineserver() {
  [ -n "$VX_SERVER_JOINED" ] || return 0
  VX_SERVER_JOINED=
  vx_server_lock
  rm -f "$VX_SERVER_STATE/users/$$"
  if [ -z "$(vx_server_users)" ] && [ -e "$VX_SERVER_STATE/started-by-tools" ]; then
    wineserver -k </dev/null >/dev/null 2>&1 || true
    rm -f "$VX_SERVER_STATE/started-by-tools"
  fi
  vx_server_unlock
}

# ---- build -------------------------------------------------------------------

bootstrap() { step "install the packages (tools/bootstrap)" "$ROOT/tools/bootstrap"; }

# The shipped build: 32-bit Windows, DLLs in dist/.
configure_cross() {
  step "configure the Windows build" cmake -S "$ROOT" -B "$BUILD_DIR" \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release "$@"
}

# build_cross [TARGET...]: builds the shipped build (every target when none
# is named), quiet while it succeeds.
build_cross() {
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  step "build${1:+ $*}" cmake --build "$BUILD_DIR" -j "$JOBS" "${targets[@]}"
}

# build_runnable [TARGET...]: the Windows build whose programs run under
# Wine here (every target when none is named): the shipped build itself on
# the 32-bit path; on the 64-bit path the 64-bit build, after the DLLs that
# ship (so dist/ always holds them).
build_runnable() {
  if [ "$VX_WINE_ARCH" = 32 ]; then
    configure_cross
    build_cross "$@"
    return 0
  fi
  configure_cross
  build_cross VORNEX QUMAT vxhost
  step "configure the 64-bit Windows build" cmake -S "$ROOT" -B "$VX_WIN_DIR" \
    -DCMAKE_TOOLCHAIN_FILE="$VX_WIN_TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  step "build the 64-bit build${1:+ of $*}" cmake --build "$VX_WIN_DIR" -j "$JOBS" "${targets[@]}"
}

# native_cmake_flags: the flags of the native sanitizer and fuzzing builds,
# 32-bit where the machine runs 32-bit code (as the DLLs), else 64-bit.
native_cmake_flags() {
  printf '%s\n' "-DCMAKE_C_FLAGS=$VX_NATIVE_FLAGS" "-DCMAKE_CXX_FLAGS=$VX_NATIVE_FLAGS"
}
