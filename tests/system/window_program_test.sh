#!/bin/bash
# The windowed program on a virtual X server: its window opens on the first
# question, takes typed answers, goes over to the 256-colour screen, shows the
# closing and its credits on keys, and ends with code 0 on Escape. Closing
# the window, SIGINT and SIGTERM end it at once at every stage.
# Without any display it refuses at once, in one line.
#
# usage: window_program_test.sh path/to/kypsnow [screenshot-folder]
set -u

readonly kypsnow=$1
readonly shots=${2:-}
readonly skip=77
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Outside CI a missing tool skips the test; in CI, where ./run.sh test has
# installed them, it is a failure, so that a lost install step cannot hide.
for tool in Xvfb xdotool xprop import convert identify pulseaudio pactl parec ffmpeg ffprobe; do
  if ! command -v "$tool" >/dev/null; then
    if [[ -n ${CI:-} ]]; then
      echo "FAIL: $tool is not installed"
      exit 1
    fi
    echo "SKIP: $tool is not installed"
    exit $skip
  fi
done

# shellcheck source=virtual_display.sh
source "$here/virtual_display.sh"

# The share of a screenshot's region (ImageMagick geometry, may be in %) whose
# pixels are the text's light grey, 170,170,170 give or take the smoothing.
grey_share() {
  convert "$1" -crop "$2" +repage -fuzz 8% -fill white -opaque 'rgb(170,170,170)' \
    -fill black +opaque white -colorspace gray -format '%[fx:mean]' info:
}
brightest() { convert "$1" -colorspace gray -format '%[fx:maxima]' info:; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

screenshot() {
  import -window "$window" "$work/$1.png" || return 1
  [[ -z $shots ]] || cp "$work/$1.png" "$shots/"
}

# Text rows 14 and 15 of 25, below the credits' last line ("Abort, Retry,
# Fail?"): the reply and DOS's prompt. ImageMagick takes no offsets in %.
below_credits() {
  local size
  size=$(identify -format '%w %h' "$1")
  grey_share "$1" "${size% *}x$((${size#* } * 2 / 25))+0+$((${size#* } * 14 / 25))"
}
reply_shown() {
  screenshot ended || return 1
  above "$(below_credits "$work/ended.png")" 0.01
}
# Escape on the credits: the reply and the prompt below it stay on screen,
# the window names the end in its title, and a key then ends the program
# with 0.
end_on_escape() {
  above 0.002 "$(below_credits "$work/credits.png")" || fail "text below the credits before Escape ($1)"
  xdotool key --window "$window" Escape
  wait_for 50 reply_shown || fail "the reply to Escape is not on screen ($1)"
  sleep 0.5
  kill -0 "$app_pid" 2>/dev/null || fail "the program's window went with its end ($1)"
  reply_shown || fail "the reply did not stay on screen ($1)"
  [[ $(xdotool getwindowname "$window") == *ended* ]] || fail "the title does not say that the program ended ($1)"
  [[ -n $shots ]] && cp "$work/ended.png" "$shots/ended-$(tr ' ' - <<<"$1").png"
  xdotool key --window "$window" x 2>/dev/null
  wait_for 50 eval '! kill -0 "$app_pid" 2>/dev/null' || fail "the program did not end on a key after its end ($1)"
  wait "$app_pid"
  status=$?
  app_pid=
  [[ $status -eq 0 ]] || fail "the program ended with $status ($1): $(cat "$work/app.err")"
}

# What the screen shows: the first question in light grey at the top left,
# and black below it; the dark graphics screen (a night sky with snow); the
# credits.
question_shown() {
  screenshot question || return 1
  above "$(grey_share "$work/question.png" 50%x10%+0+0)" 0.02 || return 1
  convert "$work/question.png" -gravity south -crop 100%x80%+0+0 +repage "$work/below.png"
  [[ $(brightest "$work/below.png") == 0 ]]
}
mean_brightness() { convert "$1" -colorspace gray -format '%[fx:mean]' info:; }
graphics_shown() {
  screenshot graphics || return 1
  above 0.005 "$(grey_share "$work/graphics.png" 50%x10%+0+0)" &&
    above 0.1 "$(mean_brightness "$work/graphics.png")"
}
credits_shown() {
  screenshot credits || return 1
  above "$(grey_share "$work/credits.png" 50%x30%+0+0)" 0.02
}

# KYPSNOW_WINDOW_PART chooses what runs, so that ctest can run the parts at
# once: "scenes" (everything up to the endings), "endings" (closing the
# window, SIGINT and SIGTERM at the stages of KYPSNOW_STAGES), or "all".
readonly part=${KYPSNOW_WINDOW_PART:-all}
case $part in scenes | endings | all) ;; *) fail "KYPSNOW_WINDOW_PART is $part, not scenes, endings or all" ;; esac

