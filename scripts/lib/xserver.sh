# Sourced by the scripts: starts a virtual X server and a window manager when none is usable.
# The server is stopped when the calling script exits.

# A 24-bit screen large enough for the demo window and its decorations.
IKDEMO_XVFB_SCREEN=${IKDEMO_XVFB_SCREEN:-1600x1200x24}

x_server_usable() {
  [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1
}

ensure_x_server() {
  if [[ "${CI:-}" != "true" ]] && x_server_usable; then
    return 0
  fi
  local number
  for number in $(seq 90 120); do
    [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]] && continue
    Xvfb ":$number" -screen 0 "$IKDEMO_XVFB_SCREEN" -nolisten tcp +extension GLX +extension XTEST \
      >/tmp/ikdemo-xvfb-$number.log 2>&1 &
    IKDEMO_XVFB_PID=$!
    export DISPLAY=":$number"
    local tries
    for tries in $(seq 1 50); do
      x_server_usable && break
      sleep 0.1
    done
    if x_server_usable; then
      break
    fi
    kill "$IKDEMO_XVFB_PID" 2>/dev/null || true
    unset IKDEMO_XVFB_PID
  done
  if [[ -z "${IKDEMO_XVFB_PID:-}" ]]; then
    echo "could not start Xvfb" >&2
    return 1
  fi
  # A lightweight EWMH window manager, so minimise, maximise and the close button work.
  if [[ "${IKDEMO_NO_WM:-}" != "1" ]] && command -v openbox >/dev/null; then
    openbox --sm-disable >/tmp/ikdemo-openbox-$number.log 2>&1 &
    IKDEMO_WM_PID=$!
    sleep 0.5
  fi
  trap stop_x_server EXIT
  echo "started Xvfb on $DISPLAY ($IKDEMO_XVFB_SCREEN)${IKDEMO_WM_PID:+ with openbox}"
}

stop_x_server() {
  [[ -n "${IKDEMO_WM_PID:-}" ]] && kill "$IKDEMO_WM_PID" 2>/dev/null || true
  [[ -n "${IKDEMO_XVFB_PID:-}" ]] && kill "$IKDEMO_XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
}
