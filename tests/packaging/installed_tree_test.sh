#!/usr/bin/env bash
# An installed kypsnow finds its data file from any folder: cmake --install
# into a fresh prefix, then the programs run from an empty folder elsewhere.
# Each program's --help names the same search; where the file is nowhere,
# each says where it looked.
#
# With video, the installed recorder loads the installed video module.
#
# usage: installed_tree_test.sh CMAKE BUILD-DIR KYPSNOW-SOAK video|no-video
set -euo pipefail
# Absolute, as the programs run from a folder elsewhere; CMAKE may be a name
# found on the PATH.
cmake=$(realpath -es -- "$(command -v -- "$1")")
build=$(realpath -es -- "$2")
soak=$(realpath -es -- "$3")
video=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$work/prefix" >/dev/null
record=$(find "$work/prefix" -name kypsnow-record -type f)
[[ -x $record ]] || fail "kypsnow-record was not installed"
data=$(find "$work/prefix" -name kypsnow.dat)
[[ -f $data ]] || fail "kypsnow.dat was not installed"
bin_dir=$(dirname "$record")
search=$(realpath --relative-to="$bin_dir" "$(dirname "$data")")

mkdir "$work/elsewhere"
cd "$work/elsewhere"
"$record" --keys "n n" --frames 100 --png-at 100 >/dev/null || fail "the installed kypsnow-record did not run"
[[ -s frame-000100.png ]] || fail "the installed kypsnow-record wrote no picture"
if [[ $video == video ]]; then
  module=$(find "$work/prefix" -name kypsnow-video.so -type f)
  [[ -n $module ]] || fail "the video module kypsnow-video.so was not installed"
  LD_DEBUG=files "$record" --keys "n n" --frames 30 --video v.mp4 >/dev/null 2>loaded.txt ||
    fail "the installed kypsnow-record wrote no video: $(tail -1 loaded.txt)"
  grep -q "file=$module .*dynamically loaded" loaded.txt ||
    fail "the installed kypsnow-record did not load the installed $module"
fi

# The same search in words in every program's --help.
programs=("$record" "$soak")
[[ -x $bin_dir/kypsnow ]] && programs+=("$bin_dir/kypsnow")
for program in "${programs[@]}"; do
  "$program" --help >help.txt || fail "$program --help failed"
  tr '\n' ' ' <help.txt | grep "kypsnow.dat is looked for in the current folder, then in the program's folder, then in $search from there" >/dev/null ||
    fail "$(basename "$program") --help does not name the search through $search"
done

# Without the data file anywhere: each names the folders it looked in.
mkdir -p "$work/lonely/bin"
cp "$record" "$soak" "$work/lonely/bin/"
for program in kypsnow-record kypsnow-soak; do
  arguments=(--keys "n n")
  [[ $program == kypsnow-soak ]] && arguments=(--passes 1)
  rc=0
  "$work/lonely/bin/$program" "${arguments[@]}" >/dev/null 2>err.txt || rc=$?
  [[ $rc == 1 ]] || fail "$program without a data file: exit code $rc, not 1"
  expected="$program: kypsnow.dat not found in $work/elsewhere, $work/lonely/bin, $(realpath -m "$work/lonely/bin/$search")"
  grep -qxF "$expected" err.txt || fail "$program does not say where it looked: $(cat err.txt)"
done
echo "installed tree: ok"
