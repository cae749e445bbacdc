#!/usr/bin/python3
"""The tune's figures as the demo plays it, from kypsnow-tune-wav's stems.

    tools/tune_measures.py [--tune-wav build/kypsnow-tune-wav] [--data data]
                           [--pictures DIR]

Renders one pass of the song, whole and each channel alone (--channels), and
prints: each channel's loudness in each section (a song line of
data/tune.txt) and the lead's margin over the loudest other channel; the
whole tune's integrated loudness, sample peak, loudness range (ffmpeg's
ebur128) and spectral centroid with the frequencies below which 95 and 99 %
of its power lie; and, per channel, the clicks: the largest jump at a row's
first sample beyond the steps on either side of it, and how many rows jump
by 6 levels (of 128) or more. With --pictures, writes sox spectrograms of
the whole tune and of its last 25 seconds there. Needs ffmpeg, sox and
python3-numpy.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import wave

import numpy as np

RATE = 10_000
CHANNEL_NAMES = ["0 lead", "1 bells", "2 bass", "3 drums"]
CLICK_LEVELS = 6


def render(tool, data, out, channels=None):
    args = [tool, "--data", data, "--out", out, "--seconds", "140", "--rows"]
    if channels is not None:
        args += ["--channels", channels]
    text = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    rows = [(int(m[1]), int(m[2])) for m in re.finditer(r"row at (\d+) position (\d+)", text)]
    with wave.open(out) as w:
        x = np.frombuffer(w.readframes(w.getnframes()), dtype=np.uint8).astype(float) - 128.0
    return x, rows


def one_pass(rows):
    """The rows of the first pass: up to where position 0 comes round again."""
    left = False
    for i, (_, position) in enumerate(rows):
        left = left or position != 0
        if left and position == 0:
            return rows[:i], rows[i][0]
    sys.exit("the song does not come round within 140 s")


def sections_of(data):
    """The song lines of the tune's source: the number of positions of each."""
    counts = []
    with open(os.path.join(data, "tune.txt")) as source:
        for line in source:
            words = line.split("#")[0].split()
            if words and words[0] == "song":
                counts.append(len(words) - 1)
    return counts


def ebur128(path, start=None, end=None):
    """Integrated loudness, loudness range and sample peak (dBFS) by ffmpeg."""
    trim = f"atrim={start}:{end}," if start is not None else ""
    result = subprocess.run(
        ["ffmpeg", "-nostats", "-hide_banner", "-i", path, "-af", trim + "ebur128=peak=sample", "-f", "null", "-"],
        check=True, capture_output=True, text=True).stderr
    summary = result[result.rfind("Summary:"):]
    value = lambda name: float(re.search(name + r":\s+(-?[\d.]+|-inf)", summary)[1])
    return value("I"), value("LRA"), value("Peak")


def spectrum(x):
    power = np.zeros(2049)
    for at in range(0, len(x) - 4096, 2048):
        power += np.abs(np.fft.rfft(x[at:at + 4096] * np.hanning(4096))) ** 2
    freqs = np.fft.rfftfreq(4096, 1 / RATE)
    cumulative = np.cumsum(power) / power.sum()
    below = lambda share: freqs[np.searchsorted(cumulative, share)]
    return (power * freqs).sum() / power.sum(), below(0.95), below(0.99)


def clicks(x, rows):
    """The largest jump at a row's first sample beyond its neighbours' steps,
    where it lies, and how many rows jump so by CLICK_LEVELS or more."""
    worst, where, count = 0.0, 0, 0
    for at, _ in rows:
        if at < 2 or at + 1 >= len(x):
            continue
        jump = abs(x[at] - x[at - 1]) - max(abs(x[at - 1] - x[at - 2]), abs(x[at + 1] - x[at]))
        if jump >= CLICK_LEVELS:
            count += 1
        if jump > worst:
            worst, where = jump, at
    return worst, where / RATE, count


