#!/usr/bin/env bash
# The headless runner as a user calls it: console text on stdout, exit codes,
# PNG files and dumps, and the same bytes on every run.
set -euo pipefail
record=$(realpath -es -- "$1")  # absolute: the checks run in a folder of their own
video=${2:-video}  # no-video for a build without FFmpeg's libraries
work=$(mktemp -d)
# A check that fails leaves no run of the program behind.
trap 'jobs -p | xargs -r kill 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# Bad options: a one-line reason, the way to the usage, exit code 2.
set +e
"$record" --frames 0 >out.txt 2>err.txt; rc=$?
set -e
[ "$rc" = 2 ] || fail "bad option gave exit code $rc"
head -n 1 err.txt | grep -q '^kypsnow-record: ' || fail "no one-line reason"
grep -qx "Try 'kypsnow-record --help'." err.txt || fail "no way to the usage"

# The questions go to stdout as the program printed them (the closing's text
# follows them).
"$record" --keys "n n space x esc" >out.txt
questions=$'\r\nDo you have a Sound Blaster? (Y/N) \r\nDo you want shading on? (Y/N) '
[ "$(head -c ${#questions} out.txt)" = "$questions" ] || fail "console text differs"

# Into a file the console's bytes are the demo's own, to the last one; on
# stderr (an output on stdout) its open last line is ended, and a message
# after it starts a line of its own.
[ "$(tail -c 1 out.txt)" = "!" ] || fail "the console's last byte in a file changed"
"$record" --keys "n n space x esc" --wav /dev/stdout >/dev/null 2>err.txt
[ "$(tail -c 2 err.txt | od -An -c | tr -d ' ')" = '!\n' ] || fail "the console on stderr ends without a newline"
set +e
"$record" --keys "y 5" --wav /dev/stdout >/dev/null 2>err.txt
set -e
grep -q '^kypsnow-record: stopped at retrace' err.txt || fail "the message joined the console's open line"

# A script that runs out while the program waits for a key stops the run.
set +e
"$record" --keys "y 5" >/dev/null 2>err.txt; rc=$?
set -e
[ "$rc" = 3 ] || fail "exhausted script gave exit code $rc"
grep -q 'waits for a key' err.txt || fail "no reason for the stop"

# A capture asked for after the script ran out is still taken.
"$record" --keys "y 5" --png-at 20 >/dev/null 2>&1 || true
[ -s frame-000020.png ] || fail "no capture of the waiting question"

# A capture after the program's end is an error that names it.
set +e
"$record" --keys "n n space x esc" --png-at 30 >/dev/null 2>err.txt; rc=$?
set -e
[ "$rc" = 1 ] || fail "a capture never taken gave exit code $rc"
grep -q 'before --png-at retrace 30' err.txt || fail "no word about the capture that could not be taken"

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
touch plain
"$record" --keys "n n" --frames 5 --png-at 2 --out plain/dir >/dev/null 2>err.txt; rc=$?
set -e
[ "$rc" = 1 ] || fail "unwritable PNG folder gave exit code $rc"
# Sound: the card's samples as a WAV file, 8-bit mono, the same on every run.
le32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
le16() { od -An -tu2 -j "$2" -N2 "$1" | tr -d ' '; }
"$record" --keys "y 7 2 n" --frames 140 --wav music1.wav >/dev/null
[ "$(head -c 4 music1.wav)" = RIFF ] && [ "$(head -c 12 music1.wav | tail -c 4)" = WAVE ] || fail "not a WAV file"
[ "$(le16 music1.wav 22)" = 1 ] && [ "$(le16 music1.wav 34)" = 8 ] || fail "WAV is not 8-bit mono"
rate=$(le32 music1.wav 24)
samples=$(le32 music1.wav 40)
# 140 retraces are two seconds; the first transfer starts within the first.
[ "$samples" -ge $((rate * 3 / 2)) ] && [ "$samples" -le $((rate * 2)) ] ||
  fail "$samples samples at $rate Hz in two seconds"
"$record" --keys "y 7 2 n" --frames 140 --wav music2.wav >/dev/null
cmp music1.wav music2.wav || fail "two runs with sound differ"

# Sound answered no: a WAV without samples.
"$record" --keys "n n" --frames 20 --wav quiet.wav >/dev/null
[ "$(le32 quiet.wav 40)" = 0 ] || fail "a run without sound wrote samples"

# A card that does not answer: the music's failure message, nothing played.
for card in absent zeros; do
  "$record" --keys "y 5 4 n" --frames 20 --card $card --wav none.wav >out.txt
  grep -q "soundblaster isn't responding" out.txt || fail "no failure message with the card $card"
  [ "$(le32 none.wav 40)" = 0 ] || fail "the card $card played"
