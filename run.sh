#!/usr/bin/env bash
# Installs what kypsnow needs from Debian 12's packages, builds it and runs it.
#
#   ./run.sh demo [ARGS...]   install only what the window program needs, build it, run build/kypsnow ARGS
#   ./run.sh test [ARGS...]   install the build and test packages, build, run ctest ARGS
#   ./run.sh sanitize [ARGS...]  the same with AddressSanitizer and UBSan, in build-asan
#   ./run.sh package          build the Debian package build-package/kypsnow_*.deb and check it
#   ./run.sh tsan [ARGS...]   the window program and its thread hand-off tests under ThreadSanitizer, in build-tsan
#   ./run.sh web              install Emscripten, build the demo's web page into build-web/ (and kypsnow.html)
#   ./run.sh test-web         build the web page and test it in headless Chromium
#   ./run.sh fuzz [SECONDS]   build the libFuzzer targets with clang in build-fuzz, run each SECONDS (30)
#   ./run.sh release          a plain Release build of the programs in build-release, as a user's
#                             `cmake` build makes it (warnings are not errors there)
#   ./run.sh format [--fix]   check that every C++ file is clang-format clean (--fix: format them)
#   ./run.sh deps [demo|build|test|format|package]  only install the packages
#
# Safe to run again: packages already installed are not asked for, apt-get update
# runs only when something is missing, and the builds are incremental.
# KYPSNOW_CMAKE_ARGS adds options to the CMake configure step of that command
# only (for example KYPSNOW_CMAKE_ARGS=-DKYPSNOW_WINDOW=OFF to leave out the
# windowed program); the next command without them builds as before.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")"
export DEBIAN_FRONTEND=noninteractive

# What the window program kypsnow and the data file need, and no more
# (./run.sh demo): the compiler, CMake, SDL2, Xlib with its shared-memory
# extension, libpng, PulseAudio's client, libsamplerate and the VGA console fonts.
DEMO_PACKAGES=(g++ cmake make pkg-config libsdl2-dev libx11-dev libxext-dev libpng-dev libpulse-dev
  libsamplerate0-dev console-setup-linux)
# Everything: the demo's packages, then the headless host's (giflib, libsndfile),
# video capture's (FFmpeg), kypsnow-tune-wav's (libopenmpt), the card's pictures (GraphicsMagick), the tests' and the benchmarks'..
BUILD_PACKAGES=("${DEMO_PACKAGES[@]}" libgif-dev libsndfile1-dev libavcodec-dev libavformat-dev libavutil-dev
  libswresample-dev libswscale-dev libopenmpt-dev libgraphicsmagick++1-dev libgtest-dev libgmock-dev libbenchmark-dev)
TEST_PACKAGES=(python3 xvfb xdotool imagemagick x11-utils ffmpeg pulseaudio pulseaudio-utils man-db)
FORMAT_PACKAGES=(clang-format)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
WEB_PACKAGES=(emscripten dpkg-dev)
# The card maker's builder in the page uses zlib and libpng as kypsnow-card
# does; Emscripten has no build of them, so the page builds Debian's own
# sources of the versions the native build links (apt-get source).
MAKER_SOURCE_PACKAGES=(zlib libpng1.6)
# And, from npm, image-q (MIT): the page's maker reduces a photo's colours
# with it, as kypsnow-card does with GraphicsMagick. Pinned by its checksum.
MAKER_NPM_PACKAGE=image-q@4.0.0
MAKER_NPM_SHA256=ab2ba39b73c3a0a02f5dcb03d6017b03a7d13b69e2782468dc3203a1f4f811d8
# And mp4-muxer (MIT): the maker's video puts the browser's encoded picture
# and sound into an MP4 file with it.
MUXER_NPM_PACKAGE=mp4-muxer@5.2.2
MUXER_NPM_SHA256=5f6c7bae9ad005b32f7fab99268326fe767d7da23e0bb03798c9139861317162
WEB_TEST_PACKAGES=(chromium python3)
# The Debian package: its manual pages, its checks, and dpkg-shlibdeps (dpkg-dev)
# with file, through which CPack computes the package's dependencies.
PACKAGE_PACKAGES=(help2man dpkg-dev file lintian desktop-file-utils appstream)

say() { printf '==> %s\n' "$*" >&2; }
die() {
  printf 'run.sh: %s\n' "$*" >&2
  exit 1
}