def write_wav(path, x):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(RATE)
        w.writeframes((x + 128).astype(np.uint8).tobytes())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tune-wav", default="build/kypsnow-tune-wav")
    parser.add_argument("--data", default="data")
    parser.add_argument("--pictures", help="a folder for the spectrograms")
    options = parser.parse_args()
    work = tempfile.mkdtemp()
    whole, rows = render(options.tune_wav, options.data, os.path.join(work, "whole.wav"))
    rows, end = one_pass(rows)
    whole = whole[:end]
    write_wav(os.path.join(work, "pass.wav"), whole)
    # Sections: from the first row of their first position to the next
    # section's first row (the last one to the end of the pass).
    starts, first = [], 0
    for count in sections_of(options.data):
        starts.append(next(at for at, position in rows if position == first))
        first += count
    bounds = list(zip(starts, starts[1:] + [end]))

    stems = []
    for c in range(4):
        x, _ = render(options.tune_wav, options.data, os.path.join(work, f"c{c}.wav"), str(c))
        write_wav(os.path.join(work, f"s{c}.wav"), x[:end])
        stems.append(x[:end])

    print(f"one pass: {end / RATE:.1f} s, {len(rows)} rows")
    print("loudness per section (LUFS):   " + "  ".join(f"{n:>8}" for n in CHANNEL_NAMES) + "   margin")
    for s, (a, b) in enumerate(bounds):
        levels = [ebur128(os.path.join(work, f"s{c}.wav"), a / RATE, b / RATE)[0] for c in range(4)]
        print(f"  section {s} ({a / RATE:5.1f}-{b / RATE:5.1f} s):   " +
              "  ".join(f"{v:8.1f}" for v in levels) + f"   {levels[0] - max(levels[1:]):5.1f} LU")
    levels = [ebur128(os.path.join(work, f"s{c}.wav"))[0] for c in range(4)]
    print("  whole pass:                   " + "  ".join(f"{v:8.1f}" for v in levels))
    loudness, lra, peak = ebur128(os.path.join(work, "pass.wav"))
    centroid, p95, p99 = spectrum(whole)
    print(f"whole: {loudness:.1f} LUFS, sample peak {peak:.1f} dBFS, loudness range {lra:.1f} LU")
    print(f"spectrum: centroid {centroid:.0f} Hz, 95 % of the power below {p95:.0f} Hz, 99 % below {p99:.0f} Hz")
    last = bounds[-1]
    first_carol = bounds[1]
    print("last section %.1f LUFS, first carol %.1f LUFS" %
          (ebur128(os.path.join(work, "pass.wav"), last[0] / RATE, last[1] / RATE)[0],
           ebur128(os.path.join(work, "pass.wav"), first_carol[0] / RATE, first_carol[1] / RATE)[0]))
    print(f"clicks (jump at a row's first sample beyond its neighbours, levels of 128; rows >= {CLICK_LEVELS}):")
    for c in range(4):
        worst, at, count = clicks(stems[c], rows)
        print(f"  {CHANNEL_NAMES[c]:8}: largest {worst:4.0f} at {at:7.3f} s, {count} rows")
    if options.pictures:
        os.makedirs(options.pictures, exist_ok=True)
        pass_wav = os.path.join(work, "pass.wav")
        subprocess.run(["sox", pass_wav, "-n", "spectrogram", "-x", "1600", "-y", "513", "-z", "90",
                        "-t", "the whole tune", "-o", os.path.join(options.pictures, "spectrogram.png")], check=True)
        subprocess.run(["sox", pass_wav, "-n", "trim", str(end / RATE - 25), "spectrogram", "-x", "1600",
                        "-y", "513", "-z", "90", "-t", "the last 25 s",
                        "-o", os.path.join(options.pictures, "spectrogram-end.png")], check=True)
        print(f"spectrograms in {options.pictures}")


if __name__ == "__main__":
    main()
