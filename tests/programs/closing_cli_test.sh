#!/usr/bin/env bash
# The closing as a user meets it in kypsnow-record: after the key that ends
# the demo and the one that ends the picture, the credits answer every
# further key, and the program ends with exit code 0 on a text screen.
#
# usage: closing_cli_test.sh path/to/kypsnow-record path/to/kypsnow-datafile
# (the data file is the one beside kypsnow-record)
set -euo pipefail
# Absolute, for checks that run in a folder of their own.
record=$(realpath -es -- "$1")
datafile_tool=$(realpath -es -- "$2")
data_file=$(dirname "$record")/kypsnow.dat
data=(--data "$data_file")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

keys() { local k=$1 n=$2 out=; for ((i = 0; i < n; i++)); do out+="$k "; done; echo "$out"; }

first="Don't give up, you almost got the right key..."
second="Ok, ok. Fine. You got me. That message was a fake."
escape="Oh, SURE, just press the ESC key!"

# check NAME KEYS-AFTER-THE-PICTURE EXPECTED-REPLIES...
check() {
  local name=$1 after=$2
  shift 2
  local rc=0
  "$record" "${data[@]}" --keys "n n space@5 x@20 $after" >"$work/out.txt" 2>"$work/err.txt" || rc=$?
  [ "$rc" = 0 ] || fail "$name: exit code $rc: $(cat "$work/err.txt")"
  # What follows the fake error, each reply on a line of its own.
  local out tail expected=
  out=$(cat "$work/out.txt")
  [[ $out == *"Abort, Retry, Fail?"* ]] || fail "$name: no fake error"
  tail=${out#*Abort, Retry, Fail?}
  tail=${tail//$'\r\n'/|}
  for reply in "$@"; do expected+="|$reply"; done
  [ "$tail" = "$expected" ] || fail "$name: after the credits came '$tail', not '$expected'"
}

check "Escape first" "esc" "$escape"
check "Escape as the 12th key" "$(keys a 11) esc" "$escape"
check "twelve keys, then Escape" "$(keys a 12) esc" "$first" "$escape"
check "eighteen keys" "$(keys x 18)" "$first" "$second"
check "keys without a character" "$(keys f1 6) $(keys up 6) $(keys f10 6)" "$first" "$second"

# Without a card answering, the music cannot start: its message, one key,
# then the credits, which count the keys from there.
rc=0
"$record" "${data[@]}" --card absent --keys "y 5 2 n x $(keys a 11) esc" >"$work/out.txt" 2>"$work/err.txt" || rc=$?
[ "$rc" = 0 ] || fail "music failure path: exit code $rc: $(cat "$work/err.txt")"
out=$(tr -d '\r' <"$work/out.txt")
[[ $out == *"Hit any key to abort. "$'\n'"KYP  Christmas Demo"* ]] || fail "music failure path: no credits after the key"
[[ $out == *"Abort, Retry, Fail?"$'\n'"$escape" ]] || fail "music failure path: the keys are not counted from the credits"

# The last text screen is captured in text mode, 720x400.
"$record" "${data[@]}" --keys "n n space@5 x@20 esc@30" --frames 40 --png-at 25 --out "$work" >/dev/null
[ "$(head -c 24 "$work/frame-000025.png" | tail -c 8 | od -An -tx1 | tr -d ' \n')" = 000002d000000190 ] ||
  fail "the credits are not a 720x400 text screen"
# The inspector shows the closing picture as the demo does: at its first
# frame, before the first colour step, and three steps later.
"$record" "${data[@]}" --keys "n n space@5 x@50 esc" --png-at 6,36 --out "$work" >/dev/null
"$datafile_tool" --inspect "$data_file" --picture-png "$work/inspected-0.png" >/dev/null
"$datafile_tool" --inspect "$data_file" --picture-png "$work/inspected-3.png" --picture-step 3 >/dev/null
# A frame's PNG is indexed in the display's 256 DAC colours and the
# inspector's is RGB: their pixels, decoded to 8-bit RGB, are the same.
rgb_pixels() { convert "$1" -depth 8 rgb:-; }
cmp -s <(rgb_pixels "$work/frame-000006.png") <(rgb_pixels "$work/inspected-0.png") ||
  fail "the inspector's picture differs from the screen"
cmp -s <(rgb_pixels "$work/frame-000036.png") <(rgb_pixels "$work/inspected-3.png") ||
  fail "the inspector's third step differs from the screen"
echo "closing_cli: all checks passed"