if [[ $part != endings ]]; then
# --- No display: one line on stderr, a failure code, no delay.
env -u DISPLAY -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY timeout 5 "$kypsnow" >"$work/out" 2>"$work/err"
status=$?
[[ $status -ne 0 && $status -ne 124 ]] || fail "without a display the exit status was $status"
[[ $(wc -l <"$work/err") -eq 1 ]] || fail "without a display stderr was: $(cat "$work/err")"
grep -q 'no display' "$work/err" || fail "without a display stderr was: $(cat "$work/err")"

# --- A key log that cannot be written is refused at once, before a window.
"$kypsnow" --save-keys "$work/no/such/folder/run.keys" >"$work/out" 2>"$work/err"
status=$?
[[ $status -eq 1 ]] || fail "--save-keys into a missing folder gave exit status $status"
grep -q "^kypsnow: --save-keys: cannot write $work/no/such/folder/run.keys" "$work/err" ||
  fail "--save-keys into a missing folder said: $(cat "$work/err")"

# --- A key log may not name the data file it runs on, by any name, nor a
# name the demo would take for its data file: refused with 2 before a
# window, the data file as it was.
data_file=$(dirname "$kypsnow")/kypsnow.dat
if [[ -f $data_file ]]; then
  mkdir -p "$work/guarded"
  cp "$data_file" "$work/guarded/kypsnow.dat"
  ln -s kypsnow.dat "$work/guarded/link.keys"
  for name in kypsnow.dat ./kypsnow.dat link.keys KYPSNOW.DAT "$data_file"; do
    (cd "$work/guarded" && "$kypsnow" --save-keys "$name" >"$work/out" 2>"$work/err")
    status=$?
    [[ $status -eq 2 ]] || fail "--save-keys $name (the data file) gave exit status $status"
    grep -q 'data file' "$work/err" || fail "--save-keys $name said: $(cat "$work/err")"
    cmp -s "$data_file" "$work/guarded/kypsnow.dat" || fail "--save-keys $name changed the data file"
  done
  [[ ! -e $work/guarded/KYPSNOW.DAT ]] || fail "--save-keys KYPSNOW.DAT made a second data file"
  [[ -z $(find "$work/guarded" -name '.*' -not -name .) ]] || fail "--save-keys refusals left hidden files"
fi

fi

# --- A virtual display of its own.
start_virtual_display 1280x1024x24
[[ -n $shots ]] && mkdir -p "$shots"

if [[ $part != endings ]]; then

mkdir "$work/pictures"
XDG_PICTURES_DIR="$work/pictures" "$kypsnow" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
window=$(timeout 10 xdotool search --sync --name '^kypsnow$' | head -1)
[[ -n $window ]] || fail "no window appeared"
# The desktop knows it by its class, which the desktop file names, and shows
# its icon.
[[ $(xprop -id "$window" WM_CLASS) == 'WM_CLASS(STRING) = "kypsnow", "kypsnow"' ]] ||
  fail "the window's class is $(xprop -id "$window" WM_CLASS)"
xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (64 x 64)' || fail "the window has no icon of 64x64"

wait_for 50 question_shown || fail "the first question is not on screen"

