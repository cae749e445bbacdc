#!/bin/bash
# How soon the window program ends on SIGTERM while a burst of screenshot
# keys (Ctrl+F5) waits in its queue, and whether a window made larger than
# SDL can draw is taken back instead of ending the program. On a virtual X
# server of its own; prints one line a trial and the median.
#
# usage: bench/window_end_under_burst.sh path/to/kypsnow [TRIALS] [KEYS]
set -u

readonly kypsnow=$1
readonly trials=${2:-5}
readonly keys=${3:-300}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../tests/system/virtual_display.sh
source "$here/../tests/system/virtual_display.sh"
start_virtual_display 1280x1024x24

# start_window: the program on the first question, its window in $window.
start_window() {
  rm -rf "$work/pictures"
  mkdir "$work/pictures"
  XDG_PICTURES_DIR="$work/pictures" SDL_AUDIODRIVER=dummy "$kypsnow" >/dev/null 2>"$work/app.err" &
  app_pid=$!
  window=$(timeout 10 xdotool search --sync --name '^kypsnow$' | head -1)
  [[ -n $window ]] || fail "no window appeared"
  # The first picture, so that each key makes a screenshot.
  wait_for 50 grep -q . <(import -window "$window" -format '%[fx:maxima]' info: 2>/dev/null)
  sleep 0.5
}

times=()
for ((trial = 1; trial <= trials; trial++)); do
  start_window
  # The burst goes into the window's queue at once; the program works through
  # it at some 40 ms a screenshot.
  # Typed through XTEST, as a keyboard would (events sent to the window all
  # carry one time stamp, which SDL takes for a held key's repeats).
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key --delay 2 $(printf 'ctrl+F5 %.0s' $(seq "$keys"))
  sleep 0.2
  sent=$(date +%s%N)
  kill -TERM "$app_pid"
  wait "$app_pid"
  status=$?
  took=$((($(date +%s%N) - sent) / 1000000))
  shots=$(find "$work/pictures" -name '*.png' | wc -l)
  echo "trial $trial: exit $status, ${took} ms from SIGTERM to the end, $shots screenshot files by then"
  times+=("$took")
  app_pid=
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
echo "median ${median} ms over $trials trials of $keys screenshot keys"

# A window made far larger than SDL can draw (23171 x 23171 pixels need
# more than 2^31 bytes) is given back a size it can hold.
start_window
xdotool windowsize "$window" 23171 23171
sleep 1
if kill -0 "$app_pid" 2>/dev/null; then
  echo "resized to 23171x23171: still running, now $(xdotool getwindowgeometry "$window" | grep Geometry)"
else
  wait "$app_pid"
  echo "resized to 23171x23171: ended with exit $?: $(tail -2 "$work/app.err")"
fi
kill -TERM "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=