as_root() {
  if [[ $(id -u) -eq 0 ]]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo env DEBIAN_FRONTEND=noninteractive "$@"
  else
    die "not root and sudo is missing: run this as root, or install sudo, to install: ${missing[*]}"
  fi
}

# Installs those of the named Debian packages that are not installed yet.
install_packages() {
  missing=()
  local package
  for package in "$@"; do
    if [[ $(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) != "install ok installed" ]]; then
      missing+=("$package")
    fi
  done
  if [[ ${#missing[@]} -eq 0 ]]; then
    return
  fi
  command -v apt-get >/dev/null 2>&1 || die "apt-get not found: install these packages by hand: ${missing[*]}"
  say "Installing ${missing[*]}"
  local apt_options=(-y -q -o DPkg::Lock::Timeout=600)
  as_root apt-get "${apt_options[@]}" update
  as_root apt-get "${apt_options[@]}" install --no-install-recommends "${missing[@]}"
}

# cmake_args_of_this_run DIR: the options of KYPSNOW_CMAKE_ARGS, into the
# array extra; and, into the array forget, a -U for each variable that an
# earlier run set through it and this one does not, so that the CMake cache of
# DIR keeps no option beyond the command that gave it.
cmake_args_of_this_run() {
  local dir=$1 kept=$1/kypsnow-cmake-args.txt arg name
  extra=()
  forget=()
  read -r -a extra <<<"${KYPSNOW_CMAKE_ARGS:-}"
  local names=()
  for arg in "${extra[@]}"; do
    if [[ $arg =~ ^-D([A-Za-z0-9_]+)(:[A-Z]+)?= ]]; then names+=("${BASH_REMATCH[1]}"); fi
  done
  if [[ -f $kept ]]; then
    while read -r name; do
      [[ -z $name || " ${names[*]} " == *" $name "* ]] || forget+=("-U$name")
    done <"$kept"
  fi
  mkdir -p "$dir"
  if [[ ${#names[@]} -gt 0 ]]; then printf '%s\n' "${names[@]}" >"$kept"; else rm -f "$kept"; fi
}

# build DIR [CMAKE OPTIONS...]: configures and builds DIR; only the targets in
# the array build_targets when that is set, else everything.
build() {
  local dir=$1
  shift
  local extra forget
  cmake_args_of_this_run "$dir"
  say "Configuring $dir"
  cmake -S . -B "$dir" "${forget[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKYPSNOW_WERROR=ON "$@" "${extra[@]}"
  say "Building $dir"
  local targets=()
  [[ -z ${build_targets+x} ]] || targets=(--target "${build_targets[@]}")
  cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
}

# The Debian package, from a Release build of its own in build-package with
# Debian's compiler and linker flags (hardening), warnings not failing it.
build_package() {
  local flags
  flags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)
  eval "$flags"
  export CXXFLAGS="${CPPFLAGS:-} ${CXXFLAGS:-}"
  # The files' times in the package and the manual pages' date: those of the
  # newest commit (or of the changelog outside git), so the same sources
  # give the same package.
  if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date -r packaging/changelog +%s)
    export SOURCE_DATE_EPOCH
  fi
  build build-package -DCMAKE_BUILD_TYPE=Release -DKYPSNOW_PACKAGE=ON -DKYPSNOW_WERROR=OFF -DKYPSNOW_TESTS=OFF \
    -DKYPSNOW_BENCHMARKS=OFF -DKYPSNOW_WINDOW=ON -DCMAKE_INSTALL_PREFIX=/usr
  say "Making the package in build-package"
  rm -f build-package/kypsnow_*.deb
  (cd build-package && cpack -G DEB)
  local deb
  deb=$(ls build-package/kypsnow_*.deb)
  say "Checking $deb"
  packaging/check_package.sh "$deb"
  say "Built $deb; install it with: sudo apt install ./$deb"
}

# The web page: Emscripten cannot run the programs it builds, so the font
# converter, the data file (build/kypsnow.dat), and kypsnow-record and
# kypsnow-icons, which make the page's poster and icon, come from the native
# build in build/. The Emscripten build tree is build-emscripten/; build-web/
# holds only the page.
build_web() {
  # Emscripten's JavaScript tools need Debian's node modules (node-acorn);
  # Debian's node looks there itself, a node from elsewhere may not.
  export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
  local native_targets=(font_embed kypsnow_data_file kypsnow-record kypsnow-icons kypsnow-card)
  build_native_tools "${native_targets[@]}"
  fetch_maker_sources build-emscripten/maker-sources
  fetch_npm_package build-emscripten/maker-sources image-q "$MAKER_NPM_PACKAGE" "$MAKER_NPM_SHA256" dist/cjs/image-q.cjs
  fetch_npm_package build-emscripten/maker-sources mp4-muxer "$MUXER_NPM_PACKAGE" "$MUXER_NPM_SHA256" build/mp4-muxer.js
  local extra forget
  cmake_args_of_this_run build-emscripten
  say "Configuring build-emscripten"
  emcmake cmake -S . -B build-emscripten "${forget[@]}" -DCMAKE_BUILD_TYPE=Release -DKYPSNOW_WERROR=ON -DKYPSNOW_FONT_EMBED="$PWD/build/font_embed" \
    -DKYPSNOW_PAGE_DIR="$PWD/build-web" -DKYPSNOW_PAGE_DATA_FILE="$PWD/build/kypsnow.dat" \
    -DKYPSNOW_RECORD="$PWD/build/kypsnow-record" -DKYPSNOW_ICONS="$PWD/build/kypsnow-icons" \
    -DKYPSNOW_WINDOW=OFF -DKYPSNOW_TESTS=OFF -DKYPSNOW_BENCHMARKS=OFF \
    -DKYPSNOW_MAKER_SOURCES="$PWD/build-emscripten/maker-sources" "${extra[@]}"
  say "Building build-emscripten into build-web"
  # build-web/ is made anew each time, so that it holds only what the page is
  # now (a build tree from before the page had a folder of its own, or a file
  # the page no longer has, goes with it); the build copies its files again.
  rm -rf build-web
  cmake --build build-emscripten -j"$(nproc)"
}

# fetch_maker_sources DIR: Debian's source packages of MAKER_SOURCE_PACKAGES,
# unpacked into DIR/NAME once, through an apt configuration of their own in
# DIR (a deb-src line for bookworm), so that the system's is left as it is.
fetch_maker_sources() {
  local dir=$1 package missing_sources=()
  for package in "${MAKER_SOURCE_PACKAGES[@]}"; do
    [[ -f $dir/$package/.unpacked ]] || missing_sources+=("$package")
  done
  [[ ${#missing_sources[@]} -gt 0 ]] || return 0
  say "Fetching Debian's sources of ${missing_sources[*]}"
  mkdir -p "$dir/apt/lists/partial" "$dir/download"
  echo "deb-src http://deb.debian.org/debian bookworm main" >"$dir/apt/sources.list"
  local apt=(-q -o "Dir::Etc::SourceList=$PWD/$dir/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$PWD/$dir/apt/lists" -o APT::Sandbox::User=root)
  apt-get "${apt[@]}" update >/dev/null
  (cd "$dir/download" && apt-get "${apt[@]}" source --download-only "${missing_sources[@]}" >/dev/null)
  for package in "${missing_sources[@]}"; do
    rm -rf "${dir:?}/$package"
    # apt-get has checked the files against Debian's signed index.
    dpkg-source --no-check -x "$dir"/download/"${package}"_*.dsc "$dir/$package" >/dev/null
    touch "$dir/$package/.unpacked"
  done
}

# fetch_npm_package DIR NAME PACKAGE SHA256 SCRIPT: PACKAGE's tarball from
# npm, once, when its checksum is SHA256, unpacked into DIR/NAME, and its
# SCRIPT (a path inside the package) with its licence as DIR/NAME/NAME.js.
fetch_npm_package() {
  local dir=$1 name=$2 package=$3 sha256=$4 script=$5
  [[ -f $dir/$name/.unpacked ]] && return 0
  say "Fetching $package from npm"
  # Debian's npm, unless a node of elsewhere brings its own.
  command -v npm >/dev/null 2>&1 || install_packages npm
  mkdir -p "$dir/download"
  local tarball
  tarball=$(cd "$dir/download" && npm pack --silent "$package")
  echo "$sha256  $dir/download/$tarball" | sha256sum --check --quiet ||
    die "$dir/download/$tarball is not the $package that run.sh knows (its checksum differs)"
  rm -rf "${dir:?}/$name"
  mkdir -p "$dir/$name"
  tar -xzf "$dir/download/$tarball" -C "$dir/$name" --strip-components=1
  # The page carries it with its licence, as the MIT licence asks.
  { echo "/* $package, https://www.npmjs.com/package/${package%@*}"
    sed 's|\*/|* /|g' "$dir/$name/LICENSE"
    echo "*/"
    cat "$dir/$name/$script"; } >"$dir/$name/$name.js"
  touch "$dir/$name/.unpacked"
}

# build_native_tools TARGET...: builds only these targets of the native build.
# Configured each time: a build folder that ./run.sh demo made before the
# headless host's libraries were installed has no kypsnow-record until then.
build_native_tools() {
  say "Configuring build"
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKYPSNOW_WERROR=ON
  say "Building $* in build"
  cmake --build build -j"$(nproc)" --target "$@"
}

# The libFuzzer targets, each for SECONDS, on a corpus seeded from
# tests/fuzz/seeds and from the built kypsnow.dat. KYPSNOW_FUZZ_ARGS adds
# libFuzzer options (for example "-jobs=15 -workers=15"). What a target
# finds is kept in build-fuzz/findings/TARGET/.
FUZZ_TARGETS=(data_file picture mod record_options)
declare -A FUZZ_MAX_LEN=([data_file]=131072 [picture]=65535 [mod]=54834 [record_options]=4096)
run_fuzzers() {
  local seconds=$1
  [[ $seconds =~ ^[0-9]+$ ]] || die "fuzz: SECONDS must be a number, not '$seconds'"
  build build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DKYPSNOW_FUZZ=ON -DKYPSNOW_TESTS=OFF -DKYPSNOW_BENCHMARKS=OFF \
    -DKYPSNOW_WINDOW=OFF
  local root=$PWD dat=build-fuzz/kypsnow.dat target corpus status=0 extra=()
  read -r -a extra <<<"${KYPSNOW_FUZZ_ARGS:-}"
  for target in "${FUZZ_TARGETS[@]}"; do
    corpus=build-fuzz/corpus/$target
    mkdir -p "$corpus" "build-fuzz/findings/$target"
    cp tests/fuzz/seeds/"$target"/* "$corpus"/
    case $target in
      data_file) cp "$dat" "$corpus/kypsnow.dat" ;;
      mod) head -c 54834 "$dat" >"$corpus/kypsnow-tune.mod" ;;
      picture) tail -c +73282 "$dat" >"$corpus/kypsnow-picture.bin" ;;
    esac
    say "Fuzzing $target for ${seconds}s"
    # In its own folder, where -jobs leaves its fuzz-N.log files.
    mkdir -p "build-fuzz/logs/$target"
    (cd "build-fuzz/logs/$target" &&
      ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
        "$root/build-fuzz/tests/fuzz/${target}_fuzz" "$root/$corpus" -dict="$root/tests/fuzz/kypsnow.dict" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len="${FUZZ_MAX_LEN[$target]}" \
        -artifact_prefix="$root/build-fuzz/findings/$target/" -print_final_stats=1 "${extra[@]}") || status=1
  done
  [[ $status -eq 0 ]] || die "fuzz: a target found a fault; its input is in build-fuzz/findings/"
  say "No findings"
}

cpp_files() {
  if command -v git >/dev/null 2>&1 && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -- '*.cpp' '*.cc' '*.h' '*.hpp'
  else
    find . \( -path ./.git -o -path './build*' -o -path ./out \) -prune -o \
      -type f \( -name '*.cpp' -o -name '*.cc' -o -name '*.h' -o -name '*.hpp' \) -print | sed 's|^\./||' | sort
  fi
}

command=${1:-}
[[ $# -gt 0 ]] && shift
case $command in
  demo)
    # SDL finds a display through these, unless told which driver to use.
    # Said before anything is installed; it names only what is already built.
    if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${SDL_VIDEODRIVER:-} ]]; then
      instead="run it in a desktop session, or make the page with ./run.sh web and open build-web/kypsnow.html in a browser"
      [[ ! -x build/kypsnow-record ]] || instead+=", or record it without a window with build/kypsnow-record (build/kypsnow-record --help)"
      die "no display (DISPLAY and WAYLAND_DISPLAY are unset), so the window cannot open: $instead"
    fi
    install_packages "${DEMO_PACKAGES[@]}"
    # Only the window program and its data file. A new build folder is
    # configured without the tests and benchmarks, whose libraries the demo's
    # packages leave out; one that exists keeps its choices.
    build_targets=(kypsnow kypsnow_data_file)
    demo_options=(-DKYPSNOW_WINDOW=ON)
    [[ -f build/CMakeCache.txt ]] || demo_options+=(-DKYPSNOW_TESTS=OFF -DKYPSNOW_BENCHMARKS=OFF)
    build build "${demo_options[@]}"
    say "Running build/kypsnow"
    exec build/kypsnow "$@"
    ;;
  test)
    install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build build -DKYPSNOW_TESTS=ON -DKYPSNOW_BENCHMARKS=ON
    say "Running the tests in build"
    ctest --test-dir build --output-on-failure --no-tests=error -j"$(nproc)" "$@"
    ;;
  package)
    install_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
    build_package
    ;;
  sanitize)
    install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build build-asan -DKYPSNOW_SANITIZE=ON -DKYPSNOW_TESTS=ON -DKYPSNOW_BENCHMARKS=OFF
    say "Running the tests in build-asan"
    export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    ctest --test-dir build-asan --output-on-failure --no-tests=error -j"$(nproc)" "$@"
    ;;
  tsan)
    install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    # Only what the window and system tests run (tests/CMakeLists.txt lists it);
    # the rest has no threads of its own.
    build_targets=(kypsnow_window_checks)
    build build-tsan -DKYPSNOW_TSAN=ON -DKYPSNOW_TESTS=ON -DKYPSNOW_BENCHMARKS=OFF
    say "Running the window's tests in build-tsan"
    export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
    ctest --test-dir build-tsan --output-on-failure --no-tests=error -L 'window|system' "$@"
    ;;
  fuzz)
    install_packages "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
    run_fuzzers "${1:-30}"
    ;;
  release)
    install_packages "${BUILD_PACKAGES[@]}"
    say "Configuring build-release"
    cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DKYPSNOW_TESTS=OFF -DKYPSNOW_BENCHMARKS=OFF
    say "Building build-release"
    cmake --build build-release -j"$(nproc)"
    ;;
  web)
    install_packages "${BUILD_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
    build_web
    say "Built build-web/ ($(du -k build-web/kypsnow.html | cut -f1) KB as one file: build-web/kypsnow.html); serve the folder with: python3 -m http.server -d build-web"
    ;;
  test-web)
    install_packages "${BUILD_PACKAGES[@]}" "${WEB_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}"
    build_web
    build_native_tools kypsnow-record
    say "Testing the web page in headless Chromium"
    python3 tests/web/web_page_test.py --page build-web --record build/kypsnow-record "$@"
    say "Testing the card maker in headless Chromium"
    python3 tests/web/maker_test.py --page build-web --record build/kypsnow-record --card build/kypsnow-card
    say "Testing the card maker's video in headless Chromium"
    python3 tests/web/maker_video_test.py --page build-web --record build/kypsnow-record --card build/kypsnow-card
    ;;
  format)
    install_packages "${FORMAT_PACKAGES[@]}"
    mapfile -t files < <(cpp_files)
    [[ ${#files[@]} -gt 0 ]] || die "no C++ files found"
    if [[ ${1:-} == --fix ]]; then
      say "Formatting ${#files[@]} C++ files"
      clang-format -i "${files[@]}"
      exit 0
    fi
    say "Checking the format of ${#files[@]} C++ files"
    clang-format --dry-run --Werror "${files[@]}"
    say "All ${#files[@]} C++ files are formatted"
    ;;
  deps)
    case ${1:-test} in
      demo) install_packages "${DEMO_PACKAGES[@]}" ;;
      build) install_packages "${BUILD_PACKAGES[@]}" ;;
      test) install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" ;;
      format) install_packages "${FORMAT_PACKAGES[@]}" ;;
      package) install_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" ;;
      *) die "unknown package set '$1' (demo, build, test, format or package)" ;;
    esac
    ;;
  *)
    sed -n '2,21s/^# \{0,1\}//p' "${BASH_SOURCE[0]}" >&2
    [[ $command == help || $command == -h || $command == --help ]] || exit 2
    ;;
esac
