#!/usr/bin/env python3
"""Makes kypsnow.html: the whole page in one file, to mail or to open from a
downloaded copy (file://), offline.

Takes the built page's folder and puts everything the page loads into its
index.html: the styles and scripts as they are, the pictures as data URLs,
and the program (kypsnow.wasm) and the data file (kypsnow.dat)
gzip-compressed and in base64, which page.js unpacks with the browser's
DecompressionStream. Without a kypsnow.dat the file shows the program's own
file error, as the served page does.

The card maker (maker/) comes in the same way, with its video's worker,
module and muxer, and with the page a card's page is
made from: this one without the maker, as kypsnow-card's card_page leaves it
out, its program and data file left as placeholders that the maker fills
from window.kypsnowEmbedded, which holds them already.

  web/single_file.py --page build-web --out build-web/kypsnow.html
"""

import argparse
import base64
import gzip
import os
import re
import sys


def read(folder, name, mode="r"):
    with open(os.path.join(folder, name), mode) as f:
        return f.read()


def packed(data):
    return base64.b64encode(gzip.compress(data, compresslevel=9, mtime=0)).decode()


def inline_script(text):
    # A script's text ends at the first "</script", wherever it stands.
    return text.replace("</script", "<\\/script")


def replace_once(html, pattern, replacement):
    result, count = re.subn(pattern, lambda _: replacement, html, count=1)
    if count != 1:
        raise ValueError(f"index.html has no {pattern!r}")
    return result


MAKER_START = "<!-- card maker -->"
MAKER_END = "<!-- end of the card maker -->\n"
# Where the card maker's page puts window.kypsnowEmbedded's two texts back.
WASM_PLACE = "@KYPSNOW-WASM@"
DATA_PLACE = "@KYPSNOW-DATA@"


def maker_part(html):
    start = html.find(MAKER_START)
    end = html.find(MAKER_END, start)
    if start < 0 or end < 0:
        raise ValueError("index.html has no card maker's part")
    return start, end + len(MAKER_END)


def without_maker(html):
    start, end = maker_part(html)
    return html[:start] + html[end:]


def card_template(html, wasm, data):
    """The page a card's page is made from, packed, the program and data
    file as placeholders."""
    page = without_maker(html)
    for text, place in ((wasm, WASM_PLACE), (data, DATA_PLACE)):
        if text and page.count(f'"{text}"') != 1:
            raise ValueError("the embedded program or data file is not in the page once")
        if text:
            page = page.replace(f'"{text}"', f'"{place}"')
    return packed(page.encode())


def inline_maker(html, folder, template):
    maker = os.path.join(folder, "maker")
    embedded = f'glue: "{packed(read(maker, "kypsnow-maker.js", "rb"))}", '
    embedded += f'wasm: "{packed(read(maker, "kypsnow-maker.wasm", "rb"))}", '
    embedded += f'quantiser: "{packed(read(maker, "image-q.js", "rb"))}", '
    embedded += f'template: "{template}"'
    part = f"{MAKER_START}\n<style>\n{read(maker, 'maker.css')}</style>\n"
    part += f"<script>window.kypsnowMakerEmbedded = {{ {embedded} }};</script>\n"
    video = ", ".join(
        f'{key}: "{packed(read(maker, name, "rb"))}"'
        for key, name in (("worker", "video_worker.js"), ("glue", "kypsnow-video.js"),
                          ("muxer", "mp4-muxer.js"), ("wasm", "kypsnow-video.wasm")))
    part += f"<script>window.kypsnowVideoEmbedded = {{ {video} }};</script>\n"
    for script in ("drawing.js", "photo.js", "video.js", "maker.js"):
        part += f"<script>\n{inline_script(read(maker, script))}</script>\n"
    part += MAKER_END
    start, end = maker_part(html)
    return html[:start] + part + html[end:]


def single_file(folder):
    html = read(folder, "index.html")
    data_url = lambda name: "data:image/png;base64," + base64.b64encode(read(folder, name, "rb")).decode()  # noqa: E731
    icon = data_url("icon.png")
    html = replace_once(html, r'<link rel="icon" type="image/png" href="icon.png">', f'<link rel="icon" type="image/png" href="{icon}">')
    html = replace_once(html, r'<link rel="apple-touch-icon" href="icon.png">', f'<link rel="apple-touch-icon" href="{icon}">')
    # A file has no address that a link preview could fetch its picture from.
    html = re.sub(r'<meta property="og:image[^>]*>\n', "", html)
    html = re.sub(r'<meta name="twitter:card"[^>]*>\n', "", html)
    html = replace_once(html, r'<link rel="stylesheet" href="page.css">', f"<style>\n{read(folder, 'page.css')}</style>")
    html = replace_once(html, r'src="poster.png"', f'src="{data_url("poster.png")}"')
    data_path = os.path.join(folder, "kypsnow.dat")
    wasm = packed(read(folder, "kypsnow.wasm", "rb"))
    data = packed(read(folder, "kypsnow.dat", "rb")) if os.path.exists(data_path) else None
    embedded = f'wasm: "{wasm}", '
    embedded += f'data: {chr(34) + data + chr(34) if data else "null"}'
    program = f"<script>window.kypsnowEmbedded = {{ {embedded} }};</script>\n"
    program += f"<script>\n{inline_script(read(folder, 'kypsnow.js'))}</script>"
    html = replace_once(html, r'<script src="kypsnow.js"></script>', program)
    html = replace_once(html, r'<script src="page.js"></script>', f"<script>\n{inline_script(read(folder, 'page.js'))}</script>")
    return inline_maker(html, folder, card_template(html, wasm, data))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", required=True, help="the built page's folder")
    parser.add_argument("--out", required=True, help="the single file to write")
    options = parser.parse_args()
    html = single_file(options.page)
    temporary = options.out + ".part"
    with open(temporary, "w") as f:
        f.write(html)
    os.replace(temporary, options.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
