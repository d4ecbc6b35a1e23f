# shellcheck shell=bash
# Sourced by the scripts: a private virtual X server (Xvfb) with a window manager (openbox).
#
#   ensure_x_server   start both and export DISPLAY; they stop when the script ends
#   stop_x_server     stop them now (only the processes started here)
#
# The display you already have is used instead only when you ask for it with
# IKDEMO_USE_DISPLAY=1: tests move the pointer and take the focus, and some expect a
# floating window manager. IKDEMO_NO_WM=1 starts no window manager; IKDEMO_XVFB_SCREEN sets
# the screen (default 1600x1200x24). Clean-up goes through scripts/lib/cleanup.sh (on_exit).

# shellcheck source=cleanup.sh
source "$(dirname "${BASH_SOURCE[0]}")/cleanup.sh"
# Sourced once: a second time would forget the processes started.
[[ -z "${ikdemo_xserver_sourced:-}" ]] || return 0
ikdemo_xserver_sourced=1

# A 24-bit screen large enough for the demo window and its decorations.
IKDEMO_XVFB_SCREEN=${IKDEMO_XVFB_SCREEN:-1600x1200x24}
# Bounds on the waits for the server to report its display and for the window manager to
# announce itself.
IKDEMO_XVFB_TIMEOUT_SECONDS=${IKDEMO_XVFB_TIMEOUT_SECONDS:-20}
IKDEMO_WM_TIMEOUT_SECONDS=${IKDEMO_WM_TIMEOUT_SECONDS:-20}

IKDEMO_XVFB_PID=""
IKDEMO_WM_PID=""
ikdemo_x_folder=""

x_server_usable() {
  [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1
}

# Polls the command in "$@" every 50 ms until it succeeds, the process $1 ends or at least
# $2 seconds have passed; returns 0, 1 (process ended) or 2 (time out).
ikdemo_wait_while_alive() {
  local pid=$1 tries=$(($2 * 20))
  shift 2
  until "$@"; do
    kill -0 "$pid" 2>/dev/null || return 1
    ((tries-- > 0)) || return 2
    sleep 0.05
  done
}

# True once Xvfb has written its display number and the newline after it.
ikdemo_display_reported() {
  local line
  IFS= read -r line <"$ikdemo_x_folder/display" && [[ "$line" =~ ^[0-9]+$ ]]
}

# True once a window manager announces itself: the root window's _NET_SUPPORTING_WM_CHECK
# names a window whose own property names itself.
ikdemo_wm_announced() {
  local check window
  check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
  [[ "$check" =~ window\ id\ \#\ (0x[0-9a-f]+) ]] || return 1
  window=${BASH_REMATCH[1]}
  [[ "$(xprop -id "$window" -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null)" == *"# $window" ]]
}

# Prints what went wrong with the last lines of a log, for a failed start.
ikdemo_x_fail() {
  echo "xserver: $1" >&2
  [[ -s "$2" ]] && tail -n 20 "$2" | sed 's/^/  /' >&2
  stop_x_server
  return 1
}

ensure_x_server() {
  if [[ "${IKDEMO_USE_DISPLAY:-}" == "1" ]]; then
    if x_server_usable; then
      echo "xserver: using your display $DISPLAY (IKDEMO_USE_DISPLAY=1)"
      return 0
    fi
    echo "xserver: IKDEMO_USE_DISPLAY=1 but DISPLAY='${DISPLAY:-}' cannot be opened" >&2
    return 1
  fi
  [[ -n "$IKDEMO_XVFB_PID" ]] && return 0

  ikdemo_x_folder=$(mktemp -d "${TMPDIR:-/tmp}/ikdemo-x.XXXXXX")
  on_exit stop_x_server
  # The server picks a free display itself and writes its number to descriptor 3 once it
  # accepts connections, so no other run can take the number between a check and the start.
  : >"$ikdemo_x_folder/display"
  Xvfb -displayfd 3 -screen 0 "$IKDEMO_XVFB_SCREEN" -nolisten tcp +extension GLX +extension XTEST \
    3>"$ikdemo_x_folder/display" >"$ikdemo_x_folder/xvfb.log" 2>&1 &
  IKDEMO_XVFB_PID=$!
  local status=0
  ikdemo_wait_while_alive "$IKDEMO_XVFB_PID" "$IKDEMO_XVFB_TIMEOUT_SECONDS" ikdemo_display_reported || status=$?
  case $status in
    1) ikdemo_x_fail "Xvfb ended before it reported a display" "$ikdemo_x_folder/xvfb.log"; return 1 ;;
    2) ikdemo_x_fail "Xvfb reported no display within ${IKDEMO_XVFB_TIMEOUT_SECONDS}s" "$ikdemo_x_folder/xvfb.log"; return 1 ;;
  esac
  local number
  read -r number <"$ikdemo_x_folder/display"
  export DISPLAY=":$number"

  # A lightweight EWMH window manager, so minimise, maximise and the close button work.
  if [[ "${IKDEMO_NO_WM:-}" != "1" ]]; then
    if ! command -v openbox >/dev/null; then
      ikdemo_x_fail "openbox is not installed (scripts/setup installs it; IKDEMO_NO_WM=1 runs without)" ""
      return 1
    fi
    openbox --sm-disable >"$ikdemo_x_folder/openbox.log" 2>&1 &
    IKDEMO_WM_PID=$!
    status=0
    ikdemo_wait_while_alive "$IKDEMO_WM_PID" "$IKDEMO_WM_TIMEOUT_SECONDS" ikdemo_wm_announced || status=$?
    case $status in
      1) ikdemo_x_fail "openbox ended before it managed $DISPLAY" "$ikdemo_x_folder/openbox.log"; return 1 ;;
      2) ikdemo_x_fail "openbox did not announce itself on $DISPLAY within ${IKDEMO_WM_TIMEOUT_SECONDS}s" \
           "$ikdemo_x_folder/openbox.log"; return 1 ;;
    esac
  fi
  echo "xserver: started Xvfb on $DISPLAY ($IKDEMO_XVFB_SCREEN)${IKDEMO_WM_PID:+ with openbox}"
}

# Ends one process started here: TERM, then KILL if it has not gone after a few seconds.
ikdemo_stop_process() {
  local pid=$1 tries
  kill -TERM "$pid" 2>/dev/null || true
  for ((tries = 0; tries < 100; tries++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

stop_x_server() {
  if [[ -n "$IKDEMO_WM_PID" ]]; then
    ikdemo_stop_process "$IKDEMO_WM_PID"
    IKDEMO_WM_PID=""
  fi
  if [[ -n "$IKDEMO_XVFB_PID" ]]; then
    ikdemo_stop_process "$IKDEMO_XVFB_PID"
    IKDEMO_XVFB_PID=""
  fi
  if [[ -n "$ikdemo_x_folder" ]]; then
    rm -rf "$ikdemo_x_folder"
    ikdemo_x_folder=""
  fi
}
