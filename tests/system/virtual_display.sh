# Sourced by the system tests: a work folder, a virtual X display of the
# test's own, and their clean-up at the end. A test may set app_pid to a
# program that the clean-up is to kill, and add servers of its own to
# server_pids.

# In a sanitizer build, leaks and races inside the system's libraries are
# not ours. print_suppressions=0: the summary of suppressed leaks would
# otherwise land on the program's stderr, which the tests expect empty.
suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export LSAN_OPTIONS="suppressions=$suppressions/third_party_leaks.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export TSAN_OPTIONS="suppressions=$suppressions/third_party_races.supp:print_suppressions=0${TSAN_OPTIONS:+:$TSAN_OPTIONS}"

work=$(mktemp -d)
xvfb_pid=
app_pid=
server_pids=()
cleanup() {
  [[ -n $app_pid ]] && kill -KILL "$app_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  for pid in "${server_pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Waits up to $1 tenths of a second for the command in the other arguments.
wait_for() {
  local tenths=$1
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# start_virtual_display WIDTHxHEIGHTxDEPTH: Xvfb on whatever number is free,
# DISPLAY set to it.
start_virtual_display() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  wait_for 100 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -1 "$work/display")"
}
