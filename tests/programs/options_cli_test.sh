#!/usr/bin/env bash
# Every program answers the common options alike: -h and --help and
# --version on stdout with exit 0, exit 1 when stdout cannot take them, and
# a bad command line as two lines on stderr with exit 2; each takes
# --opt=value as --opt value.
# usage: options_cli_test.sh DATA-FILE PROGRAM...
set -uo pipefail
data=$(realpath "$1")
shift
programs=()
for program in "$@"; do programs+=("$(realpath "$program")"); done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# run ARGS...: the program's exit code in rc, its output in out.txt and err.txt.
run() { timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY "$program" "$@" >out.txt 2>err.txt </dev/null; rc=$?; }

# refused WHAT ARGS...: exit 2, nothing on stdout, and on stderr one line
# naming the fault, then the way to the help.
refused() {
  local what=$1
  shift
  run "$@"
  [ "$rc" = 2 ] || fail "$name $what ($*): exit $rc, not 2"
  [ ! -s out.txt ] || fail "$name $what: wrote on stdout"
  [ "$(wc -l <err.txt)" = 2 ] || fail "$name $what: stderr is not two lines: $(cat err.txt)"
  head -n 1 err.txt | grep -q "^$name: " || fail "$name $what: the reason does not name the program"
  [ "$(sed -n 2p err.txt)" = "Try '$name --help'." ] || fail "$name $what: no way to the help"
}

# One call each that --opt=value must make work, one option without its
# value, and whether operands are the program's.
for program in "${programs[@]}"; do
  name=$(basename "$program")
  operands=no
  case $name in
    kypsnow) valued=(--save-keys="$work/k.keys" --version) bare=--save-keys operands=yes ;;
    kypsnow-record) valued=(--keys=n --frames=1 --data="$data") bare=--frames ;;
    kypsnow-datafile) valued=(--inspect="$data") bare=--inspect ;;
    kypsnow-tune-wav) valued=(--seconds=0.1 --out="$work/t.wav") bare=--out ;;
    kypsnow-logo) valued=(--obj="$work/l.obj") bare=--obj ;;
    kypsnow-icons) valued=(--sizes=16 --version) bare=--sizes operands=yes ;;
    kypsnow-soak) valued=(--passes=1 --data="$data") bare=--passes ;;
    kypsnow-card) valued=(--output="$work/c.dat" --version) bare=--output operands=yes ;;
    *) fail "no cases for $name"; continue ;;
  esac

  for help in -h --help; do
    run "$help"
    [ "$rc" = 0 ] || fail "$name $help: exit $rc"
    [ -s out.txt ] && [ ! -s err.txt ] || fail "$name $help: not on stdout alone"
  done
  cp out.txt help.txt
  run -h
  cmp -s out.txt help.txt || fail "$name -h is not --help"

  run --version
  [ "$rc" = 0 ] && [ ! -s err.txt ] || fail "$name --version: exit $rc, $(cat err.txt)"
  head -n 1 out.txt | grep -Eq "^$name \(kypsnow\) [0-9]" || fail "$name --version: $(head -n 1 out.txt)"
  grep -qx 'License: MIT' out.txt || fail "$name --version names no licence"

  for answer in --help --version; do
    timeout 60 "$program" "$answer" >/dev/full 2>err.txt </dev/null
    rc=$?
    [ "$rc" = 1 ] || fail "$name $answer >/dev/full: exit $rc, not 1"
    grep -q "^$name: .*standard output" err.txt || fail "$name $answer >/dev/full: no reason on stderr"
  done

  refused "an unknown option" --bogus
  grep -q "'--bogus'" err.txt || fail "$name: the unknown option is not named"
  refused "an unknown letter" -Z
  refused "a value for an option without one" --help=yes
  refused "an option without its value" "$bare"
  grep -q -- "$bare" err.txt || fail "$name: the option without its value is not named"
  [ "$operands" = yes ] || refused "a stray operand" stray

  run "${valued[@]}"
  [ "$rc" = 0 ] || fail "$name ${valued[*]}: exit $rc: $(cat err.txt)"

  # -- ends the options: what follows is an operand, even --help.
  if [ "$operands" = no ]; then
    refused "an option after --" -- --help
  fi
done

[ "$failures" = 0 ] || exit 1
echo "options: $# programs answer alike"
