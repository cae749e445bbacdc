#!/usr/bin/env bash
# A user's broken kypsnow.dat: cut short, zeros, random bytes, a PNG under
# the data file's name. Each gives the demo (exit code 0) or the file error,
# on the screen and as one line on stderr that names the file and the
# inspector (exit code 1); never a crash or a hang. The inspector finds
# fault with every one of them and none with the built data file.
set -euo pipefail
# Absolute: the checks run in a folder of their own.
record=$(realpath -es -- "$1")
datafile=$(realpath -es -- "$2")
dat=$(realpath -es -- "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

head -c 60000 "$dat" >truncated.dat
head -c 80000 /dev/zero >zeros.dat
perl -e 'srand(1225); print map { chr int rand 256 } 1 .. 80000' >random.dat
"$record" --keys "n n" --png-at 5 >/dev/null
mv frame-000005.png picture.dat
head -c 80000 "$dat" >cut-in-the-picture.dat

# expect FILE EXIT-CODE: the demo with sound and shading, to the credits.
expect() {
  local file=$1 want=$2 rc=0
  timeout 60 "$record" --data "$file" --keys "y 7 2 y space@100 x@110 esc" >out.txt 2>err.txt || rc=$?
  [ "$rc" = "$want" ] || fail "$file: exit code $rc, not $want"
  if [ "$want" = 1 ]; then
    grep -q 'File Error.  Program Aborted.' out.txt || fail "$file: no file error on the screen"
    [ "$(wc -l <err.txt)" = 1 ] || fail "$file: not one line on stderr: $(cat err.txt)"
    grep -q "^kypsnow-record: the data file $file is broken.*kypsnow-datafile --inspect $file" err.txt ||
      fail "$file: stderr does not say what to do: $(cat err.txt)"
  else
    [ ! -s err.txt ] || fail "$file: stderr: $(cat err.txt)"
  fi
}
expect truncated.dat 1
expect picture.dat 1
expect random.dat 1
expect zeros.dat 0
expect cut-in-the-picture.dat 0

"$datafile" --inspect "$dat" >/dev/null || fail "the built data file has faults"
for file in truncated.dat picture.dat random.dat zeros.dat cut-in-the-picture.dat; do
  rc=0
  "$datafile" --inspect "$file" >inspect.txt 2>&1 || rc=$?
  [ "$rc" = 1 ] || fail "the inspector finds no fault in $file (exit code $rc)"
done
# One fault is one problem: a palette value above 63.
cp "$dat" one-fault.dat
printf '\x40' | dd of=one-fault.dat bs=1 seek=72513 conv=notrunc 2>/dev/null
rc=0
"$datafile" --inspect one-fault.dat >inspect.txt 2>&1 || rc=$?
[ "$rc" = 1 ] || fail "the inspector finds no fault in one-fault.dat (exit code $rc)"
grep -qx '1 problem:' inspect.txt || fail "one fault is not told as one problem: $(cat inspect.txt)"
grep -qx -- '- palette block: 1 value is above 63; the display keeps only 6 bits' inspect.txt ||
  fail "the palette's fault is not told as one value: $(cat inspect.txt)"
echo "bad data files: ok"
