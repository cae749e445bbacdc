#!/usr/bin/env bash
# kypsnow-record's bash completion offers what the program takes: every
# option of its --help and no other, the key names that --help lists (each of
# which --keys accepts), the kinds of --card; and completes the last key of a
# script inside its quotes.
#
# usage: completion_test.sh COMPLETION-FILE KYPSNOW-RECORD
set -euo pipefail
# Absolute: the checks run in a folder of their own.
completion=$(realpath -es -- "$1")
record=$(realpath -es -- "$2")
fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=/dev/null
source "$completion"

# complete WORD...: what the completion offers for the last word, one a line.
complete_words() {
  COMP_WORDS=(kypsnow-record "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _kypsnow_record
  printf '%s\n' "${COMPREPLY[@]}"
}
help=$("$record" --help)

want_options=$(grep -oE '^  --[a-z-]+' <<<"$help" | tr -d ' ' | sort)
got_options=$(complete_words "" | sort)
[[ $got_options == "$want_options" ]] ||
  fail "the completion's options differ from --help's: $(diff <(echo "$want_options") <(echo "$got_options") | tr '\n' ' ')"

# The key names of --help: "one of space enter ... f1..f12 up down left right".
named=$(tr '\n' ' ' <<<"$help" | grep -oE 'or one of [a-z0-9. ]+' | sed 's/^or one of //; s/ *\.$//; s/ left right.*/ left right/')
want_keys=$(for name in $named; do
  if [[ $name == f1..f12 ]]; then printf 'f%d\n' {1..12}; else echo "$name"; fi
done | sort)
got_keys=$(complete_words --keys "" | sort)
[[ $got_keys == "$want_keys" ]] ||
  fail "the completion's key names differ from --help's: $(diff <(echo "$want_keys") <(echo "$got_keys") | tr '\n' ' ')"
"$record" --keys "$(tr '\n' ' ' <<<"$got_keys")" --frames 1 >/dev/null || fail "--keys refuses a completed key name"

[[ $(complete_words --keys '"n n sp') == "n n space" ]] || fail "the last key of a quoted script is not completed"
[[ $(complete_words --keys 'f1' | sort | tr '\n' ' ') == "f1 f10 f11 f12 " ]] || fail "f1 does not offer f1 and f10 to f12"
[[ $(complete_words --card "" | sort | tr '\n' ' ') == "absent present slow zeros " ]] || fail "--card's kinds"
[[ -z $(complete_words --frames "") ]] || fail "a number is offered names"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir shots
touch run.mp4 run.gif notes.txt
[[ $(complete_words --video "" | sort | tr '\n' ' ') == "run.mp4 shots " ]] || fail "--video offers $(complete_words --video "")"
[[ $(complete_words --out "") == "shots" ]] || fail "--out offers more than folders"
echo "completion: ok"
