#!/usr/bin/env python3
"""Figures of how the running demo looks, from a kypsnow-record --dump.

  kypsnow-record --keys "n y" --frames 4300 --dump /dev/stdout | tools/look_figures.py

Reads the dump from standard input (or a file named as the argument) and
prints:

- for every text line shown whole (a line change to the next one), its clean
  frames: the frames of its period on which every pixel of the text area
  shows the colour it ends the period with, that is no trace of the outgoing
  line is left; the change's frame itself counts when the outgoing line is
  already gone there;
- the logo's brightness: the median, over every logo pixel of every frame
  from the first line change on, of the pixel's luma (0.2126 R + 0.7152 G +
  0.0722 B of the 6-bit DAC values, 0 to 63), their mean, and the share of
  the pixels in the unlit colour 64.

Logo pixels are those of rows 0 to 175 with a colour from 64 to 128, except
the ground sweep's bar (a row of colour 120 in the ground band).
"""

import statistics
import struct
import sys

HEADER = 16
SCREEN = 64000
DAC = 768
TEXT_FIRST_BYTE = 180 * 320
LOGO_ROWS = 176
RAMP = range(64, 129)
BAR = 120
UNLIT = 64


def records(stream):
    while True:
        header = stream.read(HEADER)
        if len(header) < HEADER:
            return
        tag, retrace, mode, _, _, _, size = struct.unpack("<4sIBBBBI", header)
        if tag != b"KSND":
            raise SystemExit("not a kypsnow-record dump")
        screen = stream.read(size)
        dac = stream.read(DAC)
        if mode == 0x13 and size == SCREEN:
            yield retrace, screen, dac


def luma(dac, colour):
    r, g, b = dac[3 * colour : 3 * colour + 3]
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def logo_histogram(screen, histogram):
    logo = screen[: LOGO_ROWS * 320]
    for row in range(168, LOGO_ROWS):
        if screen[row * 320 : row * 320 + 320].count(BAR) >= 250:
            logo = logo[: row * 320] + bytes(320) + logo[row * 320 + 320 :]
    for colour in RAMP:
        histogram[colour] += logo.count(colour)


def weighted_median(pairs):
    pairs = sorted(pairs)
    total = sum(weight for _, weight in pairs)
    seen = 0
    for value, weight in pairs:
        seen += weight
        if 2 * seen >= total:
            return value
    return 0.0


class LineClock:
    """Cuts the run into line periods at every change of the text area's pixels."""

    def __init__(self):
        self.periods = []  # (first retrace, text pixels, [dac per frame])
        self.text = None

    def add(self, retrace, screen, dac):
        text = screen[TEXT_FIRST_BYTE:]
        if text != self.text:
            self.periods.append((retrace, text, []))
            self.text = text
        self.periods[-1][2].append(dac)

    def clean_frames(self):
        """(first retrace, clean frames, frames) of each period that a next one ended."""
        figures = []
        for retrace, text, dacs in self.periods[1:-1]:
            used = sorted(set(text))
            final = dacs[-1]
            clean = sum(
                all(dac[3 * c : 3 * c + 3] == final[3 * c : 3 * c + 3] for c in used) for dac in dacs
            )
            figures.append((retrace, clean, len(dacs)))
        return figures


def main():
    stream = open(sys.argv[1], "rb") if len(sys.argv) > 1 else sys.stdin.buffer
    clock = LineClock()
    histogram = {colour: 0 for colour in RAMP}
    last_dac = None
    for retrace, screen, dac in records(stream):
        clock.add(retrace, screen, dac)
        if len(clock.periods) >= 2:
            logo_histogram(screen, histogram)
        last_dac = dac
    figures = clock.clean_frames()
    if not figures or last_dac is None:
        raise SystemExit("the dump holds no whole line period")
    for retrace, clean, frames in figures:
        print(f"line from retrace {retrace}: clean {clean} of {frames} frames")
    cleans = [clean for _, clean, _ in figures]
    print(f"lines: {len(figures)}; clean frames: fewest {min(cleans)}, median "
          f"{statistics.median(cleans)}, most {max(cleans)}")
    total = sum(histogram.values())
    median = weighted_median((luma(last_dac, c), n) for c, n in histogram.items())
    mean = sum(luma(last_dac, c) * n for c, n in histogram.items()) / max(total, 1)
    print(f"logo: {total} pixels, median luma {median:.2f} of 63, mean {mean:.2f}, "
          f"{100 * histogram[UNLIT] / max(total, 1):.1f} % in colour {UNLIT}")
    top = sorted(histogram.items(), key=lambda item: -item[1])[:8]
    print("logo colours most shown: " + ", ".join(f"{c}: {100 * n / total:.1f} %" for c, n in top))


if __name__ == "__main__":
    main()
