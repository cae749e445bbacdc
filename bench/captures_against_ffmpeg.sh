#!/bin/bash
# kypsnow-record's captures against FFmpeg in the same run: the start to the
# first question (against kypsnow-datafile --version), 4,200 --png-at
# pictures (against FFmpeg's PNG encoder on the same frames), and a minute
# of video with sound (against FFmpeg with the same frames and x264
# settings), each on all the cores and on one. Each set is run PASSES times
# in turn and printed with the load average. OLD-RECORD, another build's
# kypsnow-record, runs beside RECORD for a before and after. Needs
# hyperfine and ffmpeg; keeps its files (8 GB, the video's raw frames) in a
# folder of its own under TMPDIR and removes them at the end.
#
# usage: bench/captures_against_ffmpeg.sh RECORD DATAFILE DATA-FILE [OLD-RECORD] [PASSES]
set -euo pipefail

record=$(realpath -e -- "$1")
datafile=$(realpath -e -- "$2")
data=$(realpath -e -- "$3")
old=${4:+$(realpath -e -- "$4")}
passes=${5:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# One core: the first of those this script may use.
one_core=(taskset -c "$(taskset -cp $$ | sed 's/.*: //; s/[-,].*//')")
recorders=("$record")
[[ -n $old ]] && recorders=("$old" "$record")

load() { echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"; }
timed() { /usr/bin/time -f "$1: %e s wall, %U s user, %S s system" "${@:2}" >/dev/null; }
bytes() { find "$1" -name '*.png' -printf '%s\n' | awk '{s += $1} END {printf "  %d files, %d bytes\n", NR, s}'; }

echo "== start to the first question"
load
commands=()
for r in "${recorders[@]}"; do commands+=("$r --data $data --keys ''"); done
hyperfine -N -w 30 -r 300 -i "${commands[@]}" "$datafile --version" 2>&1 | grep -E 'Benchmark|Time'
load

echo "== 4,200 pictures"
pictures=(--data "$data" --keys "n n" --frames 4200 --png-at "$(seq -s, 1 4200)")
"$record" "${pictures[@]}" --out frames >/dev/null
ffmpeg -loglevel error -framerate 70 -i frames/frame-%06d.png -f rawvideo -pix_fmt rgb24 frames.rgb
rm -rf frames
png_ffmpeg=(ffmpeg -loglevel error -f rawvideo -pix_fmt rgb24 -s 320x200 -framerate 70 -i frames.rgb -f image2 f/%06d.png)
for cores in "all cores" "one core"; do
  pre=()
  [[ $cores == "one core" ]] && pre=("${one_core[@]}")
  for ((pass = 1; pass <= passes; pass++)); do
    load
    for r in "${recorders[@]}"; do
      rm -rf x
      timed "$r, $cores" "${pre[@]}" "$r" "${pictures[@]}" --out x
      bytes x
    done
    rm -rf f && mkdir f
    timed "ffmpeg, $cores" "${pre[@]}" "${png_ffmpeg[@]}"
    bytes f
  done
done
rm -rf x f frames.rgb

echo "== a minute of video"
video=(--data "$data" --keys "y 7 2 n" --frames 4205)
"$record" "${video[@]}" --video v.mp4 --wav s.wav >/dev/null
ffmpeg -loglevel error -i v.mp4 -f rawvideo -pix_fmt yuv420p frames.yuv
video_ffmpeg=(ffmpeg -loglevel error -y -f rawvideo -pix_fmt yuv420p -s 1280x960 -framerate 125875/1796 -i frames.yuv
  -i s.wav -c:v libx264 -preset ultrafast -crf 18 -profile:v main -x264-params cabac=1:deblock=0,0:keyint=140
  -c:a aac -b:a 128k -ar 48000 -ac 1 -movflags +faststart ff.mp4)
for cores in "all cores" "one core"; do
  pre=()
  [[ $cores == "one core" ]] && pre=("${one_core[@]}")
  for ((pass = 1; pass <= passes; pass++)); do
    load
    for i in "${!recorders[@]}"; do
      timed "${recorders[i]}, $cores" "${pre[@]}" "${recorders[i]}" "${video[@]}" --video "run-$i-${cores% *}-$pass.mp4"
    done
    timed "ffmpeg, $cores" "${pre[@]}" "${video_ffmpeg[@]}"
  done
done
# Every run's video has the same bytes.
md5sum run-*.mp4