done
"$record" --keys "y 5 4 n" --frames 70 --card slow --wav slow.wav >out.txt
! grep -q "isn't responding" out.txt || fail "the slow card was not found"
[ "$(le32 slow.wav 40)" -gt 0 ] || fail "the slow card played nothing"

set +e
"$record" --card broken >/dev/null 2>err.txt; rc=$?
set -e
[ "$rc" = 2 ] && grep -q -- '--card needs' err.txt || fail "a bad --card gave exit code $rc"
set +e
"$record" --keys "n n" --frames 5 --wav /nonexistent/dir/a.wav >/dev/null 2>err.txt; rc=$?
set -e
[ "$rc" = 1 ] || fail "unwritable WAV gave exit code $rc"

# Video and GIF: bad names and ranges are refused at once with a one-line reason.
expect_refusal() {
  local want=$1
  shift
  set +e
  "$record" "$@" >/dev/null 2>err.txt
  local rc=$?
  set -e
  [ "$rc" = "$want" ] || fail "$* gave exit code $rc, not $want"
  head -n 1 err.txt | grep -q '^kypsnow-record: ' || fail "$*: no one-line reason"
  [ -z "$(ls -A capture)" ] || fail "$*: left $(ls -A capture) behind"
}
mkdir capture
# FFmpeg's libraries are loaded only for a video: a run without one maps
# none of them, a run with one does, through the video module.
LD_DEBUG=files "$record" --keys "" >/dev/null 2>loaded.txt || true
! grep -q 'file=libav' loaded.txt || fail "a run without a video loaded $(grep -o 'file=libav[^ ]*' loaded.txt | head -1)"
if [ "$video" = no-video ]; then
  # A build without FFmpeg's libraries says so before the run and writes nothing.
  expect_refusal 1 --keys "n n" --video capture/run.mp4
  grep -q 'this build has no video' err.txt || fail "no word that the build has no video"
  echo "record_cli: all checks passed (this build has no video: its checks were left out)"
  exit 0
fi
LD_DEBUG=files "$record" --keys "n n" --frames 2 --video capture/run.mp4 >/dev/null 2>loaded.txt ||
  fail "a run with a video failed: $(grep -v '^ *[0-9]*:' loaded.txt | tail -1)"
grep -q 'file=libavcodec.*needed by .*kypsnow-video.so' loaded.txt || fail "the video did not load FFmpeg through kypsnow-video.so"
rm capture/run.mp4
expect_refusal 2 --video capture/run.avi
expect_refusal 2 --gif capture/run.png
expect_refusal 2 --video capture/run.mp4 --from 20 --to 10
expect_refusal 2 --video capture/run.mp4 --frames 100 --from 101
expect_refusal 2 --from 5
expect_refusal 1 --keys "n n" --video capture/missing/run.mp4
mkdir folder.gif
expect_refusal 1 --keys "n n" --gif folder.gif
expect_refusal 1 --keys "y" --video capture/run.mp4 --gif capture/run.gif --from 100
grep -q 'before --from 100' err.txt || fail "no word about the range the run never reached"

# A video of retraces 11 to 80: one frame each, at the refresh rate, 4:3.
"$record" --keys "y 5 2 n" --video capture/run.mp4 --gif capture/run.gif --from 11 --to 80 >/dev/null
probe() { ffprobe -v error -select_streams v -count_frames -show_entries "stream=$1" -of csv=p=0 capture/run.mp4; }
[ "$(probe nb_read_frames)" = 70 ] || fail "video has $(probe nb_read_frames) frames, not 70"
[ "$(probe avg_frame_rate)" = 125875/1796 ] || fail "video frame rate $(probe avg_frame_rate)"
[ "$(probe width,height,codec_name,pix_fmt)" = h264,1280,960,yuv420p ] || fail "video is $(probe width,height,codec_name,pix_fmt)"
audio() { ffprobe -v error -select_streams a -show_entries "stream=$2" -of csv=p=0 "$1"; }
[ "$(audio capture/run.mp4 codec_name,sample_rate)" = aac,48000 ] || fail "no AAC sound track"
# 70 frames last 0.99878 s; the sound as long, to within an AAC frame (21 ms).
awk -v d="$(audio capture/run.mp4 duration)" 'BEGIN { exit !(d > 0.977 && d < 1.021) }' ||
  fail "sound lasts $(audio capture/run.mp4 duration) s"
