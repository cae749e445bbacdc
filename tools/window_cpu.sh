#!/bin/bash
# The live window's CPU use in the frame loop: kypsnow on a virtual X server,
# music on SDL's dummy device, answers "y 5 2 y", then the share of one core
# taken by the process and by each of its threads over SECONDS.
# usage: window_cpu.sh path/to/kypsnow [SECONDS] [DISPLAY-NUMBER]
set -u
kypsnow=$1
seconds=${2:-20}
number=${3:-77}
Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$app" "$xvfb" 2>/dev/null; wait 2>/dev/null' EXIT
sleep 1
export DISPLAY=":$number"
SDL_AUDIODRIVER=dummy "$kypsnow" >/dev/null 2>&1 &
app=$!
window=$(timeout 10 xdotool search --sync --name '^kypsnow$' | head -1)
sleep 1
for key in y 5 2 y; do xdotool key --window "$window" "$key"; sleep 0.2; done
sleep 3
ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "$1"; }  # utime + stime
declare -A start
for task in /proc/$app/task/*; do start[$task]=$(ticks "$task/stat"); done
total_start=$(ticks /proc/$app/stat)
sleep "$seconds"
hz=$(getconf CLK_TCK)
for task in /proc/$app/task/*; do
  name=$(cat "$task/comm")
  awk -v a="${start[$task]:-0}" -v b="$(ticks "$task/stat")" -v s="$seconds" -v hz="$hz" -v n="$name" -v t="${task##*/}" \
    'BEGIN { printf "  thread %-7s %-16s %5.1f %%\n", t, n, 100 * (b - a) / hz / s }'
done
awk -v a="$total_start" -v b="$(ticks /proc/$app/stat)" -v s="$seconds" -v hz="$hz" \
  'BEGIN { printf "process %5.1f %% of one core over %d s\n", 100 * (b - a) / hz / s, s }'
xdotool getwindowgeometry "$window" | sed -n 3p
