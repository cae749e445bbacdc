#!/bin/bash
# On a virtual X server: the error of a wake-up that reaches a destroyed
# window ends a program with Xlib's default handler, and not with the window
# program's filter; any other error still ends it.
#
# usage: x_error_filter_test.sh path/to/late_wakeup_check
set -u

readonly check=$1
readonly skip=77
if ! command -v Xvfb >/dev/null; then
  [[ -z ${CI:-} ]] || { echo "FAIL: Xvfb is not installed"; exit 1; }
  echo "SKIP: Xvfb is not installed"
  exit $skip
fi

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=virtual_display.sh
source "$here/virtual_display.sh"
start_virtual_display 640x480x24
export SDL_VIDEODRIVER=x11

# options | error | exit status | what stderr holds
cases=(
  "|late-wakeup|1|BadWindow"
  "--filtered|late-wakeup|0|"
  "--filtered|other-error|1|BadWindow"
)
for case in "${cases[@]}"; do
  IFS='|' read -r options error want said <<<"$case"
  # shellcheck disable=SC2086 # no options is no argument
  timeout 10 "$check" $options "$error" 2>"$work/err"
  status=$?
  [[ $status -eq $want ]] || fail "$options $error: exit $status, not $want: $(cat "$work/err")"
  if [[ -n $said ]]; then
    grep -q "$said" "$work/err" || fail "$options $error: stderr was: $(cat "$work/err")"
  else
    [[ ! -s $work/err ]] || fail "$options $error: stderr was: $(cat "$work/err")"
  fi
  echo "$options $error: exit $status"
done
echo "PASS"
