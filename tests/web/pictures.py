"""The pictures the tests compare: kypsnow-record's PNG files and the page's canvas."""

import base64
import struct
import zlib


def read_png_rgb(path):
    """(width, height, RGB bytes) of an 8-bit RGB PNG without interlacing."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    at = 8
    idat = b""
    width = height = 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at : at + 8])
        body = data[at + 8 : at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour != 2 or interlace != 0:
                raise ValueError(f"{path}: not 8-bit RGB without interlacing")
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * 3
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1) : (y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(stride):
            left = row[x - 3] if x >= 3 else 0
            up = previous[x]
            corner = previous[x - 3] if x >= 3 else 0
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
    return width, height, b"".join(rows)


# Reads the visible canvas back at the centre of each enlarged display pixel,
# with the retrace of the frame it shows, in one task of the page.
CANVAS_PIXELS_JS = r"""
(() => {
  const canvas = document.getElementById('screen');
  const page = window.kypsnowPage;
  const width = page.pictureWidth, height = page.pictureHeight;
  if (!width) return null;
  const fx = canvas.width / width, fy = canvas.height / height;
  const all = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const rgb = new Uint8Array(width * height * 3);
  for (let y = 0; y < height; ++y) {
    const sy = Math.floor(y * fy + fy / 2);
    for (let x = 0; x < width; ++x) {
      const sx = Math.floor(x * fx + fx / 2);
      const from = (sy * canvas.width + sx) * 4, to = (y * width + x) * 3;
      rgb[to] = all[from]; rgb[to + 1] = all[from + 1]; rgb[to + 2] = all[from + 2];
    }
  }
  let text = '';
  for (let i = 0; i < rgb.length; i += 0x8000) text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
  return {retrace: page.shownRetrace, width, height, factorX: fx, factorY: fy, rgb: btoa(text)};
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
