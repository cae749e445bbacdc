#!/usr/bin/env bash
# The window's icon (src/hosts/window/window_icon.png) is the one the tools
# make today: the logo's frames from kypsnow-record, cut to 64x64 by
# kypsnow-icons, as the package makes its icons. After a change of the logo
# or the tools, remake it with --update.
#
# usage: window_icon_test.sh [--update] KYPSNOW-RECORD KYPSNOW-ICONS DATA-FILE ICON-PNG
set -euo pipefail
update=0
if [[ ${1:-} == --update ]]; then
  update=1
  shift
fi
record=$(realpath -e "$1")
icons=$(realpath -e "$2")
data=$(realpath -e "$3")
icon=$(realpath -e "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/frames"
at=$(seq -s, 20 20 700)
"$record" --data "$data" --keys "n n" --frames 700 --png-at "$at" --out "$work/frames" >/dev/null
"$icons" --out "$work/icons" --name kypsnow --sizes 64 "$work"/frames/frame-*.png >/dev/null
made=$work/icons/64x64/apps/kypsnow.png
if ((update)); then
  cp "$made" "$icon"
  echo "window_icon: $icon remade"
elif cmp -s "$made" "$icon"; then
  echo "window_icon: $icon is the icon the tools make"
else
  echo "FAIL: $icon is not the icon the tools make; remake it with: $0 --update $*" >&2
  exit 1
fi