# Ctrl+F5 saves the text screen twice, as the window shows it and exactly,
# says where in one line, and never reaches the demo: the question stays.
xdotool key --window "$window" ctrl+F5
# A file is there before it is whole: both must also read as pictures.
two_pictures() {
  [[ $(find "$work/pictures" -name 'kypsnow-*.png' | wc -l) -eq 2 ]] &&
    identify "$work/pictures"/kypsnow-*.png >/dev/null 2>&1
}
wait_for 50 two_pictures || fail "Ctrl+F5 saved no screenshot: $(cat "$work/app.err")"
sizes=$(identify -format '%wx%h\n' "$work/pictures"/*.png | sort | tr '\n' ' ')
[[ $sizes == "1280x960 720x400 " ]] || fail "the screenshots are $sizes"
grep -q "screenshot saved as $work/pictures/kypsnow-" "$work/app.err" || fail "no note of the screenshot: $(cat "$work/app.err")"
wait_for 20 question_shown || fail "the screenshot key reached the demo"

# --- F11 with no window manager (none runs on this display): the window
# covers its display and the picture is drawn for the window's real size,
# the text at the same share of the picture's height, all of it in view; a
# second F11 gives the window its size and place back.
window_geometry() {
  local WINDOW X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "${WIDTH}x${HEIGHT}+${X}+${Y}"
}
# The height of the text on screen over the height of the 4:3 picture in
# the window, to three places.
text_share() {
  local size text
  size=$(identify -format '%w %h' "$1")
  text=$(convert "$1" -trim -format '%h' info:)
  awk -v w="${size% *}" -v h="${size#* }" -v t="$text" \
    'BEGIN { p = h; if (w * 3 / 4 < p) p = w * 3 / 4; printf "%.3f\n", t / p }'
}
near() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 0.01) }'; }
text_as_before() {
  screenshot "$1" || return 1
  near "$(text_share "$work/$1.png")" "$windowed_share"
}
windowed=$(window_geometry)
screenshot windowed
windowed_share=$(text_share "$work/windowed.png")
display_size=$(xdotool getdisplaygeometry | tr ' ' x)
xdotool key --window "$window" F11
covers_display() { [[ $(window_geometry) == "$display_size+0+0" ]]; }
wait_for 30 covers_display || fail "F11 left the window at $(window_geometry) on a display of $display_size"
wait_for 30 text_as_before fullscreen ||
  fail "F11 drew the text at $(text_share "$work/fullscreen.png") of the picture's height, not $windowed_share"
xdotool key --window "$window" F11
back_in_place() { [[ $(window_geometry) == "$windowed" ]]; }
wait_for 30 back_in_place || fail "the second F11 left the window at $(window_geometry), not $windowed"
wait_for 30 text_as_before windowed-again ||
  fail "after F11 twice the text is at $(text_share "$work/windowed-again.png"), not $windowed_share"
wait_for 20 question_shown || fail "F11 reached the demo"

# No sound, no shading: the program sets the 256-colour mode. The question's
# text is gone and the picture is mostly dark: a night sky with snow in it.
xdotool key --window "$window" n
xdotool key --window "$window" n
wait_for 50 graphics_shown || fail "the question did not give way to the dark graphics screen after the answers"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended after the answers"
xdotool getwindowname "$window" >/dev/null 2>&1 || fail "the window closed after the answers"

# A key ends the frame loop; the closing picture (black without a data file)
# stays until the next key, which brings the credits in text mode; Escape
# there ends the program, whose last screen stays, under DOS's prompt, until
# the next key.
xdotool key --window "$window" space
sleep 0.3
kill -0 "$app_pid" 2>/dev/null || fail "the program ended on the closing picture"
xdotool key --window "$window" x
wait_for 50 credits_shown || fail "the credits are not on screen after the closing picture"
end_on_escape "no sound"

# Without the data file the program ends with its message on the 256-colour
# screen; the window keeps it until a key, stderr says where the file was
# looked for, and the exit status is 1. A copy of the program in a folder of
# its own finds no data file beside it.
mkdir -p "$work/nodata"
cp "$kypsnow" "$work/nodata/kypsnow"
(cd "$work" && exec "$work/nodata/kypsnow") >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
window=$(timeout 10 xdotool search --sync --name '^kypsnow$' | head -1)
[[ -n $window ]] || fail "no window appeared without the data file"
wait_for 50 question_shown || fail "the first question is not on screen without the data file"
xdotool key --window "$window" n
xdotool key --window "$window" n
file_error_shown() {
  screenshot file-error || return 1
  above "$(grey_share "$work/file-error.png" 50%x10%+0+0)" 0.02
}
wait_for 50 file_error_shown || fail "the file error is not on screen"
sleep 0.5
kill -0 "$app_pid" 2>/dev/null || fail "the window vanished with the file error"
file_error_shown || fail "the file error did not stay on screen"
grep -q "kypsnow.dat not found in $work" "$work/app.err" || fail "stderr does not say where: $(cat "$work/app.err")"
xdotool key --window "$window" x 2>/dev/null
wait_for 50 eval '! kill -0 "$app_pid" 2>/dev/null' || fail "the program did not end on a key after the file error"
wait "$app_pid"
status=$?
app_pid=
[[ $status -eq 1 ]] || fail "the file error ended the program with $status"

# Starts the program with the environment in the arguments and waits for
# its window and first question; arguments from the first that begins with
# -- are the program's.
start_program() {
  local environment=() arguments=()
  while [[ $# -gt 0 && $1 != --* ]]; do environment+=("$1") && shift; done
  arguments=("$@")
  env "${environment[@]}" "$kypsnow" "${arguments[@]}" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  window=$(timeout 10 xdotool search --sync --name '^kypsnow$' | head -1)
  [[ -n $window ]] || fail "no window appeared with $*"
  wait_for 50 question_shown || fail "the first question is not on screen with $*"
}
# Escape on the credits ends the program with 0.
end_at_credits() {
  wait_for 50 credits_shown || fail "the credits are not on screen ($1)"
  end_on_escape "$1"
}

# A key log that cannot be written at the end (a full disk: /dev/full) is a
# failed run: exit 1, the reason on stderr, and the log kept elsewhere.
mkdir -p "$work/refuge"
start_program TMPDIR="$work/refuge" SDL_AUDIODRIVER=dummy --save-keys /dev/full
xdotool key --window "$window" n
xdotool key --window "$window" n
wait_for 50 graphics_shown || fail "no graphics screen with --save-keys /dev/full"
xdotool key --window "$window" space
sleep 0.3
xdotool key --window "$window" x
wait_for 50 credits_shown || fail "the credits are not on screen with --save-keys /dev/full"
xdotool key --window "$window" Escape
wait_for 50 reply_shown || fail "the reply to Escape is not on screen with --save-keys /dev/full"
xdotool key --window "$window" x 2>/dev/null
wait_for 50 eval '! kill -0 "$app_pid" 2>/dev/null' || fail "--save-keys /dev/full: the program did not end"
wait "$app_pid"
status=$?
app_pid=
[[ $status -eq 1 ]] || fail "--save-keys /dev/full ended with $status, not 1: $(cat "$work/app.err")"
grep -q 'No space left on device' "$work/app.err" || fail "--save-keys /dev/full said: $(cat "$work/app.err")"
refuge=$(ls "$work"/refuge/kypsnow-keys-*.keys 2>/dev/null | head -1)
[[ -n $refuge ]] && grep -q "kept in $refuge" "$work/app.err" || fail "the key log was not kept: $(cat "$work/app.err")"
grep -q '^n$\|n' "$refuge" || fail "the kept key log holds no keys"
[[ -z $(find "$work/refuge" -name '.*' -not -name .) ]] || fail "--save-keys /dev/full left hidden files"

# Sound on SDL's dummy audio device, which counts as an output: the music
# starts (no failure message, the graphics screen comes), and stops at the
# closing picture. Keys come at odd moments, exact screenshots are taken
# along the way, and --save-keys logs the keys: kypsnow-record replays the
# log to the same pictures at the screenshots' retraces, byte for byte, and
# to the same exit code.
mkdir "$work/replay-shots"
start_program SDL_AUDIODRIVER=dummy XDG_PICTURES_DIR="$work/replay-shots" --save-keys "$work/window.keys"
shot_count=0
# Ctrl+F5, and a wait until both of its pictures are whole.
exact_screenshot() {
  xdotool key --window "$window" ctrl+F5
  shot_count=$((shot_count + 1))
  shots_whole() {
    [[ $(find "$work/replay-shots" -name 'kypsnow-*.png' | wc -l) -eq $((2 * shot_count)) ]] &&
      identify "$work/replay-shots"/kypsnow-*.png >/dev/null 2>&1
  }
  wait_for 50 shots_whole || fail "screenshot $shot_count was not saved: $(cat "$work/app.err")"
}
exact_screenshot
for key_and_pause in y:0.31 7:0.17 2:0.43 y:0.05; do
  xdotool key --window "$window" "${key_and_pause%:*}"
  sleep "${key_and_pause#*:}"
done
wait_for 50 graphics_shown || fail "with sound on the dummy device the graphics screen did not come"
sleep 0.7
exact_screenshot
# Ctrl+F6 twice: the range between goes to a video in the background, with
# the title marked while the range lasts.
xdotool key --window "$window" ctrl+F6
sleep 0.2
[[ $(xdotool getwindowname "$window") == *REC* ]] || fail "the title bears no mark while a range is recorded"
sleep 0.93
exact_screenshot
xdotool key --window "$window" ctrl+F6
sleep 0.2
[[ $(xdotool getwindowname "$window") == kypsnow ]] || fail "the title kept its mark after the range"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended while the music played"
xdotool key --window "$window" space
sleep 0.29
exact_screenshot
xdotool key --window "$window" x
wait_for 50 credits_shown || fail "the credits are not on screen (music on the dummy device)"
for key_and_pause in a:0.11 F3:0.37 Down:0.05; do
  xdotool key --window "$window" "${key_and_pause%:*}"
  sleep "${key_and_pause#*:}"
done
exact_screenshot
# The video is made meanwhile; the program would wait for it at its end.
wait_for 600 grep -q '^kypsnow: video saved as ' "$work/app.err" || fail "the hotkey's video was not made: $(cat "$work/app.err")"
end_at_credits "music on the dummy device"
[[ $(grep -Evc '^kypsnow: (screenshot saved as|recording from|making|video saved as) ' "$work/app.err") -eq 0 ]] ||
  fail "with the dummy device stderr was: $(cat "$work/app.err")"
[[ -s $work/window.keys ]] || fail "--save-keys wrote no key log"
retraces=$(for png in "$work/replay-shots"/*-[0-9]*x[0-9]*.png; do identify -format '%[Retrace]\n' "$png"; done | sort -n)
[[ $(wc -w <<<"$retraces") -eq $shot_count ]] || fail "not every exact screenshot names its retrace: $retraces"
mkdir "$work/replay"
readonly record=${KYPSNOW_RECORD:?the path of kypsnow-record}
"$record" --keys-file "$work/window.keys" --png-at "$(tr '\n' , <<<"$retraces" | sed 's/,$//')" --out "$work/replay" \
  >/dev/null 2>"$work/replay.err"
replay_status=$?
[[ $replay_status -eq $status ]] || fail "the replay ended with $replay_status, the window run with $status: $(cat "$work/replay.err")"
for png in "$work/replay-shots"/*-[0-9]*x[0-9]*.png; do
  frame=$(printf '%s/replay/frame-%06d.png' "$work" "$(identify -format '%[Retrace]' "$png")")
  cmp -s "$png" "$frame" || fail "the replay's $frame differs from the screenshot $png (keys: $(cat "$work/window.keys"))"
done
echo "replay: the $shot_count exact screenshots at retraces $(tr '\n' ' ' <<<"$retraces")equal the replay's pictures"

# The hotkey's video: one frame a retrace of its range, with the card's
# sound, and frame for frame the replay's video of that range.
saved=$(sed -n 's/^kypsnow: video saved as \(.*\) (retraces \([0-9]*\) to \([0-9]*\)).*/\1 \2 \3/p' "$work/app.err")
read -r video from to <<<"$saved"
[[ -s $video ]] || fail "no video from the hotkey: $(cat "$work/app.err")"
[[ -s ${video%.mp4}.keys ]] || fail "no key script beside the video $video"
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$video")
[[ $frames -eq $((to - from + 1)) ]] || fail "the video of retraces $from to $to has $frames frames"
loudness=$(ffmpeg -nostdin -v info -i "$video" -map 0:a -af volumedetect -f null - 2>&1 |
  sed -n 's/.*mean_volume: \(-*[0-9.]*\) dB/\1/p')
above "$loudness" -50 || fail "the video's sound is silent or missing (mean volume ${loudness:-none} dB)"
"$record" --keys-file "$work/window.keys" --video "$work/replay.mp4" --from "$from" --to "$to" >/dev/null 2>&1 ||
  fail "the replay made no video"
frame_digests() { ffmpeg -nostdin -v error -i "$1" -map 0:v -f framemd5 - | grep -v '^#'; }
[[ $(frame_digests "$video") == "$(frame_digests "$work/replay.mp4")" ]] ||
  fail "the hotkey's video differs from the replay's frames"
echo "hotkey: retraces $from to $to, $frames frames, mean volume $loudness dB, the replay's frames"

# No audio output at all: one line on stderr says why; the card is absent,
# so the answer yes brings the music's failure message in text mode, and a
# key the credits.
# A video asked for into a folder that takes no files: one line says so, and
# the program goes on.
start_program SDL_AUDIODRIVER=no-such-driver XDG_PICTURES_DIR=/proc
xdotool key --window "$window" ctrl+F6
for key in y 5 4 n; do xdotool key --window "$window" $key; done
# The message's first line is longer than any question: text reaches into
# the right half of the top rows.
failure_shown() {
  screenshot failure || return 1
  convert "$work/failure.png" -gravity northeast -crop 45%x10%+0+0 +repage "$work/failure-right.png"
  above "$(grey_share "$work/failure-right.png" 100%x100%+0+0)" 0.01
}
wait_for 50 failure_shown || fail "no failure message without an audio output"
xdotool key --window "$window" x
end_at_credits "no audio output"
[[ $(wc -l <"$work/app.err") -eq 2 ]] && grep -q 'no audio output' "$work/app.err" &&
  grep -q '^kypsnow: cannot record a video: cannot write /proc/' "$work/app.err" ||
  fail "without an audio output, and a video asked for into /proc, stderr was: $(cat "$work/app.err")"

fi

if [[ $part != scenes ]]; then
# Closing the window, SIGINT and SIGTERM at each stage, with sound on a
# sound server's device: the program ends within KYPSNOW_END_WITHIN_MS (100
# ms, more under the sanitizers), with 0, 130 and 143, nothing on stderr, its
# terminal (a pty of its own) set as it was before, and the device as it was:
# no stream of the program's left on it, its volume and mute unchanged.

# A PulseAudio server of the test's own with one sink that plays into
# nothing, clocked like a sound card.
start_sound_server() {
  mkdir "$work/pulse"
  HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --disable-shm=yes -L "module-null-sink sink_name=kypsnow_test" \
    -L "module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" >"$work/pulse.log" 2>&1 &
  server_pids+=($!)
  export PULSE_SERVER="unix:$work/pulse/native"
  wait_for 100 pactl info >/dev/null 2>&1 || fail "the sound server did not start: $(cat "$work/pulse.log")"
}
sink_state() {
  pactl get-sink-volume kypsnow_test && pactl get-sink-mute kypsnow_test
}
streams() { pactl list short sink-inputs | wc -l; }
start_sound_server
sink_state >"$work/sink.before" || fail "the sound server has no sink"
readonly send_close=${KYPSNOW_SEND_CLOSE:?the path of send_close}
readonly end_within_ms=${KYPSNOW_END_WITHIN_MS:-100}
# The clock and the waits between looks are bash's own, so that no process
# started for them adds to what is measured.
now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }
exec {nap}<> <(:)
# Waits, looking every millisecond, up to 5 s for the program to be gone.
wait_gone() {
  for ((i = 0; i < 5000; i++)); do
    kill -0 "$app_pid" 2>/dev/null || return 0
    read -r -t 0.001 -u "$nap" || true
  done
  return 1
}

