#!/usr/bin/env python3
"""System test of the card maker in the page, in headless Chromium.

Opens the form (the served page and the single file from file://), types
lines and letters with the browser's own input events, sees the problems of
a line of 24 characters and of a letter outside A-Z and 0-9 beside their
fields with the downloads held back, fixes them, downloads the card's page
and its folder as a zip, and checks that kypsnow-card builds the same page
byte for byte from that folder; opens the downloaded page from file:// with
the network off, answers the questions and compares its canvas with
kypsnow-record of the card built by kypsnow-card at the same retraces. The
same for a card with an uploaded picture and tune, and the zip opened in
the form again. On a phone's screen the form fits 390 pixels upright.
With --measure it also times the downloads (and under a 4x CPU slowdown)
and Chromium's CPU while the form is idle and while typing.

  tests/web/maker_test.py --page build-web --record build/kypsnow-record --card build/kypsnow-card
"""

import argparse
import base64
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from cdp import Browser, find_chromium  # noqa: E402
from processes import tree_cpu_seconds  # noqa: E402
from web_page_test import (  # noqa: E402
    PHONE,
    Checks,
    PageServer,
    Recorder,
    Screenshots,
    answer,
    matches_recorder,
    press,
    start_page,
    tap_element,
    tap_key,
    wait_for_mode,
)

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TUNE = os.path.join(SOURCE, "tests", "fuzz", "seeds", "mod", "one-pattern-one-sample.mod")


def write_png(path, width, height, colour_type, rows, palette=None):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)))
        if palette:
            f.write(chunk(b"PLTE", palette))
        f.write(chunk(b"IDAT", zlib.compress(b"".join(b"\0" + row for row in rows))))
        f.write(chunk(b"IEND", b""))


