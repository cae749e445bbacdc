#!/usr/bin/env bash
# ./run.sh demo installs only DEMO_PACKAGES (run.sh): the window program must
# link nothing more, and a build without the headless host's libraries must
# still configure, with the window program and without kypsnow-record, while
# a build with the tests asks for those libraries by their packages' names.
#
# usage: demo_libraries_test.sh CMAKE SOURCE-DIR KYPSNOW CXX-COMPILER
set -euo pipefail
cmake=$1
source_dir=$2
kypsnow=$3
cxx=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The libraries that DEMO_PACKAGES bring (zlib comes with libpng-dev, and
# libpng's CMake target names it, which a build without --as-needed, as the
# sanitizers' is, keeps), and the C++ runtime with the sanitizers' own.
allowed='^(libpng16|libz|libSDL2-2\.0|libsamplerate|libpulse|libXext|libX11|libstdc\+\+|libm|libgcc_s|libc|libasan|libubsan|libtsan)\.so'
needed=$(readelf -d "$kypsnow" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[[ -n $needed ]] || fail "readelf found no libraries in $kypsnow"
while read -r library; do
  [[ $library =~ $allowed ]] || fail "kypsnow links $library, which ./run.sh demo does not install (run.sh: DEMO_PACKAGES)"
done <<<"$needed"

# Without giflib (as without libsndfile) the headless host is left out.
"$cmake" -S "$source_dir" -B "$work/demo" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_DISABLE_FIND_PACKAGE_GIF=ON \
  -DKYPSNOW_TESTS=OFF -DKYPSNOW_BENCHMARKS=OFF >"$work/demo.txt" 2>&1 ||
  fail "the demo's build did not configure without giflib: $(tail -5 "$work/demo.txt")"
grep -q "leaves out kypsnow-record" "$work/demo.txt" || fail "the configure step does not say that kypsnow-record is left out"
"$cmake" --build "$work/demo" --target help >"$work/targets.txt"
for target in kypsnow kypsnow_data_file; do
  grep -qx "\.\.\. $target" "$work/targets.txt" || fail "no $target target without giflib"
done
if grep -qx '\.\.\. kypsnow-record' "$work/targets.txt"; then fail "a kypsnow-record target without giflib"; fi

# With the tests, the missing library is named by its package.
rc=0
"$cmake" -S "$source_dir" -B "$work/tests" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_DISABLE_FIND_PACKAGE_GIF=ON \
  -DKYPSNOW_TESTS=ON >"$work/tests.txt" 2>&1 || rc=$?
[[ $rc != 0 ]] || fail "a build with the tests configured without giflib"
grep -q "libgif-dev" "$work/tests.txt" || fail "the failed configure does not name libgif-dev: $(tail -5 "$work/tests.txt")"
echo "demo libraries: ok"