# start_on_terminal: the program on a terminal of its own, whose settings
# before and after the run, and the program's exit status, land in files.
start_on_terminal() {
  rm -f "$work"/tty.*
  # A background job starts with SIGINT ignored, an ignore the program keeps
  # (as nohup needs): env gives it back its default, as a terminal's has.
  script -qec "stty -g >'$work/tty.before'; SDL_AUDIODRIVER=pulseaudio env --default-signal=INT '$kypsnow' >'$work/app.out' 2>'$work/app.err' &
    echo \$! >'$work/tty.pid'; wait \$!; echo \$? >'$work/tty.status.new'; stty -g >'$work/tty.after';
    mv '$work/tty.status.new' '$work/tty.status'" /dev/null </dev/null >/dev/null 2>&1 &
  wait_for 50 test -s "$work/tty.pid" || fail "the program did not start on its terminal"
  app_pid=$(cat "$work/tty.pid")
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^kypsnow$' | head -1)
  [[ -n $window ]] || fail "no window appeared on its terminal"
  wait_for 50 question_shown || fail "the first question is not on screen on its terminal"
}

# What the sink plays for a second, as 8-bit samples, is the music: most of
# them are not silence (128). Once a run of the test.
music_heard=0
music_is_heard() {
  timeout 5 parec --device=kypsnow_test.monitor --format=u8 --channels=1 --rate=10000 --raw 2>/dev/null |
    head -c 10000 >"$work/sink.u8"
  local all sounding
  all=$(wc -c <"$work/sink.u8")
  sounding=$(LC_ALL=C tr -d '\200' <"$work/sink.u8" | wc -c)
  ((all == 10000 && sounding * 2 >= all)) ||
    fail "the sink played $sounding sounding samples in $all, not the music"
  music_heard=1
}

