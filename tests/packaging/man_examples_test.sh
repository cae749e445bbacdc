#!/usr/bin/env bash
# Each manual page's examples as man shows them: rendered from the pages'
# help2man includes, every command of EXAMPLES is plain ASCII (no typeset
# hyphen or quote that a copy would carry into the shell) and runs as shown,
# quotes and all, with the built programs in a temporary folder. kypsnow's
# window is not opened: its command line is read with --version added, which
# answers only once every option before it has been read. Commands writing a
# video are skipped in a build without video, and those of a program the
# build leaves out (kypsnow without its window).
# usage: man_examples_test.sh MAN-INCLUDE-DIR BUILD-DIR [video|no-video]
set -uo pipefail
includes=$(realpath "$1")
build=$(realpath "$2")
video=${3:-video}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
command -v man >/dev/null || { echo "FAIL: man (man-db) is needed" >&2; exit 1; }

# The files the examples take as given: a data file and a key file.
mkdir "$work/run"
cp "$build/kypsnow.dat" "$work/run/my.dat"
printf '# a short run\nframes=300\nn n\n' >"$work/run/run.keys"

# examples PAGE.h2m: the EXAMPLES section as man shows it, one command a line.
examples() {
  local page=$work/$(basename "$1" .h2m).6
  {
    echo ".TH $(basename "$1" .h2m) 6"
    echo ".SH EXAMPLES"
    awk '/^\[/ { inside = ($0 == "[EXAMPLES]"); next } inside' "$1"
  } >"$page"
  # The tags of .TP stand at the left margin of the section's text.
  LC_ALL=C.UTF-8 MANWIDTH=250 man -l "$page" 2>/dev/null | col -bx | grep -E '^ {7}kypsnow' | sed 's/^ *//; s/ *$//'
}

count=0
for include in "$includes"/*.h2m; do
  shown=$(examples "$include")
  [ -n "$shown" ] || fail "$(basename "$include"): no example commands"
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    count=$((count + 1))
    if LC_ALL=C grep -q '[^ -~]' <<<"$line"; then
      fail "not plain ASCII as shown: $line"
      continue
    fi
    case $line in
      *--video*) [ "$video" = video ] || { echo "skip (no video): $line"; continue; } ;;
    esac
    program=${line%% *}
    [ -x "$build/$program" ] || { echo "skip ($program not built): $line"; continue; }
    run=$line
    [[ $line == "kypsnow "* ]] && run="$line --version"
    (cd "$work/run" && PATH="$build:$PATH" timeout 300 env -u DISPLAY -u WAYLAND_DISPLAY bash -c "$run" \
      >"$work/out.txt" 2>"$work/err.txt" </dev/null)
    rc=$?
    if [ "$rc" = 0 ]; then
      echo "ok: $line"
    else
      fail "exit $rc: $line: $(head -n 2 "$work/err.txt" | tr '\n' ' ')"
    fi
  done <<<"$shown"
done

[ "$failures" = 0 ] || exit 1
echo "man examples: $count commands valid as shown"