def indexed_png(path, width, height):
    """A picture of our own: stripes of a few colours, as an indexed PNG."""
    palette = bytes(c for i in range(16) for c in (i * 16, 255 - i * 16, (i * 40) % 256))
    rows = [bytes(((x // 20) + (y // 25)) % 16 for x in range(width)) for y in range(height)]
    write_png(path, width, height, 3, rows, palette)


def photo_png(path, width, height):
    """A photo of our own: smooth colours in RGB, wider than 4:3."""
    rows = [bytes(v for x in range(width) for v in (x * 255 // width, y * 255 // height, (x + y) % 256))
            for y in range(height)]
    write_png(path, width, height, 2, rows)


def png_header(data):
    """(width, height, colour type) of a PNG's bytes."""
    width, height, _, colour_type = struct.unpack(">IIBB", data[16:26])
    return width, height, colour_type


class Downloads:
    """The browser's downloads, into a folder of their own."""

    def __init__(self, browser):
        self.folder = tempfile.mkdtemp(prefix="kypsnow-maker-downloads-")
        browser.call("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": self.folder}, session=False)

    def wait(self, name, timeout=20):
        path = os.path.join(self.folder, name)
        deadline = time.monotonic() + timeout
        while not os.path.exists(path):
            if time.monotonic() > deadline:
                raise TimeoutError(f"no download {name} in {timeout} s: {os.listdir(self.folder)}")
            time.sleep(0.02)
        return path

    def take(self, name):
        """Forgets an earlier download of the name, so that wait() sees the next."""
        path = os.path.join(self.folder, name)
        if os.path.exists(path):
            os.remove(path)


def open_maker(browser, url, fresh=False):
    """The form at `url`; `fresh`: with what the browser kept of it forgotten."""
    browser.call("Page.navigate", {"url": url})
    browser.wait_for("window.kypsnowMaker && document.getElementById('maker').dataset.checked", timeout=30)
    if fresh:
        browser.evaluate("localStorage.clear()")
        open_maker(browser, url)


def checked_after(browser, step):
    """Runs `step` and waits for the form's next check."""
    before = browser.evaluate("document.getElementById('maker').dataset.checked")
    step()
    browser.wait_for(f"document.getElementById('maker').dataset.checked !== '{before}'", timeout=10)


def type_into(browser, selector, text):
    """Replaces the field's text as a person would: select all, then type."""
    def step():
        browser.evaluate(f"(() => {{ const e = document.querySelector({selector!r}); e.focus(); e.select(); }})()")
        browser.call("Input.insertText", {"text": text})

    checked_after(browser, step)


def text_of(browser, selector):
    return browser.evaluate(f"document.querySelector({selector!r}).textContent")


def downloads_allowed(browser):
    return browser.evaluate("!document.getElementById('maker-download-page').disabled")


def click(browser, selector):
    browser.evaluate(f"document.querySelector({selector!r}).click()")


def set_file(browser, selector, path):
    def step():
        root = browser.call("DOM.getDocument")["root"]["nodeId"]
        node = browser.call("DOM.querySelector", {"nodeId": root, "selector": selector})["nodeId"]
        browser.call("DOM.setFileInputFiles", {"nodeId": node, "files": [path]})

    checked_after(browser, step)


def check_problems(browser, checks, shots):
    """A line too long and a letter the logo has not: each said beside its
    field in the builder's words, the downloads held back; then fixed."""
    type_into(browser, "#maker-lines", "Merry Christmas, Zoe!\nA LINE OF 24 CHARACTERS!\n")
    problem = text_of(browser, "#maker-lines-problem")
    checks.expect("Line 2" in problem and "21" in problem, f"a line of 24 characters is a problem of line 2: {problem!r}")
    count = text_of(browser, "#maker-line-views [data-line='2'] .maker-count")
    checks.expect(count == "24 / 21", f"its length is shown against the 21 that fit: {count!r}")
    checks.expect(not downloads_allowed(browser), "the downloads wait while a problem remains")
    type_into(browser, "#maker-letters", "z_e")
    problem = text_of(browser, "#maker-letters-problem")
    checks.expect("'_' cannot be one of the logo's letters" in problem, f"a letter outside A-Z, 0-9 is a problem: {problem!r}")
    shots.take("maker-problems")
    type_into(browser, "#maker-letters", "zoe")
    type_into(browser, "#maker-lines", "Merry Christmas, Zoe!\nLove from @Grandpa@\n# a comment\nSee you soon\n")
    type_into(browser, "#maker-handle-0", "Grandpa")
    type_into(browser, "#maker-did-0", "lines and love")
    problems = browser.evaluate("[...document.querySelectorAll('#maker .maker-problem')].map(e => e.textContent).join('')")
    checks.expect(problems == "" and downloads_allowed(browser), f"fixed, the problems are gone: {problems!r}")
    shown = browser.evaluate("document.querySelectorAll('#maker-line-views canvas.maker-line').length")
    checks.expect(shown == 3, f"each of the three lines is drawn as the demo draws it: {shown}")
    logo = browser.evaluate("kypsnowMaker.shownLetters")
    checks.expect(logo == "ZOE", f"the letters are shown as the capitals of the logo: {logo!r}")


def download_card(browser, downloads, name):
    """The card's page and folder downloaded: their paths."""
    for file in (f"{name}.html", f"{name}.zip"):
        downloads.take(file)
    click(browser, "#maker-download-page")
    page = downloads.wait(f"{name}.html")
    click(browser, "#maker-download-zip")
    folder_zip = downloads.wait(f"{name}.zip")
    time.sleep(0.2)  # the files complete
    return page, folder_zip


def build_with_tool(tool, folder_zip, work):
    """kypsnow-card's page and data file of the zip's folder."""
    with zipfile.ZipFile(folder_zip) as z:
        z.extractall(work)
    folder = os.path.join(work, "card")
    page = os.path.join(work, "tool.html")
    data = os.path.join(work, "tool.kypsnow")
    run = subprocess.run([tool, "build", folder, "-o", page, "-o", data], capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        raise AssertionError(f"kypsnow-card build failed: {run.stderr}")
    return page, data


def same_bytes(a, b):
    with open(a, "rb") as x, open(b, "rb") as y:
        return x.read() == y.read()


def watch_card(browser, checks, record, page, data, keys, what, closing=False):
    """The downloaded page from file://, offline: its canvas equals
    kypsnow-record of kypsnow-card's data file at the same retraces."""
    with tempfile.TemporaryDirectory(prefix="kypsnow-card-page-") as alone:
        copy = os.path.join(alone, os.path.basename(page))
        shutil.copy(page, copy)
        browser.call("Network.enable")
        browser.call("Network.emulateNetworkConditions",
                     {"offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        try:
            start_page(browser, f"file://{copy}")
            title = browser.evaluate("document.title")
            print(f"  the card's page is titled {title!r}")
            checks.expect(browser.evaluate("!document.getElementById('make-card')"), f"{what}: the card's page has no maker")
            press(browser, "space")
            wait_for_mode(browser, 720)
            answer(browser, keys)
            wait_for_mode(browser, 320)
            time.sleep(1.5)
            recorder = Recorder(record, data)
            matches_recorder(checks, browser, recorder, keys, f"{what}: the card's lines", wide=2)
            if closing:
                answer(browser, ["space"], already=len(keys))
                time.sleep(1.0)
                matches_recorder(checks, browser, recorder, keys + ["space"], f"{what}: the card's closing picture", wide=2)
            fetched = browser.evaluate("performance.getEntriesByType('resource').map(e => e.name)"
                                       ".filter(n => !n.startsWith('data:') && !n.startsWith('blob:'))")
            checks.expect(not fetched, f"{what}: the page loads nothing from elsewhere: {fetched}")
        finally:
            browser.call("Network.emulateNetworkConditions",
                         {"offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})


def test_text_card(browser, page_url, downloads, options, checks, shots, what):
    print(f"A card of lines, letters and a maker ({what})")
    open_maker(browser, page_url, fresh=True)
    check_problems(browser, checks, shots)
    shots.take("maker-desktop")
    page, folder_zip = download_card(browser, downloads, "card-zoe")
    with tempfile.TemporaryDirectory(prefix="kypsnow-maker-tool-") as work:
        tool_page, tool_data = build_with_tool(options.card, folder_zip, work)
        size = os.path.getsize(page)
        checks.expect(same_bytes(page, tool_page),
                      f"the downloaded page ({size} bytes) is kypsnow-card build's of its folder, byte for byte")
        checks.expect(size <= 500 * 1024, f"the card's page is at most 500 KB: {size / 1024:.0f} KB")
        if what == "the single file":
            watch_card(browser, checks, options.record, page, tool_data, ["n", "n"], "the downloaded card")
            shots.take("maker-card-running")


def test_reload_keeps_the_card(browser, page_url, checks):
    print("A reload keeps what was typed")
    open_maker(browser, page_url)
    lines = browser.evaluate("document.getElementById('maker-lines').value")
    letters = browser.evaluate("document.getElementById('maker-letters').value")
    checks.expect(lines.startswith("Merry Christmas, Zoe!") and letters == "zoe", f"the form is as it was: {letters!r}")
    checks.expect(browser.evaluate("kypsnowPage.paused"), "the demo behind the form holds still")
    browser.evaluate("document.getElementById('maker-close').click()")
    checks.expect(not browser.evaluate("kypsnowPage.paused"), "and goes on when the form is closed")


def test_picture_and_tune(browser, page_url, downloads, options, checks, shots):
    print("A card with its own picture and tune, and its folder opened again")
    with tempfile.TemporaryDirectory(prefix="kypsnow-maker-files-") as files:
        picture = os.path.join(files, "stripes.png")
        indexed_png(picture, 300, 180)
        open_maker(browser, page_url)
        set_file(browser, "#maker-picture", picture)
        set_file(browser, "#maker-tune", TUNE)
        name = text_of(browser, "#maker-picture-name") + ", " + text_of(browser, "#maker-tune-name")
        checks.expect(downloads_allowed(browser), f"the picture and tune are taken: {name}")
        shots.take("maker-picture-and-tune")
        page, folder_zip = download_card(browser, downloads, "card-zoe")
        with tempfile.TemporaryDirectory(prefix="kypsnow-maker-tool-") as work:
            tool_page, tool_data = build_with_tool(options.card, folder_zip, work)
            checks.expect(same_bytes(page, tool_page), "with a picture and a tune: the same page as kypsnow-card's")
            watch_card(browser, checks, options.record, page, tool_data, ["y", "7", "2", "n"],
                       "the card with its picture and tune", closing=True)
        # The zip back into a fresh form: the same card, the same page.
        open_maker(browser, page_url, fresh=True)
        set_file(browser, "#maker-zip-file", folder_zip)
        page_again, _ = download_card(browser, downloads, "card-zoe")
        checks.expect(same_bytes(page, page_again), "the folder opened again makes the same page")


def test_photo(browser, page_url, downloads, options, checks):
    print("A photo: fitted and its colours reduced in the page, kept as the builders take it")
    with tempfile.TemporaryDirectory(prefix="kypsnow-maker-photo-") as files:
        photo = os.path.join(files, "photo.png")
        photo_png(photo, 400, 200)
        open_maker(browser, page_url)
        browser.evaluate("document.getElementById('maker-picture-name').textContent = ''")
        root = browser.call("DOM.getDocument")["root"]["nodeId"]
        node = browser.call("DOM.querySelector", {"nodeId": root, "selector": "#maker-picture"})["nodeId"]
        browser.call("DOM.setFileInputFiles", {"nodeId": node, "files": [photo]})
        browser.wait_for("document.getElementById('maker-picture-name').textContent === 'photo.png' && "
                         "document.getElementById('maker').dataset.ready === 'true'", timeout=20)
        page, folder_zip = download_card(browser, downloads, "card-zoe")
        with zipfile.ZipFile(folder_zip) as z:
            kept = z.read("card/picture.png")
        checks.expect(png_header(kept) == (320, 200, 3), f"the photo is kept as a 320 x 200 indexed PNG: {png_header(kept)}")
        with tempfile.TemporaryDirectory(prefix="kypsnow-maker-tool-") as work:
            tool_page, _ = build_with_tool(options.card, folder_zip, work)
            checks.expect(same_bytes(page, tool_page), "with a photo: the same page as kypsnow-card's")


def tap_through_card(browser, checks, record, page, data, shots):
    """The downloaded page from file:// on the phone, started and answered
    by taps: its canvas equals kypsnow-record's of kypsnow-card's data file."""
    with tempfile.TemporaryDirectory(prefix="kypsnow-card-page-") as alone:
        copy = os.path.join(alone, os.path.basename(page))
        shutil.copy(page, copy)
        start_page(browser, f"file://{copy}")
        shots.take("maker-phone-card-poster")
        tap_element(browser, "#picture")
        wait_for_mode(browser, 720)
        for label, prompt in (("Y", "choose Y N"), ("7", "choose 5 7"), ("2", "choose 2:220h 4:240h"), ("N", "choose Y N")):
            tap_key(browser, checks, label, prompt)
        wait_for_mode(browser, 320)
        time.sleep(1.5)
        matches_recorder(checks, browser, Recorder(record, data), ["y", "7", "2", "n"],
                         "the downloaded card on the phone, answered by taps", wide=2)
        shots.take("maker-phone-card-running")


def test_phone(browser, page_url, downloads, options, checks, shots):
    print("The form on a phone held upright")
    browser.call("Emulation.setDeviceMetricsOverride", PHONE)
    browser.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    try:
        open_maker(browser, page_url)
        width = browser.evaluate("document.getElementById('maker').scrollWidth")
        checks.expect(width <= PHONE["width"], f"the form fits {PHONE['width']} pixels: {width}")
        small = browser.evaluate(
            "[...document.querySelectorAll('#maker button:not([hidden]), #maker input, #maker textarea')]"
            ".filter(e => e.offsetParent && (e.getBoundingClientRect().height < 44)).map(e => e.id || e.textContent)")
        checks.expect(not small, f"every control is at least 44 pixels tall: {small}")
        type_into(browser, "#maker-lines", "Merry Christmas, Zoe!\nA LINE OF 24 CHARACTERS!\n")
        shots.take("maker-phone-problem")
        click(browser, "#maker-preview")
        checks.expect(browser.evaluate("document.getElementById('maker-preview').disabled"),
                      "no preview while a problem remains")
        type_into(browser, "#maker-lines", "Merry Christmas, Zoe!\nLove from @Grandpa@\n")
        click(browser, "#maker-preview")
        browser.wait_for("document.getElementById('maker-preview-frame') && "
                         "document.getElementById('maker-preview-frame').dataset.loaded")
        time.sleep(1.0)  # the card's page unpacks its program
        shots.take("maker-phone-preview")
        click(browser, "#maker-preview-close")
        lines = browser.evaluate("document.getElementById('maker-lines').value")
        checks.expect(lines.startswith("Merry Christmas, Zoe!\nLove from") and
                      browser.evaluate("!document.getElementById('maker-preview-frame')"),
                      "leaving the preview returns to the form with nothing lost")
        page, folder_zip = download_card(browser, downloads, "card-zoe")
        with tempfile.TemporaryDirectory(prefix="kypsnow-maker-tool-") as work:
            tool_page, tool_data = build_with_tool(options.card, folder_zip, work)
            checks.expect(same_bytes(page, tool_page), "on the phone: the same page as kypsnow-card's")
            tap_through_card(browser, checks, options.record, page, tool_data, shots)
    finally:
        browser.call("Emulation.setTouchEmulationEnabled", {"enabled": False})
        browser.call("Emulation.clearDeviceMetricsOverride")


def browser_cpu_seconds(browser):
    """The CPU seconds so far of Chromium and all its processes."""
    return sum(tree_cpu_seconds(browser.process.pid).values())


def measure(browser, page_url, downloads):
    print("Measures")
    open_maker(browser, page_url)
    for rate in (1, 4):
        browser.call("Emulation.setCPUThrottlingRate", {"rate": rate})
        times = []
        for _ in range(5):
            type_into(browser, "#maker-title", f"For Zoe {len(times)} at {rate}x")
            downloads.take("card-zoe.html")
            started = time.monotonic()
            click(browser, "#maker-download-page")
            downloads.wait("card-zoe.html")
            times.append((time.monotonic() - started) * 1000)
        built = browser.evaluate("document.getElementById('maker').dataset.pageMs")
        print(f"  CPU {rate}x: Download to the file {min(times):.0f} to {max(times):.0f} ms "
              f"(the page itself made in {built} ms of it, the last time)")
    browser.call("Emulation.setCPUThrottlingRate", {"rate": 1})
    seconds = 5.0
    # The peer: the same page with the form closed, before the demo starts.
    start_page(browser, page_url.replace("#make", ""))
    before = browser_cpu_seconds(browser)
    time.sleep(seconds)
    peer = browser_cpu_seconds(browser) - before
    open_maker(browser, page_url)
    opened = time.monotonic()
    before = browser_cpu_seconds(browser)
    time.sleep(seconds)
    turning = browser_cpu_seconds(browser) - before
    time.sleep(max(0.0, opened + 12.5 - time.monotonic()))  # the logo comes to rest
    before = browser_cpu_seconds(browser)
    time.sleep(seconds)
    idle = browser_cpu_seconds(browser) - before
    before = browser_cpu_seconds(browser)
    started = time.monotonic()
    typed = 0
    browser.evaluate("document.getElementById('maker-lines').focus()")
    while time.monotonic() - started < seconds:
        browser.call("Input.insertText", {"text": "ab"[typed % 2]})
        typed += 1
        time.sleep(0.1)  # ten keys a second, a quick typist
    busy = browser_cpu_seconds(browser) - before
    print(f"  Chromium's CPU: {100 * peer / seconds:.1f}% of a core on the page with the form closed, "
          f"{100 * turning / seconds:.1f}% with the form idle and its logo turning, "
          f"{100 * idle / seconds:.1f}% once the logo rests, "
          f"{100 * busy / (time.monotonic() - started):.1f}% while typing {typed} keys")


def maker_options(description, measured):
    """The command line of the maker's tests; `measured` says what --measure adds."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--page", required=True, help="the built page's folder (build-web)")
    parser.add_argument("--record", required=True, help="the kypsnow-record program")
    parser.add_argument("--card", required=True, help="the kypsnow-card program")
    parser.add_argument("--measure", action="store_true", help=f"also {measured}")
    parser.add_argument("--screenshots", help="keep pictures of the form in this folder")
    return parser.parse_args()


def main():
    options = maker_options(__doc__.splitlines()[0], "time the downloads and the CPU")
    chromium = find_chromium()
    if chromium is None:
        print("maker_test: FAIL: no chromium found (Debian's package: chromium)")
        return 1
    page = os.path.abspath(options.page)
    server = PageServer(page)
    browser = Browser(chromium, width=1280, height=900)
    checks = Checks()
    shots = Screenshots(browser, options.screenshots)
    single = tempfile.mkdtemp(prefix="kypsnow-maker-page-")
    shutil.copy(os.path.join(page, "kypsnow.html"), single)
    single_url = f"file://{single}/kypsnow.html#make"
    downloads = None
    try:
        browser.open_page()
        downloads = Downloads(browser)
        test_text_card(browser, f"{server.url}/index.html#make", downloads, options, checks, shots, "the served page")
        test_text_card(browser, single_url, downloads, options, checks, shots, "the single file")
        test_reload_keeps_the_card(browser, single_url, checks)
        test_picture_and_tune(browser, single_url, downloads, options, checks, shots)
        test_photo(browser, single_url, downloads, options, checks)
        test_phone(browser, single_url, downloads, options, checks, shots)
        errors = browser.console_errors()
        checks.expect(not errors, f"no errors on the console: {errors}")
        if options.measure:
            measure(browser, single_url, downloads)
    except Exception:
        traceback.print_exc()
        checks.failures.append("the test stopped with an exception")
    finally:
        browser.close()
        server.close()
        shutil.rmtree(single, ignore_errors=True)
        if downloads:
            shutil.rmtree(downloads.folder, ignore_errors=True)
    return checks.verdict("maker_test")


if __name__ == "__main__":
    sys.exit(main())