# reach STAGE: question, frame_loop (sound and shading on), closing, credits.
reach() {
  [[ $1 == question ]] && return
  for key in y 7 2 y; do xdotool key --window "$window" $key; done
  wait_for 50 graphics_shown || fail "the graphics screen did not come with sound on"
  sleep 0.5
  [[ $(streams) -eq 1 ]] || fail "the music plays no stream on the sound server"
  ((music_heard)) || music_is_heard
  [[ $1 == frame_loop ]] && return
  xdotool key --window "$window" space
  sleep 0.3
  [[ $1 == closing ]] && return
  xdotool key --window "$window" x
  wait_for 50 credits_shown || fail "the credits are not on screen"
}

# end_at STAGE ENDING: one run, to STAGE and ended by ENDING; sets took.
end_at() {
  local stage=$1 ending=$2 started status want
  start_on_terminal
  reach "$stage"
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended before the $ending at $stage"
  started=$(now_ms)
  case $ending in
    close) "$send_close" "$window" || fail "cannot close the window" ;;
    *) kill -"$ending" "$app_pid" ;;
  esac
  wait_gone || fail "the program did not end on $ending at $stage"
  took=$(($(now_ms) - started))
  app_pid=
  wait_for 50 test -s "$work/tty.status" || fail "no exit status after $ending at $stage"
  status=$(cat "$work/tty.status")
  case $ending in close) want=0 ;; INT) want=130 ;; TERM) want=143 ;; esac
  [[ $status -eq $want ]] || fail "$ending at $stage ended the program with $status, not $want: $(cat "$work/app.err")"
  [[ ! -s $work/app.err ]] || fail "$ending at $stage: stderr was: $(cat "$work/app.err")"
  cmp -s "$work/tty.before" "$work/tty.after" || fail "$ending at $stage left the terminal changed"
  wait_for 20 eval '[[ $(streams) -eq 0 ]]' || fail "$ending at $stage left a stream on the sound device"
  sink_state >"$work/sink.after" && cmp -s "$work/sink.before" "$work/sink.after" ||
    fail "$ending at $stage left the sound device changed: $(cat "$work/sink.after")"
}

# A run that took too long is run once more, so that one moment of a busy
# machine does not fail the test; a slow ending is slow twice.
for stage in ${KYPSNOW_STAGES:-question frame_loop closing credits}; do
  for ending in close INT TERM; do
    end_at "$stage" "$ending"
    ((took <= end_within_ms)) || end_at "$stage" "$ending"
    ((took <= end_within_ms)) || fail "$ending at $stage took $took ms to end the program (at most $end_within_ms)"
    echo "$ending at $stage: ended in $took ms"
  done
done
fi
echo "PASS"
