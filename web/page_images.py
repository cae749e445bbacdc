#!/usr/bin/env python3
"""The page's pictures, made from the demo's own frames.

Runs kypsnow-record for a stretch of the running demo with the logo in its
letters' colours, then a key, and from its PNG files writes into OUT:
  poster.png   the closing picture (the village), shown dimmed behind the
               start line (320x200): what the demo has to offer, in one
               picture, whatever the logo's turn at a given retrace
  icon.png     the logo as kypsnow-icons cuts it for the desktop, 192x192
  preview.png  the picture at 4:3 on the page's dark ground, 1200x630, for
               link previews
The poster and the preview are palette PNGs: the display never has more
than 256 colours.

  web/page_images.py --record build/kypsnow-record --icons build/kypsnow-icons \
      --data build/kypsnow.dat --out build-web
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))

from pictures import read_png_rgb  # noqa: E402

# Retraces of the running demo ("n n": no card, letters in their colours)
# among which kypsnow-icons takes the one where the logo faces the viewer:
# the package's, every 20th of the first ten seconds, for the same icon.
CANDIDATES = list(range(20, 701, 20))
# A key after the candidates ends the running part; the closing picture
# stands from the next retrace on, its colours cycling.
CLOSING_KEY_RETRACE = 720
POSTER_RETRACE = CLOSING_KEY_RETRACE + 5
ICON_SIZE = 192
PREVIEW = (1200, 630)
PAGE_GROUND = (0x10, 0x10, 0x14)


def png(path, width, height, rows):
    """Writes `rows` (lists of RGB tuples) as an 8-bit palette PNG."""
    palette = {}
    indexed = bytearray()
    for row in rows:
        indexed.append(0)  # no filter
        for colour in row:
            if colour not in palette:
                palette[colour] = len(palette)
            indexed.append(palette[colour])
    if len(palette) > 256:
        raise ValueError(f"{path}: {len(palette)} colours, more than a palette holds")

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    colours = b"".join(bytes(c) for c, _ in sorted(palette.items(), key=lambda item: item[1]))
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
    data += chunk(b"PLTE", colours) + chunk(b"IDAT", zlib.compress(bytes(indexed), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def pixels(picture):
    width, height, rgb = picture
    return [[tuple(rgb[(y * width + x) * 3 : (y * width + x) * 3 + 3]) for x in range(width)] for y in range(height)]


def scaled(rows, left, top, width, height, out_width, out_height, ground):
    """The area, enlarged to out_width x out_height by nearest pixels;
    outside the picture, `ground`."""
    out = []
    for y in range(out_height):
        sy = top + y * height // out_height
        line = []
        for x in range(out_width):
            sx = left + x * width // out_width
            inside = 0 <= sy < len(rows) and 0 <= sx < len(rows[0])
            line.append(rows[sy][sx] if inside else ground)
        out.append(line)
    return out


def preview(rows):
    width, height = PREVIEW
    shown_height = height
    shown_width = shown_height * 4 // 3
    picture = scaled(rows, 0, 0, len(rows[0]), len(rows), shown_width, shown_height, PAGE_GROUND)
    margin = (width - shown_width) // 2
    return [[PAGE_GROUND] * margin + line + [PAGE_GROUND] * (width - shown_width - margin) for line in picture]


def make_icon(program, frames, out):
    """The desktop's icon of the logo, at the page's size, as out/icon.png."""
    with tempfile.TemporaryDirectory(prefix="kypsnow-page-icon-") as icons:
        command = [program, "--out", icons, "--name", "kypsnow", "--sizes", str(ICON_SIZE), *frames]
        run = subprocess.run(command, capture_output=True, text=True)
        if run.returncode != 0:
            print(f"page_images: {program} failed ({run.returncode}): {run.stderr}", file=sys.stderr)
            return False
        shutil.copyfile(os.path.join(icons, f"{ICON_SIZE}x{ICON_SIZE}", "apps", "kypsnow.png"), os.path.join(out, "icon.png"))
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--record", required=True, help="the kypsnow-record program")
    parser.add_argument("--icons", required=True, help="the kypsnow-icons program")
    parser.add_argument("--data", required=True, help="the data file")
    parser.add_argument("--out", required=True, help="the page's folder")
    options = parser.parse_args()
    os.makedirs(options.out, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="kypsnow-page-images-") as frames:
        retraces = sorted(set(CANDIDATES + [POSTER_RETRACE]))
        keys = f"n n space@{CLOSING_KEY_RETRACE}"
        command = [options.record, "--keys", keys, "--card", "absent", "--data", options.data,
                   "--png-at", ",".join(map(str, retraces)), "--out", frames]
        run = subprocess.run(command, capture_output=True, text=True)
        if run.returncode not in (0, 3):
            print(f"page_images: {' '.join(command)} failed ({run.returncode}): {run.stderr}", file=sys.stderr)
            return 1
        if not make_icon(options.icons, [os.path.join(frames, f"frame-{r:06d}.png") for r in CANDIDATES], options.out):
            return 1
        poster = pixels(read_png_rgb(os.path.join(frames, f"frame-{POSTER_RETRACE:06d}.png")))
    png(os.path.join(options.out, "poster.png"), len(poster[0]), len(poster), poster)
    png(os.path.join(options.out, "preview.png"), *PREVIEW, preview(poster))
    return 0


if __name__ == "__main__":
    sys.exit(main())
