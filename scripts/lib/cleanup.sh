# shellcheck shell=bash
# Sourced by the scripts: clean-up that runs however the script ends (exit, INT, TERM).
#
#   on_exit COMMAND   register COMMAND (run with eval); commands run newest first, once each
#   run_child CMD...  run CMD as a child and wait for it, so that INT or TERM reach the
#                     clean-up at once instead of when CMD ends; CMD runs in a process group
#                     of its own, and the whole group (ctest and its tests) gets a TERM
#
# An EXIT trap the sourcing script set before its first on_exit or run_child is kept: it runs
# after the registered commands. The library owns the INT and TERM traps: on either it cleans
# up and then ends the script by the same signal, so the caller sees how it ended. A sourcing
# script registers its own clean-up with on_exit instead of setting traps afterwards.

# Sourced once: a second time would forget what is registered.
[[ -z "${ikdemo_cleanup_sourced:-}" ]] || return 0
ikdemo_cleanup_sourced=1
ikdemo_cleanups=()
ikdemo_caller_exit_trap=""
ikdemo_cleanup_installed=""
ikdemo_child=""

# Runs every registered command, newest first, then the caller's own EXIT trap; only once.
ikdemo_run_cleanups() {
  local i
  for ((i = ${#ikdemo_cleanups[@]} - 1; i >= 0; i--)); do
    eval "${ikdemo_cleanups[i]}" || true
  done
  ikdemo_cleanups=()
  if [[ -n "$ikdemo_caller_exit_trap" ]]; then
    local caller=$ikdemo_caller_exit_trap
    ikdemo_caller_exit_trap=""
    eval "$caller"
  fi
}

# Ends the running child's process group: TERM, then KILL to what is left after 5 s.
ikdemo_stop_child() {
  local group=$ikdemo_child tries
  ikdemo_child=""
  kill -TERM -- "-$group" 2>/dev/null || kill -TERM "$group" 2>/dev/null || true
  wait "$group" 2>/dev/null || true
  for ((tries = 0; tries < 100; tries++)); do
    kill -0 -- "-$group" 2>/dev/null || return 0
    sleep 0.05
  done
  kill -KILL -- "-$group" 2>/dev/null || true
}

# Stops the running child, cleans up and ends the script by the signal it received.
ikdemo_on_signal() {
  local signal=$1
  [[ -z "$ikdemo_child" ]] || ikdemo_stop_child
  ikdemo_run_cleanups
  trap - EXIT "$signal"
  kill -s "$signal" "$BASHPID"
}

# Sets the traps once, keeping the caller's EXIT trap to run last.
ikdemo_install_traps() {
  [[ -z "$ikdemo_cleanup_installed" ]] || return 0
  # trap -p prints a command that sets the trap again; its third word is the handler.
  local existing
  existing=$(trap -p EXIT)
  if [[ -n "$existing" ]]; then
    local -a words
    eval "words=($existing)"
    ikdemo_caller_exit_trap=${words[2]}
  fi
  trap ikdemo_run_cleanups EXIT
  trap 'ikdemo_on_signal INT' INT
  trap 'ikdemo_on_signal TERM' TERM
  ikdemo_cleanup_installed=1
}

on_exit() {
  ikdemo_install_traps
  ikdemo_cleanups+=("$1")
}

run_child() {
  ikdemo_install_traps
  # A shell without job control starts no group leaders, so setsid runs CMD in this process.
  setsid --wait "$@" &
  ikdemo_child=$!
  local status=0
  wait "$ikdemo_child" || status=$?
  ikdemo_child=""
  return "$status"
}
