"""The pictures the tests compare: kypsnow-record's PNG files and the page's canvas."""

import base64
import struct
import zlib


def read_png_rgb(path):
    """(width, height, RGB bytes) of an 8-bit RGB or 8-bit palette PNG without
    interlacing (kypsnow-record writes its exact pictures with a palette)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    at = 8
    idat = b""
    palette = b""
    width = height = colour = 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at : at + 8])
        body = data[at + 8 : at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 3) or interlace != 0:
                raise ValueError(f"{path}: not 8-bit RGB or palette without interlacing")
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
    step = 3 if colour == 2 else 1
    rows = unfiltered_rows(zlib.decompress(idat), width * step, height, step)
    if colour == 2:
        return width, height, b"".join(rows)
    if not palette:
        raise ValueError(f"{path}: a palette PNG without its palette")
    return width, height, b"".join(palette[i * 3 : i * 3 + 3] for row in rows for i in row)


def unfiltered_rows(raw, stride, height, step):
    """The rows of a PNG's pixel data with each row's filter undone; `step`
    bytes a pixel."""
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1) : (y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(stride):
            left = row[x - step] if x >= step else 0
            up = previous[x]
            corner = previous[x - step] if x >= step else 0
            if kind == 1:
                row[x] = (row[x] + left) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + up) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                row[x] = (row[x] + predictor) & 0xFF
        rows.append(bytes(row))
        previous = row
    return rows


# Reads the display's own pixels back from the page (the picture before it is
# enlarged), with the retrace of the frame it shows, in one task of the page.
CANVAS_PIXELS_JS = r"""
(() => {
  const page = window.kypsnowPage;
  const source = page.sourceCanvas;
  const width = page.pictureWidth, height = page.pictureHeight;
  if (!width) return null;
  const all = source.getContext('2d').getImageData(0, 0, width, height).data;
  const rgb = new Uint8Array(width * height * 3);
  for (let i = 0, j = 0; i < all.length; i += 4, j += 3) {
    rgb[j] = all[i]; rgb[j + 1] = all[i + 1]; rgb[j + 2] = all[i + 2];
  }
  let text = '';
  for (let i = 0; i < rgb.length; i += 0x8000) text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
  return {retrace: page.shownRetrace, width, height, rgb: btoa(text)};
})()
"""

# How the visible canvas enlarges the graphics picture: whether every row of
# display pixels is as high as every other, in whole device pixels, and how
# many display pixels differ from their block's centre in the canvas.
ENLARGEMENT_JS = r"""
(() => {
  const canvas = document.getElementById('screen');
  const source = window.kypsnowPage.sourceCanvas;
  const w = source.width, h = source.height;
  const shown = source.getContext('2d').getImageData(0, 0, w, h).data;
  const all = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const fx = canvas.width / w, fy = canvas.height / h;
  let differing = 0;
  for (let y = 0; y < h; ++y) {
    const sy = Math.floor(y * fy + fy / 2);
    for (let x = 0; x < w; ++x) {
      const sx = Math.floor(x * fx + fx / 2);
      const a = (sy * canvas.width + sx) * 4, b = (y * w + x) * 4;
      if (all[a] !== shown[b] || all[a + 1] !== shown[b + 1] || all[a + 2] !== shown[b + 2]) differing += 1;
    }
  }
  const box = canvas.getBoundingClientRect();
  return {rowHeight: fy, canvasWidth: canvas.width, canvasHeight: canvas.height,
          cssWidth: box.width, cssHeight: box.height, ratio: devicePixelRatio, differing};
})()
"""


def canvas_picture(browser):
    """The canvas's display pixels: dict with retrace, width, height, rgb (bytes)."""
    picture = browser.evaluate(CANVAS_PIXELS_JS)
    if picture is None:
        return None
    picture["rgb"] = base64.b64decode(picture["rgb"])
    return picture


def colour_count(rgb):
    return len({rgb[i : i + 3] for i in range(0, len(rgb), 3)})