"$record" --keys "n n" --frames 20 --video capture/quiet.mp4 >/dev/null
[ -z "$(audio capture/quiet.mp4 codec_name)" ] || fail "a run without sound has a sound track"
rm capture/quiet.mp4
[ "$(head -c 6 capture/run.gif)" = GIF89a ] || fail "not a GIF"
"$record" --keys "y 5 2 n" --video capture/again.mp4 --gif capture/again.gif --from 11 --to 80 >/dev/null
cmp capture/run.mp4 capture/again.mp4 || fail "two videos of one run differ"
cmp capture/run.gif capture/again.gif || fail "two GIFs of one run differ"

# A run stopped by a signal ends at its next step, with 128 + the signal's
# number, and leaves no part of its video or GIF behind.
"$record" --keys "n n" --video capture/long.mp4 --gif capture/long.gif >/dev/null 2>err.txt &
pid=$!
# The signal comes in the run: once both hidden outputs are there (the signal
# handlers are set before them) and the GIF has had frames. Up to 10 seconds.
in_the_run() {
  compgen -G 'capture/.long.mp4.*' >/dev/null && [ -n "$(find capture -maxdepth 1 -name '.long.gif.*' -size +0)" ]
}
deadline=$((SECONDS + 10))
until in_the_run; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the run made no hidden video and GIF in 10 s"
  sleep 0.02
done
kill -TERM "$pid"
set +e
wait "$pid"
rc=$?
set -e
[ "$rc" = 143 ] || fail "a run stopped by SIGTERM gave exit code $rc"
grep -q 'stopped by a signal' err.txt || fail "no word about the signal"
[ -z "$(ls -A capture | grep -v '^run\|^again')" ] || fail "a stopped run left $(ls -A capture)"

# Progress: a line on a terminal that is erased at the end; nothing elsewhere.
"$record" --frames 3000 >/dev/null 2>err.txt
[ ! -s err.txt ] || fail "progress written where stderr is no terminal"
script -qec "$record --frames 3000 >/dev/null" /dev/null >tty.txt
grep -q 'retrace [0-9]* of 3000, [0-9]*:[0-9][0-9]\.[0-9][0-9], [0-9]* %' tty.txt || fail "no progress line on a terminal"
[ "$(tail -c 4 tty.txt | od -An -tx1 | tr -d ' ')" = 0d1b5b4b ] || fail "the progress line is not erased at the end"
# --progress: whole lines wherever stderr goes, for a program that reads them.
"$record" --frames 3000 --progress >/dev/null 2>err.txt
grep -q '^kypsnow-record: retrace [0-9]* of 3000, [0-9]*:[0-9][0-9]\.[0-9][0-9], [0-9]* %$' err.txt ||
  fail "no progress lines with --progress: $(cat err.txt)"

# A key file: the keys as --keys takes them, on lines, with comments, the
# card and the retrace limit of the run it came from; - reads standard input.
printf '# the keys of a run\ncard=absent\nframes=200\ny@20 5@30\n  4@40\nn@50\n' >run.keys
"$record" --keys-file run.keys --dump from-file.bin >out.txt
grep -q "soundblaster isn't responding" out.txt || fail "the key file's card was not taken"
"$record" --keys "y@20 5@30 4@40 n@50" --card absent --frames 200 --dump from-options.bin >/dev/null
cmp -s from-file.bin from-options.bin || fail "the key file runs otherwise than the same keys given as options"
"$record" --keys-file - --dump from-stdin.bin <run.keys >/dev/null
cmp -s from-file.bin from-stdin.bin || fail "the key file on standard input runs otherwise"
# The command line's --card and --frames go before the file's.
"$record" --keys-file run.keys --card present >out.txt
! grep -q "soundblaster isn't responding" out.txt || fail "--card did not go before the key file's card"
"$record" --keys-file run.keys --frames 100 --dump overridden.bin >/dev/null
[ "$(stat -c %s overridden.bin)" -eq $((100 * (16 + 4000 + 768))) ] || fail "--frames did not go before the key file's"

# A key file that cannot be used: one line that names it and, when it is
# malformed, the line; exit code 2.
printf 'y@20\n# fine\nn@30 nope@40\n' >bad.keys
mkdir -p folder.keys
for case in "missing.keys:cannot open the key file missing.keys: No such file or directory" \
  "folder.keys:cannot read the key file folder.keys: Is a directory" \
  "bad.keys:bad.keys:3: unknown key 'nope'"; do
  set +e
  "$record" --keys-file "${case%%:*}" >/dev/null 2>err.txt
  rc=$?
  set -e
  [ "$rc" = 2 ] || fail "the key file ${case%%:*} gave exit code $rc"
  [ "$(cat err.txt)" = "kypsnow-record: ${case#*:}" ] || fail "the key file ${case%%:*} gave: $(cat err.txt)"
done
echo "record_cli: all checks passed"
