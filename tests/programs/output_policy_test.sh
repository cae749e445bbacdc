#!/usr/bin/env bash
# What every program does with its outputs, its inputs and signals, tried as a
# careless or hostile user would: special files and symlinks as outputs, two
# outputs naming one file, an output naming the data file, a full disk and a
# read-only folder, bad numbers and empty names, folders, devices and FIFOs
# as inputs, and signals at several moments of a run.
#
#   output_policy_test.sh RECORD DATAFILE SOAK TUNE_WAV LOGO ICONS DATA_FILE [no-video]
#
# Each case runs in a folder of its own and checks the exit code, the message,
# that nothing hidden is left in the folder and, where there is one, that the
# old file is intact. Prints one line a case; exits 1 if any case failed.
# Cases that need root (device nodes, mounts) fall back or are skipped.
set -uo pipefail

record=$1 datafile=$2 soak=$3 tune_wav=$4 logo=$5 icons=$6 data=$7 video=${8:-video}
# Absolute, as every case runs in a folder of its own; a missing one ends the
# script here rather than failing every case slowly.
for name in record datafile soak tune_wav logo icons data; do
  resolved=$(realpath -es -- "${!name}") || exit 1
  printf -v "$name" %s "$resolved"
done
# A build without FFmpeg's libraries makes no videos: its runs make a GIF.
if [ "$video" = video ]; then film=(--video v.mp4); else film=(--gif v.gif); fi
work=$(mktemp -d)
mounts=()
cleanup() {
  local m
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
  jobs -p | xargs -r kill 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
failures=0
cases=0

is_root() { [ "$(id -u)" = 0 ]; }

# A folder of its own for the next case; its old file, when given, holds "OLD".
fresh() {
  dir=$work/case-$((cases + 1))
  case_start=$(date +%s%N)
  mkdir -p "$dir"
  cd "$dir" || exit 1
}

# The case's verdict: NAME WANT_RC MESSAGE_PATTERN, then extra checks as the
# words of a failure reason (empty when they passed).
verdict() {
  local name=$1 want=$2 pattern=$3 extra=$4 why=""
  cases=$((cases + 1))
  [ "$rc" = "$want" ] || why="exit $rc, not $want; "
  if [ -n "$pattern" ] && ! grep -Eqs -- "$pattern" err.txt out.txt; then
    why+="no message /$pattern/ ($(head -c 160 err.txt | tr '\n' ' ')); "
  fi
  local hidden
  hidden=$(find "$dir" -name '.*' -not -name . | head -3)
  [ -z "$hidden" ] || why+="hidden files left: $hidden; "
  why+=$extra
  local spent=$((($(date +%s%N) - case_start) / 1000000))
  if [ -z "$why" ]; then
    printf 'ok    %-52s exit %-3s %6s ms\n' "$name" "$rc" "$spent"
  else
    printf 'FAIL  %-52s %6s ms  %s\n' "$name" "$spent" "$why"
    failures=$((failures + 1))
  fi
  cd "$work" || exit 1
}

# A reader that never stops (/dev/zero) must not take the machine's memory;
# the sanitizers' shadow memory needs more address space than any limit.
memory_limit=4000000
# ldd's list is read whole: under pipefail a grep -q that stopped at the first
# match could end ldd by SIGPIPE, and the sanitized build then get the limit.
libraries=$(ldd "$record" 2>/dev/null || true)
if [[ $libraries =~ lib(a|t)san ]]; then memory_limit=unlimited; fi

# run CMD...: runs in the case's folder with a time limit and a memory limit,
# output in out.txt and err.txt, exit code in rc.
run() {
  (ulimit -v "$memory_limit"; timeout -k 2 20 "$@") >out.txt 2>err.txt </dev/null
  rc=$?
}

# The same, with standard output kept in the named file.
run_to() {
  local file=$1
  shift
  (ulimit -v "$memory_limit"; timeout -k 2 20 "$@") >"$file" 2>err.txt </dev/null
  rc=$?
}

old_file() {
  printf OLD >"$1"
}
intact() { [ "$(cat "$1" 2>/dev/null)" = OLD ] || echo "old $1 changed; "; }
still_fifo() { [ -p "$1" ] || echo "$1 is no longer a FIFO; "; }
still_char() { [ -c "$1" ] || echo "$1 is no longer a device; "; }
still_block() { [ -b "$1" ] || echo "$1 is no longer a device; "; }
absent() { [ ! -e "$1" ] || echo "$1 was made; "; }
starts_with() {
  [ "$(head -c ${#2} "$1" 2>/dev/null)" = "$2" ] || echo "$1 does not start with $2; "
}

# reader FIFO FILE: copies what the FIFO gets into FILE in the background.
reader() {
  cat "$1" >"$2" &
  reader_pid=$!
}
# Ends the reader; a writer that never came leaves it waiting.
end_reader() {
  local i
  for i in 1 2 3 4 5 6 7 8 9 10; do
    kill -0 "$reader_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$reader_pid" 2>/dev/null
  wait "$reader_pid" 2>/dev/null
}

short=(--keys "n n" --frames 5)

echo "== outputs that exist and are not regular files"
fresh
mkfifo out.wav
reader out.wav got.wav
run "$record" "${short[@]}" --wav out.wav
end_reader
verdict "record --wav FIFO: written through" 0 "" "$(still_fifo out.wav)$(starts_with got.wav RIFF)"

fresh
mkfifo run.gif
reader run.gif got.gif
run "$record" "${short[@]}" --gif run.gif
end_reader
verdict "record --gif FIFO: written through" 0 "" "$(still_fifo run.gif)$(starts_with got.gif GIF89a)"

if [ "$video" = video ]; then
  fresh
  mkfifo run.mp4
  reader run.mp4 got.mp4
  run "$record" "${short[@]}" --video run.mp4
  end_reader
  verdict "record --video FIFO: written through" 0 "" \
    "$(still_fifo run.mp4)$([ "$(head -c 8 got.mp4 | tail -c 4)" = ftyp ] || echo 'no MP4 read; ')"
fi

fresh
run_to got.wav "$record" "${short[@]}" --wav /dev/stdout
verdict "record --wav /dev/stdout: only the WAV there" 0 "" \
  "$(starts_with got.wav RIFF)$(! grep -aq 'Do you' got.wav || echo 'console text in the WAV; ')"

fresh
mkdir folder.wav
run "$record" "${short[@]}" --wav folder.wav
verdict "record --wav FOLDER: refused" 1 "folder" "$([ -d folder.wav ] || echo 'folder gone; ')"

fresh
mkfifo dump.bin
run "$record" "${short[@]}" --dump dump.bin --wav dump.bin
verdict "record --dump FIFO --wav FIFO: one file twice" 2 "same file" "$(still_fifo dump.bin)"

if is_root; then
  fresh
  mknod null-node c 1 3
  run "$datafile" --inspect "$data" --picture-png null-node
  verdict "datafile --picture-png NULL DEVICE: through" 0 "" "$(still_char null-node)"

  fresh
  mknod odd-node c 240 0
  run "$datafile" --inspect "$data" --picture-png odd-node
  verdict "datafile --picture-png OTHER DEVICE: refused" 1 "device" "$(still_char odd-node)"

  fresh
  mknod disk-node b 7 250
  run "$record" "${short[@]}" --dump disk-node
  verdict "record --dump BLOCK DEVICE: refused" 1 "device" "$(still_block disk-node)"

  fresh
  mknod odd-node c 240 0
  run "$tune_wav" --out odd-node --seconds 1
  verdict "tune-wav --out OTHER DEVICE: refused" 1 "device" "$(still_char odd-node)"
else
  echo "skip  device nodes (not root)"
fi

echo "== symlinks"
fresh
mkdir real
old_file real/old.wav
ln -s real/old.wav link.wav
run "$record" "${short[@]}" --wav link.wav
verdict "record --wav SYMLINK: target replaced" 0 "" \
  "$([ -L link.wav ] || echo 'symlink replaced; ')$(starts_with real/old.wav RIFF)"

fresh
ln -s loop-b loop-a
ln -s loop-a loop-b
run "$record" "${short[@]}" --wav loop-a
verdict "record --wav SYMLINK LOOP: refused" 1 "symbolic links" ""

fresh
old_file x.wav
ln -s x.wav y.bin
run "$record" "${short[@]}" --wav x.wav --dump y.bin
verdict "record --wav X --dump LINK-TO-X: refused" 2 "same file" "$(intact x.wav)"

echo "== two outputs or an output and an input naming one file"
fresh
old_file same.wav
run "$record" "${short[@]}" --dump same.wav --wav same.wav
verdict "record --dump F --wav F" 2 "same file" "$(intact same.wav)"

fresh
run "$record" "${short[@]}" --gif a.gif --wav a.gif
verdict "record --gif F --wav F" 2 "same file" "$(absent a.gif)"

fresh
cp "$data" my.dat
run "$record" "${short[@]}" --data my.dat --dump my.dat
verdict "record --data F --dump F" 2 "data file" "$(cmp -s my.dat "$data" || echo 'data file changed; ')"

fresh
cp "$data" kypsnow.dat
run "$record" "${short[@]}" --wav kypsnow.dat
verdict "record --wav DATA FILE FOUND HERE" 2 "data file" \
  "$(cmp -s kypsnow.dat "$data" || echo 'data file changed; ')"

fresh
cp "$data" k.dat
run "$datafile" --inspect k.dat --picture-png k.dat
verdict "datafile --inspect F --picture-png F" 2 "same file" \
  "$(cmp -s k.dat "$data" || echo 'inspected file changed; ')"

# Every input of a run, by any of its names, against every kind of output:
# NAME|PROGRAM-AND-OPTIONS (in a folder with kypsnow.dat, src/ holding the
# sources and run.keys a key script)|THE INPUT THAT MUST STAY.
inputs_cases=(
  "record --keys-file K --wav K|$record --keys-file run.keys --frames 5 --wav run.keys|run.keys"
  "record --keys-file K --dump LINK-TO-K|$record --keys-file run.keys --frames 5 --dump keys.link|run.keys"
  "record --wav KYPSNOW.DAT (the lookup's upper case)|$record --keys-file run.keys --frames 5 --wav KYPSNOW.DAT|kypsnow.dat"
  "record --dump ./kypsnow.dat (the data file in use)|$record --keys-file run.keys --frames 5 --dump ./kypsnow.dat|kypsnow.dat"
  "datafile --data D --out D/tune.txt|$datafile --data src --out src/tune.txt|src/tune.txt"
  "datafile --data D --out LINK-TO-D/tune.txt|$datafile --data src --out src.link/tune.txt|src/tune.txt"
  "tune-wav --data D --out D/tune.txt|$tune_wav --data src --out src/tune.txt --seconds 1|src/tune.txt"
)
sources=$(dirname "$(dirname "$(realpath "$0")")")/../data
for entry in "${inputs_cases[@]}"; do
  IFS='|' read -r name command kept <<<"$entry"
  fresh
  cp "$data" kypsnow.dat
  mkdir src && cp "$sources"/tune.txt src/
  ln -s src src.link
  printf 'n n\n' >run.keys
  ln -s run.keys keys.link
  cp "$kept" kept.copy
  read -ra words <<<"$command"
  run "${words[@]}"
  verdict "$name" 2 "names " "$(cmp -s "$kept" kept.copy || echo "$kept changed; ")$(absent KYPSNOW.DAT)"
done
fresh
run "$record" "${short[@]}" --wav kypsnow.dat
verdict "record --wav kypsnow.dat where the lookup looks first" 2 "data file is looked for" "$(absent kypsnow.dat)"

echo "== a failed run changes nothing"
fresh
old_file w.wav
old_file d.dump
head -c 1000 "$data" >short.dat
run "$record" --data short.dat --keys "n n" --frames 100 --wav w.wav --dump d.dump
verdict "record with a SHORT DATA FILE: old files kept" 1 "broken" "$(intact w.wav)$(intact d.dump)"
fresh
old_file w.wav
old_file d.dump
run "$record" --keys "n" --from 200 "${film[@]}" --gif g.gif --wav w.wav --dump d.dump
verdict "record --from never reached: old files kept" 1 "before --from" \
  "$(intact w.wav)$(intact d.dump)$(absent g.gif)$(absent "${film[1]}")"
fresh
old_file w.wav
mkdir shots
run "$record" --keys "n n space x esc" --png-at 2,30 --out shots --wav w.wav
verdict "record --png-at partly reached: no picture, old file kept" 1 "before --png-at" \
  "$(intact w.wav)$(absent shots/frame-000002.png)"

echo "== temporaries, names, modes and TMPDIR"
fresh
dead=999999
while kill -0 "$dead" 2>/dev/null; do dead=$((dead - 1)); done
printf PARTIAL >".w.wav.kypsnow-$dead.AbCdEf"
printf LIVE >".w.wav.kypsnow-$$.LiVeOn"
run "$record" "${short[@]}" --wav w.wav
live=$([ -e ".w.wav.kypsnow-$$.LiVeOn" ] || echo "a live process's temporary removed; ")
rm -f ".w.wav.kypsnow-$$.LiVeOn"
verdict "record: a dead run's temporary removed, a live one's kept" 0 "" "$live$(starts_with w.wav RIFF)"
fresh
long=$(printf 'n%.0s' $(seq 251)).wav
run "$record" "${short[@]}" --wav "$long"
verdict "record --wav NAME OF 255 BYTES" 0 "" "$(starts_with "$long" RIFF)"
fresh
old_file w.wav
chmod 600 w.wav
run "$record" "${short[@]}" --wav w.wav
verdict "record --wav over a 0600 FILE: still 0600" 0 "" \
  "$([ "$(stat -c %a w.wav)" = 600 ] || echo "mode $(stat -c %a w.wav); ")$(starts_with w.wav RIFF)"
fresh
TMPDIR=$dir/missing run "$record" "${short[@]}" --dump /dev/null
verdict "record --dump /dev/null, TMPDIR missing: nothing staged" 0 "" "$(absent missing)"
fresh
TMPDIR=$dir/missing run_to got.wav "$record" "${short[@]}" --wav /dev/stdout
verdict "record --wav /dev/stdout, TMPDIR missing: refused" 1 "TMPDIR" "$([ ! -s got.wav ] || echo 'bytes written; ')"

echo "== full disk, read-only and missing folders"
full=""
if is_root && mkdir -p "$work/full" && mount -t tmpfs -o size=16k tmpfs "$work/full" 2>/dev/null; then
  full=$work/full
  mounts+=("$full")
fi
if [ -n "$full" ]; then
  for kind in dump wav gif; do
    fresh
    rm -rf "${full:?}"/* "$full"/.[!.]* 2>/dev/null
    old_file "$full/old.$kind"
    run "$record" --keys "y 7 2 n" --frames 700 "--$kind" "$full/old.$kind"
    dir=$full verdict "record --$kind on a FULL DISK" 1 "No space left" "$(intact "$full/old.$kind")"
  done
  fresh
  rm -rf "${full:?}"/* 2>/dev/null
  old_file "$full/k.dat"
  run "$datafile" --out "$full/k.dat"
  dir=$full verdict "datafile --out on a FULL DISK" 1 "No space left" "$(intact "$full/k.dat")"
  fresh
  rm -rf "${full:?}"/* 2>/dev/null
  old_file "$full/t.wav"
  run "$tune_wav" --out "$full/t.wav" --seconds 5
  dir=$full verdict "tune-wav --out on a FULL DISK" 1 "No space left" "$(intact "$full/t.wav")"
else
  echo "skip  full tmpfs (cannot mount): /dev/full only"
fi
for tool in record datafile tune_wav; do
  fresh
  case $tool in
    record) run "$record" "${short[@]}" --wav /dev/full ;;
    datafile) run "$datafile" --out /dev/full ;;
    tune_wav) run "$tune_wav" --out /dev/full --seconds 1 ;;
  esac
  verdict "$tool to /dev/full" 1 "No space left" ""
done

readonly_dir=""
if is_root && mkdir -p "$work/ro" && mount -t tmpfs -o ro,size=64k tmpfs "$work/ro" 2>/dev/null; then
  readonly_dir=$work/ro
  mounts+=("$readonly_dir")
elif ! is_root; then
  mkdir -p "$work/ro" && chmod 555 "$work/ro" && readonly_dir=$work/ro
fi
if [ -n "$readonly_dir" ]; then
  fresh
  run "$record" "${short[@]}" --png-at 2 --out "$readonly_dir"
  verdict "record --out READ-ONLY: refused before the run" 1 "$readonly_dir" \
    "$([ ! -s out.txt ] || echo 'the run went ahead; ')"
  fresh
  run "$record" "${short[@]}" --wav "$readonly_dir/x.wav"
  verdict "record --wav in READ-ONLY folder" 1 "$readonly_dir" "$([ ! -s out.txt ] || echo 'the run went ahead; ')"
  fresh
  run "$datafile" --out "$readonly_dir/k.dat"
  verdict "datafile --out in READ-ONLY folder" 1 "Read-only|Permission" ""
  fresh
  run "$tune_wav" --out "$readonly_dir/t.wav" --seconds 1
  verdict "tune-wav --out in READ-ONLY folder" 1 "Read-only|Permission" ""
  fresh
  run "$logo" --obj "$readonly_dir/logo.obj"
  verdict "logo --obj in READ-ONLY folder" 1 "Read-only|Permission" ""
fi

fresh
run "$record" "${short[@]}" --png-at 2 --out new/shots
verdict "record --out NEW FOLDER: made" 0 "" "$([ -s new/shots/frame-000002.png ] || echo 'no picture; ')"

fresh
old_file plain
run "$record" "${short[@]}" --png-at 2 --out plain
verdict "record --out FILE: refused before the run" 1 "folder" "$(intact plain)$([ ! -s out.txt ] || echo 'the run went ahead; ')"

fresh
run "$record" "${short[@]}" --wav missing/x.wav
verdict "record --wav in a MISSING folder" 1 "missing" "$([ ! -s out.txt ] || echo 'the run went ahead; ')"

fresh
old_file old.obj
run "$logo" --obj old.obj
verdict "logo --obj OLD FILE: replaced whole" 0 "" "$(starts_with old.obj '# kypsnow logo')"

echo "== numbers and names"
for value in abc 99999999999999999999 -1 0 1.5 " 5"; do
  fresh
  run "$soak" --passes "$value"
  verdict "soak --passes '$value'" 2 "passes" ""
done
for value in abc -5 1e12 nan inf 0; do
  fresh
  run "$tune_wav" --out t.wav --seconds "$value"
  verdict "tune-wav --seconds '$value'" 2 "seconds" "$(absent t.wav)"
done
for value in -1 18446744073709551616 1e3 0x10 ""; do
  fresh
  run "$record" --frames "$value"
  verdict "record --frames '$value'" 2 "frames" ""
done
for value in abc -1 10000 99999999999999999999 ""; do
  fresh
  run "$datafile" --inspect "$data" --picture-step "$value"
  verdict "datafile --picture-step '$value'" 2 "picture-step" ""
done
for option in --wav --dump --data --out --gif --video; do
  [ "$option" = --video ] && [ "$video" != video ] && continue
  fresh
  run "$record" "${short[@]}" "$option" ""
  verdict "record $option ''" 2 "$option" ""
done
for option in --out --inspect --picture-png --data; do
  fresh
  if [ "$option" = --picture-png ]; then
    run "$datafile" --inspect "$data" --picture-png ""
  else
    run "$datafile" "$option" ""
  fi
  verdict "datafile $option ''" 2 "$option" ""
done
fresh
run "$tune_wav" --out ""
verdict "tune-wav --out ''" 2 "out" ""

fresh
run "$record" --keys "n n space x esc" --png-at 30,40,50
verdict "record --png-at never reached: one line" 1 "3 .*50" \
  "$([ "$(grep -c . err.txt)" = 1 ] || echo "$(grep -c . err.txt) lines; ")"
fresh
run "$record" --keys "n n space x esc" --png-at "$(seq -s, 100 20100)"
verdict "record --png-at 20001 never reached" 1 "20,?001 .*20,?100" \
  "$([ "$(grep -c . err.txt)" = 1 ] || echo "$(grep -c . err.txt) lines; ")"

echo "== inputs"
fresh
mkdir folder.dat
run "$datafile" --inspect folder.dat
verdict "datafile --inspect FOLDER" 1 "not a regular file" ""
fresh
run "$datafile" --inspect /dev/zero
verdict "datafile --inspect /dev/zero" 1 "not a regular file" ""
fresh
mkfifo pipe.dat
run "$datafile" --inspect pipe.dat
verdict "datafile --inspect FIFO: not opened" 1 "not a regular file" "$(still_fifo pipe.dat)"
fresh
truncate -s 2G sparse.dat
start=$(date +%s%N)
run "$datafile" --inspect sparse.dat
took=$((($(date +%s%N) - start) / 1000000))
verdict "datafile --inspect 2 GB SPARSE (${took} ms)" 1 "longer|larger|more" ""
fresh
ln -s loop-b loop-a
ln -s loop-a loop-b
run "$datafile" --inspect loop-a
verdict "datafile --inspect SYMLINK LOOP" 1 "symbolic links" ""
fresh
run "$datafile" --inspect missing.dat
verdict "datafile --inspect MISSING" 1 "No such file" ""
fresh
mkdir folder.dat
run "$record" "${short[@]}" --data folder.dat
verdict "record --data FOLDER without kypsnow.dat" 1 "folder.dat/kypsnow.dat: No such file" ""
fresh
mkfifo pipe.dat
run "$record" "${short[@]}" --data pipe.dat
verdict "record --data FIFO: not opened" 1 "not a regular file" "$(still_fifo pipe.dat)"

fresh
mkdir tmp
printf VICTIM >victim
# Names a fixed or guessable temporary could have had.
for name in kypsnow-tune-wav.mod kypsnow-tune-0.mod kypsnow-tune-1-0.mod; do ln -s "$dir/victim" "tmp/$name"; done
TMPDIR=$dir/tmp run "$tune_wav" --out t.wav --seconds 1
verdict "tune-wav: its temporary module a name of its own" 0 "" \
  "$([ "$(cat victim)" = VICTIM ] || echo 'a file in TMPDIR was overwritten; ')$([ "$(ls -A tmp | wc -l)" = 3 ] || echo 'a temporary file left; ')$(starts_with t.wav RIFF)"

echo "== signals"
# start_long OUTPUTS...: a run of the demo with sound in the background, pid
# in pid, with a watchdog that kills it after 60 seconds. The watchdog, told
# to stop (SIGTERM, by stop_long or the cleanup), ends its sleep with it:
# a sleep left behind would outlive the script and, holding the script's
# output open, keep ctest waiting for it. It holds none of that output.
start_long() {
  # A background job starts with SIGINT ignored, and the program keeps an
  # ignore it inherits (as nohup needs): so it is given back its default.
  env --default-signal=INT "$record" --keys "y 7 2 n" "$@" >out.txt 2>err.txt </dev/null &
  pid=$!
  (
    sleeper=""
    trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
    sleep 60 &
    sleeper=$!
    wait "$sleeper" && kill -9 "$pid"
  ) >/dev/null 2>&1 </dev/null &
  watchdog=$!
}
# signal_run SIGNAL: sends it to the run $pid and waits for the end; rc, and
# in took the milliseconds from the signal to the end.
signal_run() {
  local sent
  sent=$(date +%s%N)
  kill "-$1" "$pid"
  wait "$pid"
  rc=$?
  took=$((($(date +%s%N) - sent) / 1000000))
}
# The exit code of a program that a stop by SIGNAL ended.
stopped_code() { case $1 in INT) echo 130 ;; TERM) echo 143 ;; HUP) echo 129 ;; esac; }
# stop_long SIGNAL: signal_run, and the run's watchdog ended.
stop_long() {
  signal_run "$1"
  kill "$watchdog" 2>/dev/null
  wait "$watchdog" 2>/dev/null
}
# wait_for_outputs: until the run's hidden WAV file is there. The signal
# handlers are set by then: before, a signal would end the run without its
# message (and a background job's SIGINT would just be ignored). A slow start
# (a sanitizer's build on a busy machine) gets up to 30 seconds.
wait_for_outputs() {
  local _
  for _ in $(seq 3000); do
    [ -n "$(find . -maxdepth 1 -name '.w.wav.*')" ] && return
    sleep 0.01
  done
}
# signal_case NAME SIGNAL DELAY WANT_RC: a long run with every kind of
# output, stopped by SIGNAL DELAY seconds after its outputs opened: nothing
# but whole PNG files.
signal_case() {
  local name=$1 signal=$2 delay=$3 want=$4
  fresh
  mkdir shots
  start_long --frames 20000 --png-at 3 --out shots --wav w.wav --dump d.bin --gif g.gif "${film[@]}"
  wait_for_outputs
  sleep "$delay"
  stop_long "$signal"
  verdict "$name (${took} ms)" "$want" "signal" \
    "$(absent w.wav)$(absent d.bin)$(absent g.gif)$(absent "${film[1]}")"
}
signal_case "SIGINT as the outputs open" INT 0 130
signal_case "SIGTERM in the run" TERM 0.8 143
signal_case "SIGHUP in the run" HUP 0.8 129
signal_case "SIGPIPE in the run" PIPE 0.8 141

# Near the end and during the final encode: whole outputs or none.
fresh
start=$(date +%s%N)
"$record" --keys "y 7 2 n" --frames 700 "${film[@]}" --wav w.wav >/dev/null 2>&1
whole_run=$((($(date +%s%N) - start) / 1000000))
rm -f "${film[1]}" w.wav
cd "$work" || exit 1
for share in 70 85 95; do
  fresh
  start_long --frames 700 "${film[@]}" --wav w.wav
  wait_for_outputs
  sleep "$(awk "BEGIN { print $whole_run * $share / 100000 }")"
  stop_long TERM
  if [ "$rc" = 0 ]; then
    verdict "SIGTERM at $share % of a ${whole_run} ms run: too late (${took} ms)" 0 "" \
      "$(starts_with w.wav RIFF)$([ -s "${film[1]}" ] || echo 'no video; ')"
  else
    verdict "SIGTERM at $share % of a ${whole_run} ms run: nothing (${took} ms)" 143 "signal" \
      "$(absent w.wav)$(absent "${film[1]}")"
  fi
done

# nohup: a SIGHUP the program was started ignoring stays ignored.
fresh
env --ignore-signal=HUP "$record" --keys "n n" --frames 400 --wav w.wav >out.txt 2>err.txt </dev/null &
pid=$!
sleep 0.3
kill -HUP "$pid" 2>/dev/null
wait "$pid"
rc=$?
verdict "record under nohup: SIGHUP ignored, the run whole" 0 "" "$(starts_with w.wav RIFF)"

# Every other program that writes a file stops on each signal, with nothing
# left: the tune's second opinion plays long enough to be stopped.
if "$tune_wav" --help | grep -q openmpt; then
  for signal in INT TERM HUP; do
    fresh
    old_file t.wav
    env --default-signal=INT "$tune_wav" --openmpt --out t.wav --seconds 3600 >out.txt 2>err.txt </dev/null &
    pid=$!
    sleep 0.3
    signal_run "$signal"
    want=$(stopped_code "$signal")
    verdict "tune-wav SIG$signal in the run (${took} ms)" "$want" "signal" "$(intact t.wav)"
  done
fi

echo "== kypsnow-icons"
# Pictures of the logo to cut the icons from, made once.
pictures=$work/pictures
"$record" --data "$data" --keys "n n" --frames 340 --png-at 300,340 --out "$pictures" >/dev/null 2>&1
picture=$pictures/frame-000300.png
# the icon that names a picture it reads, made by SETUP in the case's folder:
# refused before anything is made, the picture as it was.
while IFS='|' read -r name setup; do
  fresh
  cp "$picture" p.png
  eval "$setup"
  run "$icons" --out t --name k --sizes 16,32 p.png "$pictures/frame-000340.png"
  verdict "icons: $name" 2 "picture .* it reads" \
    "$(cmp -s p.png "$picture" || echo 'the picture changed; ')$(absent t/32x32)"
done <<'TABLE'
the icon IS the picture|mkdir -p t/16x16/apps; mv p.png t/16x16/apps/k.png; ln -s t/16x16/apps/k.png p.png
a hard link to the picture|mkdir -p t/16x16/apps; ln p.png t/16x16/apps/k.png
the icon's folder a link to the pictures|mkdir -p t/16x16; ln -s ../.. t/16x16/apps; mv p.png k.png; ln -s k.png p.png
TABLE

fresh
run "$icons" --out t --name k --sizes 16,32,16 "$picture"
verdict "icons --sizes 16,32,16: refused" 2 "16 twice" "$(absent t)"

# A failure at the third size: no icon named, the old one as it was, the
# folders made for the others gone again.
fresh
mkdir -p t/16x16/apps t/48x48
old_file t/16x16/apps/k.png
printf X >t/48x48/apps
run "$icons" --out t --name k --sizes 16,32,48 "$picture"
verdict "icons: the last size cannot be written" 1 "48x48/apps.*not a folder" \
  "$(intact t/16x16/apps/k.png)$(absent t/32x32)"

fresh
mkdir -p t/16x16/apps
old_file t/16x16/apps/k.png
run "$icons" --out t --name k --sizes 16,32 "$picture"
verdict "icons: every size written" 0 "" "$(starts_with t/16x16/apps/k.png $'\x89PNG')$(starts_with t/32x32/apps/k.png $'\x89PNG')"

# Reading many pictures takes long enough to be stopped.
many=()
for i in $(seq 4000); do many+=("$picture"); done
for signal in INT TERM HUP; do
  fresh
  mkdir -p t/16x16/apps
  old_file t/16x16/apps/k.png
  env --default-signal=INT "$icons" --out t --name k --sizes 16,32 "${many[@]}" >out.txt 2>err.txt </dev/null &
  pid=$!
  sleep 0.2
  signal_run "$signal"
  want=$(stopped_code "$signal")
  verdict "icons SIG$signal in the run (${took} ms)" "$want" "signal" "$(intact t/16x16/apps/k.png)$(absent t/32x32)"
done

echo "== kypsnow-soak"
# It writes no file; its report on stdout is its output.
fresh
run_to /dev/full "$soak" --data "$data" --passes 200
verdict "soak > /dev/full: the report's loss said" 1 "report: No space" ""
fresh
(ulimit -v "$memory_limit"; timeout -k 2 20 "$soak" --data "$data" --passes 5000 2>err.txt | true)
rc=$?
verdict "soak | true: as SIGPIPE" 141 "signal 13" ""
for signal in INT TERM HUP; do
  fresh
  env --default-signal=INT "$soak" --data "$data" --passes 100000000 >out.txt 2>err.txt </dev/null &
  pid=$!
  sleep 0.5
  signal_run "$signal"
  want=$(stopped_code "$signal")
  verdict "soak SIG$signal: the report so far (${took} ms)" "$want" "stopped by signal" \
    "$(grep -q 'passes checked' out.txt || echo 'no report; ')"
done
fresh
env --ignore-signal=HUP "$soak" --data "$data" --passes 5000 >out.txt 2>err.txt </dev/null &
pid=$!
sleep 0.1
kill -HUP "$pid" 2>/dev/null
wait "$pid"
rc=$?
verdict "soak under nohup: SIGHUP ignored, every pass run" 0 "5000 passes checked" ""

# A closed pipe on stdout: the console's text, written at the end, ends the
# run as SIGPIPE does.
fresh
(ulimit -v "$memory_limit"; timeout -k 2 60 "$record" --keys "y 7 2 n" --frames 300 --wav w.wav 2>err.txt | true)
rc=$?
verdict "stdout closed (| true)" 141 "signal" "$(absent w.wav)"

echo "$cases cases, $failures failed"
[ "$failures" = 0 ]
