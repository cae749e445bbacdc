#!/usr/bin/env bash
# kypsnow-logo --obj as a user calls it: a Wavefront OBJ file with the
# vertices in model order, then each face after its colour.
set -euo pipefail
logo=$(realpath -es -- "$1")  # absolute, wherever the checks run
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$logo" --obj "$work/logo.obj" >"$work/out.txt" || fail "the check or the file failed"
grep -q 'keeps every rule' "$work/out.txt" || fail "no verdict on stdout"
obj=$work/logo.obj
[ "$(grep -c '^v ' "$obj")" = 60 ] || fail "not 60 vertices"
[ "$(grep -c '^f ' "$obj")" = 58 ] || fail "not 58 faces"
[ "$(grep '^v ' "$obj" | head -1)" = "v -130 -50 -10" ] || fail "the first vertex is not the K's bottom left front corner"
[ "$(grep '^f ' "$obj" | head -1)" = "f 1 2 13 12" ] || fail "the first face is not the K's first wall, 1-based"
# Every face line follows its own usemtl line, with one of the six colours.
awk '/^usemtl /{m=$2; next} /^f /{if (m == "") exit 1; print m; m=""}' "$obj" | sort -u >"$work/colours.txt" ||
  fail "a face without its colour"
[ "$(tr '\n' ' ' <"$work/colours.txt")" = "colour67 colour68 colour77 colour78 colour87 colour88 " ] ||
  fail "colours: $(tr '\n' ' ' <"$work/colours.txt")"
awk '/^f /{for (i = 2; i <= NF; i++) if ($i < 1 || $i > 60) exit 1}' "$obj" || fail "an index outside 1 to 60"

set +e
"$logo" --obj >/dev/null 2>"$work/err.txt"; rc=$?
set -e
[ "$rc" = 2 ] || fail "an incomplete option gave exit code $rc"
grep -qx "Try 'kypsnow-logo --help'." "$work/err.txt" || fail "no way to the usage"
"$logo" --obj /nonexistent/dir/logo.obj >/dev/null 2>&1 && fail "an unwritable file counted as success"
echo "logo OBJ test passed"
