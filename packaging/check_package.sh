#!/usr/bin/env bash
# check_package.sh DEB: checks a built kypsnow package: that it holds every
# file in its place, that its desktop entry and AppStream metadata are valid,
# that its dependencies were computed, that lintian finds no error, and that
# the programs, unpacked, find their data file from another folder.
set -euo pipefail

deb=$1
fail() {
  printf 'check_package: %s\n' "$*" >&2
  exit 1
}
[[ -f $deb ]] || fail "no package $deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | sort >"$work/files"

app_id=io.github.kypsnow.kypsnow
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
video_module=/usr/lib/$multiarch/kypsnow/kypsnow-video.so
expected=(
  "$video_module"
  /usr/games/kypsnow
  /usr/games/kypsnow-record
  /usr/games/kypsnow-datafile
  /usr/games/kypsnow-card
  /usr/share/games/kypsnow/kypsnow.dat
  /usr/share/applications/$app_id.desktop
  /usr/share/metainfo/$app_id.metainfo.xml
  /usr/share/mime/packages/kypsnow.xml
  /usr/share/bash-completion/completions/kypsnow-record
  /usr/share/bash-completion/completions/kypsnow-card
  /usr/share/man/man6/kypsnow.6.gz
  /usr/share/man/man6/kypsnow-record.6.gz
  /usr/share/man/man6/kypsnow-datafile.6.gz
  /usr/share/man/man6/kypsnow-card.6.gz
  /usr/share/doc/kypsnow/copyright
  /usr/share/doc/kypsnow/changelog.gz
)
icon_sizes=(16 22 24 32 48 64 128 256)
for size in "${icon_sizes[@]}"; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for file in "${expected[@]}"; do
  grep -qxF "$file" "$work/files" || fail "the package lacks $file"
done
# Nothing outside /usr, and no file that the list above does not know of.
if grep -v -e '^/usr$' -e '^/$' -e '^$' "$work/files" | grep -v '^/usr/' >/dev/null; then
  fail "the package has files outside /usr: $(grep -v '^/usr' "$work/files" | tr '\n' ' ')"
fi
while read -r file; do
  [[ -d $work/root$file ]] && continue
  printf '%s\n' "${expected[@]}" | grep -xF "$file" >/dev/null || fail "the package holds an unexpected file $file"
done <"$work/files"

# Each icon has the size of its folder: a PNG's width and height are the
# big-endian words at bytes 16 and 20.
for size in "${icon_sizes[@]}"; do
  icon=$work/root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
  read -r width height < <(od -An -tu1 -j16 -N8 "$icon" |
    awk '{print ($1*16777216+$2*65536+$3*256+$4), ($5*16777216+$6*65536+$7*256+$8)}')
  [[ $width == "$size" && $height == "$size" ]] || fail "the ${size}x${size} icon is ${width}x${height}"
done

depends=$(dpkg-deb -f "$deb" Depends)
# kypsnow-card reads a card's pictures through GraphicsMagick and writes
# them with zlib.
for library in libsdl2 libpng16 libavcodec libc6 libgraphicsmagick zlib1g; do
  [[ $depends == *"$library"* ]] || fail "the package's Depends lack $library: $depends"
done

desktop-file-validate "$work/root/usr/share/applications/$app_id.desktop" ||
  fail "desktop-file-validate rejects the desktop entry"
# A dock matches the running window to the entry, and its icon, by WM_CLASS.
grep -qx 'StartupWMClass=kypsnow' "$work/root/usr/share/applications/$app_id.desktop" ||
  fail "the desktop entry does not name the window's class (StartupWMClass=kypsnow)"
appstreamcli validate --no-net --pedantic "$work/root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli rejects the metadata"

# Every manual page names the data file where the package puts it.
for page in kypsnow kypsnow-record kypsnow-datafile kypsnow-card; do
  zcat "$work/root/usr/share/man/man6/$page.6.gz" | grep '/usr/share/games/kypsnow/kypsnow.dat' >/dev/null ||
    fail "the manual page of $page does not name the data file"
done

zcat "$work/root/usr/share/man/man6/kypsnow-record.6.gz" | grep -F "$video_module" >/dev/null ||
  fail "the manual page of kypsnow-record does not name the video module $video_module"

# From another folder, the unpacked program finds the data file beside it.
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && "$work/root/usr/games/kypsnow-record" --keys "n n" --frames 100 --png-at 100 >/dev/null) ||
  fail "the unpacked kypsnow-record did not run"
[[ -s $work/elsewhere/frame-000100.png ]] || fail "the unpacked kypsnow-record wrote no picture"
# A video loads the packaged video module, from its place beside the programs.
(cd "$work/elsewhere" && LD_DEBUG=files "$work/root/usr/games/kypsnow-record" --keys "n n" --frames 30 \
  --video v.mp4 >/dev/null 2>loaded.txt) || fail "the unpacked kypsnow-record wrote no video: $(tail -1 "$work/elsewhere/loaded.txt")"
grep -q "file=$work/root$video_module .*dynamically loaded" "$work/elsewhere/loaded.txt" ||
  fail "the unpacked kypsnow-record did not load the packaged $video_module"
[[ -s $work/elsewhere/v.mp4 ]] || fail "the unpacked kypsnow-record wrote an empty video"

# The packaged data file is whole; the installed builder asks where the sources are.
"$work/root/usr/games/kypsnow-datafile" --inspect "$work/root/usr/share/games/kypsnow/kypsnow.dat" >"$work/inspect.txt" ||
  fail "the inspector finds fault with the packaged data file: $(cat "$work/inspect.txt")"
rc=0
"$work/root/usr/games/kypsnow-datafile" --out "$work/built.dat" 2>"$work/err.txt" || rc=$?
[[ $rc == 2 ]] && grep -q -- '--out needs --data DIR' "$work/err.txt" ||
  fail "the installed kypsnow-datafile --out without --data: exit code $rc, $(head -1 "$work/err.txt")"

# The unpacked card tool, without sources, builds the demo's own card on the
# packaged data file: byte for byte the same; a page it cannot make without
# a template, and says how to get one.
card_tool=$work/root/usr/games/kypsnow-card
(cd "$work/elsewhere" && "$card_tool" new ours >/dev/null && "$card_tool" build ours -o ours.kypsnow >/dev/null) ||
  fail "the unpacked kypsnow-card did not build the demo's own card"
cmp -s "$work/elsewhere/ours.kypsnow" "$work/root/usr/share/games/kypsnow/kypsnow.dat" ||
  fail "the unpacked kypsnow-card's card differs from the packaged data file"
rc=0
(cd "$work/elsewhere" && "$card_tool" build ours -o ours.html) 2>"$work/err.txt" || rc=$?
[[ $rc == 1 ]] && grep -q -- '--page FILE' "$work/err.txt" ||
  fail "the unpacked kypsnow-card -o ours.html without a page: exit code $rc, $(head -1 "$work/err.txt")"

lintian --allow-root --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || true
cat "$work/lintian.txt"
if grep -q '^E:' "$work/lintian.txt"; then
  fail "lintian reports errors"
fi
printf 'check_package: %s holds its %d files, and lintian reports no error\n' "$(basename "$deb")" "${#expected[@]}"
