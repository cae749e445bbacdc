#!/usr/bin/env bash
# The demo's output end to end, pinned by SHA-256 digests: for each case below,
# the display at every retrace (--dump), the card's samples (--wav) and the
# console text on stdout, compared with tests/golden/digests.txt.
#
#   tests/golden/golden.sh RECORD DATA            compare (the ctest test "golden")
#   tests/golden/golden.sh --update RECORD DATA   rewrite digests.txt from this build
#
# RECORD is kypsnow-record, DATA the kypsnow.dat built beside it. Update only
# after a deliberate change of content (tune, font, palette, picture, texts,
# logo), and say so in the commit message.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
digests=$here/digests.txt

update=0
if [[ ${1:-} == --update ]]; then
  update=1
  shift
fi
if [[ $# -ne 2 ]]; then
  echo "usage: golden.sh [--update] path/to/kypsnow-record path/to/kypsnow.dat" >&2
  exit 2
fi
# Absolute: the runs are made in a folder of their own.
record=$(realpath -es -- "$1")
data=$(realpath -es -- "$2")

# The cases: NAME | KEYS | OTHER OPTIONS. Every run ends by itself or at its
# --frames with exit code 0.
#   on       sound (interrupt 7, 220h) and shading on: the whole tune (120.5 s
#            after the questions) and the text table (50 lines, 70 frames each)
#   off      sound and shading off: the text table and the flat logo
#   absent   no card answers: the music's failure message, then the credits
#   closing  sound on (interrupt 5, 240h), shading off: ten seconds of the demo,
#            the closing picture, the credits, Escape
cases=(
  "on|y 7 2 y|--frames 8600"
  "off|n n|--frames 3600"
  "absent|y 7 2 y x@100 esc@200|--card absent"
  "closing|y 5 4 n space@700 x@900 esc@1000|"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run_case NAME KEYS OPTIONS: prints "NAME WHAT SHA256" for dump, wav and console.
run_case() {
  local name=$1 keys=$2 options=()
  read -r -a options <<<"$3"
  local dump_sum rc=0
  # The dump (hundreds of megabytes) goes through a pipe into sha256sum; the
  # WAV file needs its header written last, so it goes to a file.
  dump_sum=$("$record" --data "$data" --keys "$keys" "${options[@]}" --dump /dev/fd/3 --wav "$work/$name.wav" \
    3>&1 >"$work/$name.txt" | sha256sum) || rc=$?
  if [[ $rc -ne 0 ]]; then
    echo "golden: case $name: kypsnow-record failed (exit $rc)" >&2
    return 1
  fi
  echo "$name dump ${dump_sum%% *}"
  echo "$name wav $(sha256sum <"$work/$name.wav" | cut -d' ' -f1)"
  echo "$name console $(sha256sum <"$work/$name.txt" | cut -d' ' -f1)"
}

# The cases run side by side, each in a process of its own.
pids=()
names=()
for entry in "${cases[@]}"; do
  IFS='|' read -r name keys options <<<"$entry"
  run_case "$name" "$keys" "$options" >"$work/$name.sums" &
  pids+=($!)
  names+=("$name")
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
[[ $status -eq 0 ]] || exit 1
actual=$work/actual.txt
for name in "${names[@]}"; do
  cat "$work/$name.sums"
done >"$actual"

if [[ $update -eq 1 ]]; then
  {
    echo "# The demo's output pinned: NAME WHAT SHA256, one line per case and output"
    echo "# (dump: --dump, wav: --wav, console: stdout). The cases are in golden.sh."
    echo "# After a deliberate change of content, regenerate this file with"
    echo "#   tests/golden/golden.sh --update build/kypsnow-record build/kypsnow.dat"
    echo "# and say so in the commit message."
    cat "$actual"
  } >"$digests"
  echo "golden: wrote $(wc -l <"$actual") digests to $digests"
  exit 0
fi

[[ -f $digests ]] || {
  echo "golden: $digests is missing" >&2
  exit 1
}
failed=0
while read -r name what sum; do
  expected=$(awk -v n="$name" -v w="$what" '$1 == n && $2 == w { print $3 }' "$digests")
  if [[ -z $expected ]]; then
    echo "golden: case $name, output $what: no digest in digests.txt" >&2
    failed=1
  elif [[ $expected != "$sum" ]]; then
    echo "golden: case $name, output $what differs: expected $expected, got $sum" >&2
    failed=1
  fi
done <"$actual"
if [[ $failed -ne 0 ]]; then
  echo "golden: the demo's output changed; if the change of content is deliberate, run" >&2
  echo "  tests/golden/golden.sh --update $record $data" >&2
  exit 1
fi
echo "golden: $(wc -l <"$actual") outputs of ${#cases[@]} cases as pinned"
