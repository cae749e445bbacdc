#!/usr/bin/env bash
# kypsnow-tune-wav previews the tune as the demo plays it: byte for byte what
# kypsnow-record --wav records of the demo with sound, from the first row of
# music on (the demo plays two silent buffers of 1,320 samples first); and
# libopenmpt's rendering only when asked for, said to be a second opinion.
set -euo pipefail
# Absolute: the checks run in a folder of their own.
tune_wav=$(realpath -es -- "$1")
record=$(realpath -es -- "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$tune_wav" --out preview.wav --seconds 20 >out.txt
grep -q 'as the demo plays it' out.txt || fail "the default does not say what it plays"
"$record" --keys "y 7 2 n" --frames 1500 --wav demo.wav >/dev/null
header=44
silence=2640
[ "$(head -c 4 preview.wav)" = RIFF ] || fail "no WAV file"
cmp -s -n 200000 -i "$header:$((header + silence))" preview.wav demo.wav ||
  fail "the preview differs from the demo's own sound"
[ "$(stat -c %s preview.wav)" = $((header + 200000)) ] || fail "20 s are not 200,000 samples"

# The channels alone: each plays into the card's bytes by adding to them,
# so the four stems add up to the whole, byte for byte; --rows tells where
# each row begins.
for c in 0 1 2 3; do "$tune_wav" --out "stem$c.wav" --seconds 20 --channels "$c" >/dev/null; done
"$tune_wav" --out two.wav --seconds 20 --channels 1,3 --rows >rows.txt
python3 - preview.wav stem0.wav stem1.wav stem2.wav stem3.wav two.wav <<'PY' || fail "the stems do not add up to the whole"
import sys
whole, *stems, two = [open(name, "rb").read()[44:] for name in sys.argv[1:]]
assert all(len(stem) == len(whole) for stem in stems + [two])
assert all((sum(s[i] for s in stems) - 3 * 128) % 256 == whole[i] for i in range(len(whole)))
assert all((stems[1][i] + stems[3][i] - 128) % 256 == two[i] for i in range(len(whole)))
assert len(set(stems[0])) > 20, "the lead alone is silent"
PY
grep -qx 'row at 0 position 0' rows.txt && [ "$(grep -c '^row at ' rows.txt)" -gt 100 ] ||
  fail "--rows does not list the rows"
for bad in 4 0,0 "0," "" x; do
  set +e
  "$tune_wav" --out x.wav --channels "$bad" >/dev/null 2>err.txt; rc=$?
  set -e
  [ "$rc" = 2 ] || fail "--channels '$bad' gave $rc"
done

"$tune_wav" --out theirs.wav --seconds 2 --openmpt >out.txt
grep -q 'second opinion: libopenmpt' out.txt || fail "libopenmpt's rendering is not labelled"

set +e
"$tune_wav" --out x.wav --seconds zero >/dev/null 2>err.txt; rc=$?
set -e
[ "$rc" = 2 ] && grep -qx "Try 'kypsnow-tune-wav --help'." err.txt || fail "a bad option gave $rc without the way to the usage"
echo "tune-wav: the preview is the demo's sound"
