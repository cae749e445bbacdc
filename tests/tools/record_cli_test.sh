#!/usr/bin/env bash
# The headless runner as a user calls it: console text on stdout, exit codes,
# PNG files and dumps, and the same bytes on every run.
set -euo pipefail
record=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# Bad options: a one-line reason, the usage, exit code 2.
set +e
"$record" --frames 0 >out.txt 2>err.txt; rc=$?
set -e
[ "$rc" = 2 ] || fail "bad option gave exit code $rc"
head -n 1 err.txt | grep -q '^kypsnow-record: ' || fail "no one-line reason"
grep -q '^usage: kypsnow-record' err.txt || fail "no usage"

# The questions go to stdout as the program printed them (the closing's text
# follows them).
"$record" --keys "n n space x esc" >out.txt
questions=$'\r\nDo you have a Sound Blaster? (Y/N) \r\nDo you want shading on? (Y/N) '
[ "$(head -c ${#questions} out.txt)" = "$questions" ] || fail "console text differs"

# A script that runs out while the program waits for a key stops the run.
set +e
"$record" --keys "y 5" >/dev/null 2>err.txt; rc=$?
set -e
[ "$rc" = 3 ] || fail "exhausted script gave exit code $rc"
grep -q 'waits for a key' err.txt || fail "no reason for the stop"

# A capture asked for after the script ran out is still taken.
"$record" --keys "y 5" --png-at 20 >/dev/null 2>&1 || true
[ -s frame-000020.png ] || fail "no capture of the waiting question"

# A capture after the program's end is named, not silently missing.
"$record" --keys "n n space x esc" --png-at 30 >/dev/null 2>err.txt
grep -q 'before retrace 30' err.txt || fail "no word about the capture that could not be taken"

# Frames: PNG files at the asked retraces, a dump of every retrace.
mkdir shots
"$record" --keys "n n" --frames 50 --png-at 1,50 --out shots --dump run1.bin >/dev/null
[ -s shots/frame-000001.png ] && [ -s shots/frame-000050.png ] || fail "PNG files missing"
[ "$(head -c 8 shots/frame-000001.png | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "not a PNG"
records_bytes=$(stat -c %s run1.bin)
[ "$records_bytes" -gt 0 ] || fail "empty dump"
head -c 4 run1.bin | grep -q KSND || fail "dump magic"

# Determinism: the same keys give the same bytes.
"$record" --keys "n n" --frames 50 --dump run2.bin >/dev/null
cmp run1.bin run2.bin || fail "two runs differ"

# An unwritable output is an error, not a silent success.
set +e
"$record" --keys "n n" --frames 5 --png-at 2 --out /nonexistent/dir >/dev/null 2>err.txt; rc=$?
set -e
[ "$rc" = 1 ] || fail "unwritable PNG folder gave exit code $rc"
echo "record_cli: all checks passed"
