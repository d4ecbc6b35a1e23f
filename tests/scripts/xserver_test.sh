#!/usr/bin/env bash
# scripts/lib/xserver.sh from outside: each sourcing script gets a server of its own (our
# Xvfb holds the display's listening socket) with a window manager that has announced itself, and
# whether the script exits, is interrupted or is terminated, nothing it started is left and
# its own EXIT trap still runs. A window manager that never announces itself fails the start
# clearly, in bounded time, and leaves nothing either.
set -euo pipefail
set -m # background scripts keep INT, which a shell without job control would make them ignore
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset IKDEMO_USE_DISPLAY IKDEMO_NO_WM

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A script that starts a server, records what it started and waits to be ended: by a signal,
# or for "exit" by a file that tells it to exit.
cat >"$work/holder.sh" <<'HOLDER'
set -euo pipefail
record=$1 ending=$2
trap 'echo ran >"$record.caller-trap"' EXIT
source "$IKDEMO_REPO/scripts/lib/xserver.sh"
ensure_x_server >/dev/null
echo "$IKDEMO_XVFB_PID $IKDEMO_WM_PID ${DISPLAY#:} $ikdemo_x_folder" >"$record.tmp"
mv "$record.tmp" "$record"
if [[ "$ending" == exit ]]; then
  until [[ -e "$record.go" ]]; do sleep 0.05; done
  exit 0
fi
run_child bash -c 'echo $$ >"$1.child"; exec sleep 60' _ "$record"
HOLDER
export IKDEMO_REPO=$repo

# Polls for a file, at most 30 s.
wait_for_file() {
  local tries
  for ((tries = 0; tries < 600; tries++)); do
    [[ -e "$1" ]] && return 0
    sleep 0.05
  done
  return 1
}

# True when process $1 holds the listening socket of display $2.
listens_on_display() {
  local fd link
  for fd in /proc/"$1"/fd/*; do
    link=$(readlink "$fd") || continue
    [[ "$link" =~ ^socket:\[([0-9]+)\]$ ]] || continue
    awk -v inode="${BASH_REMATCH[1]}" -v path="/tmp/.X11-unix/X$2" \
      '$7 == inode && ($8 == path || $8 == "@" path) { found = 1 } END { exit !found }' /proc/net/unix &&
      return 0
  done
  return 1
}

# True while the process is alive and not a zombie.
running() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ "$state" != Z* ]]
}

declare -A expected_status=([exit]=0 [TERM]=143 [INT]=130)
declare -A holder_pid
endings=(exit TERM INT)
for ending in "${endings[@]}"; do
  bash "$work/holder.sh" "$work/$ending" "$ending" &
  holder_pid[$ending]=$!
done

displays=()
for ending in "${endings[@]}"; do
  record=$work/$ending
  if ! wait_for_file "$record"; then
    fail "$ending: the server was not started"
    continue
  fi
  read -r xvfb wm number folder <"$record"
  displays+=("$number")
  listens_on_display "$xvfb" "$number" || fail "$ending: display :$number is not served by our Xvfb $xvfb"
  DISPLAY=":$number" xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id #' ||
    fail "$ending: no window manager announced on :$number"

  child=""
  if [[ "$ending" == exit ]]; then
    touch "$record.go"
  else
    wait_for_file "$record.child" && read -r child <"$record.child"
    kill -s "$ending" "${holder_pid[$ending]}"
  fi
  status=0
  wait "${holder_pid[$ending]}" || status=$?
  [[ "$status" == "${expected_status[$ending]}" ]] ||
    fail "$ending: the script ended with status $status, not ${expected_status[$ending]}"
  for pid in "$xvfb" "$wm" $child; do
    running "$pid" && fail "$ending: process $pid ($(ps -o comm= -p "$pid")) is still running"
  done
  [[ -e "$folder" ]] && fail "$ending: the log folder $folder is left behind"
  [[ -e "$record.caller-trap" ]] || fail "$ending: the script's own EXIT trap did not run"
done
(($(printf '%s\n' "${displays[@]}" | sort -u | wc -l) == ${#endings[@]})) ||
  fail "servers started at the same time share a display: ${displays[*]}"

# A window manager that never announces itself: the start fails with a clear message.
mkdir "$work/bin"
printf '#!/bin/sh\necho "$$ ${DISPLAY#:}" >"%s"\nexec sleep 60\n' "$work/openbox" >"$work/bin/openbox"
chmod +x "$work/bin/openbox"
cat >"$work/silent.sh" <<'SILENT'
set -euo pipefail
source "$IKDEMO_REPO/scripts/lib/xserver.sh"
ensure_x_server
SILENT
status=0
PATH=$work/bin:$PATH IKDEMO_WM_TIMEOUT_SECONDS=1 bash "$work/silent.sh" 2>"$work/silent.err" || status=$?
((status != 0)) || fail "silent window manager: the start did not fail"
grep -q 'did not announce itself' "$work/silent.err" ||
  fail "silent window manager: no clear message: $(cat "$work/silent.err")"
read -r wm number <"$work/openbox"
running "$wm" && fail "silent window manager: it is still running"
xdpyinfo -display ":$number" >/dev/null 2>&1 && fail "silent window manager: the server on :$number is still running"

((failures == 0)) && echo "xserver_test: all checks passed"
exit $((failures != 0))
