#!/usr/bin/env python3
"""System test of the demo's web page in headless Chromium.

Serves the built page from 127.0.0.1, types the answers with real key events
and checks the canvas against kypsnow-record's pictures of the same retraces
with the same keys at the same retraces; taps through a whole run on a
phone's viewport with touch; opens the single file kypsnow.html from file://;
hides the tab and checks that the run stands still. The page's console must
stay free of errors. With --measure SECONDS it also measures the passes per
second of the frame loop in the page and the browser's CPU over that time;
with --screenshots DIR it keeps pictures of the page as a person sees it.

  tests/web/web_page_test.py --page build-web --record build/kypsnow-record
"""

import argparse
import base64
import contextlib
import functools
import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from cdp import Browser, find_chromium  # noqa: E402
from processes import tree_cpu_seconds  # noqa: E402
from pictures import ENLARGEMENT_JS, canvas_picture, colour_count, read_png_rgb  # noqa: E402

# Chromium's modifier bits in Input.dispatchKeyEvent.
ALT = 1

KEYS = {
    "space": (" ", "Space", " ", 32),
    "enter": ("Enter", "Enter", "\r", 13),
}


def letter(c):
    return (c, f"Key{c.upper()}", c, ord(c.upper()))


def digit(c):
    return (c, f"Digit{c}", c, ord(c))


# The last lines of the two ways a run ends normally, as the credits print them.
ESCAPE_REPLY = "Oh, SURE, just press the ESC key!"
LAST_REPLY = "Ok, ok. Fine. You got me. That message was a fake."
PROMPT = "C:\\>"
# Keys that end the run at the disk error without Escape: 12 and then 6.
TAUNT_KEYS = 18


class PageServer:
    """The page's folder on 127.0.0.1; below /without-data/ the data file is missing."""

    def __init__(self, folder):
        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

            def translate_path(self, path):
                if path.startswith("/without-data/"):
                    if path.split("?")[0].endswith("/kypsnow.dat"):
                        return os.path.join(folder, "no-such-file")
                    path = path[len("/without-data") :]
                return super().translate_path(path)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=folder))
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}"

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Recorder:
    """kypsnow-record's pictures of given retraces, for given keys."""

    def __init__(self, program, data_file=None, card="present"):
        self.program = program
        self.data_file = data_file
        self.card = card
        self.folder = tempfile.mkdtemp(prefix="kypsnow-web-record-")

    def replay(self, script):
        """The exit code of a replay of a key script (its own card)."""
        command = [self.program, "--keys-file", "-"]
        if self.data_file:
            command += ["--data", self.data_file]
        return subprocess.run(command, input=script, capture_output=True, text=True, timeout=60).returncode

    def pictures(self, keys, retraces):
        out = tempfile.mkdtemp(dir=self.folder)
        command = [self.program, "--keys", " ".join(keys), "--png-at", ",".join(map(str, retraces)), "--out", out]
        command += ["--card", self.card]
        if self.data_file:
            command += ["--data", self.data_file]
        run = subprocess.run(command, capture_output=True, text=True, timeout=60)
        # 3: the program still waits for a key after the last picture; 1 with
        # "ended": the program ended before some of the retraces asked for.
        ended_early = run.returncode == 1 and "the run ended at retrace" in run.stderr
        # The program's own exit code 1 (its file error) with every picture made.
        all_made = all(os.path.exists(os.path.join(out, f"frame-{r:06d}.png")) for r in retraces)
        if run.returncode not in (0, 3) and not ended_early and not all_made:
            raise AssertionError(f"{' '.join(command)} failed ({run.returncode}): {run.stderr}")
        found = {}
        for retrace in retraces:
            path = os.path.join(out, f"frame-{retrace:06d}.png")
            if os.path.exists(path):
                found[retrace] = read_png_rgb(path)
        return found


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, condition, what):
        print(f"  {'ok  ' if condition else 'FAIL'} {what}")
        if not condition:
            self.failures.append(what)
        return condition

    def verdict(self, program):
        """Says how the checks went; the program's exit code."""
        if self.failures:
            print(f"{program}: FAIL: {len(self.failures)} checks failed")
            return 1
        print(f"{program}: all checks passed")
        return 0


def press(browser, name):
    browser.press(*(KEYS[name] if name in KEYS else digit(name) if name.isdigit() else letter(name)))


def key_retraces(browser, count):
    return [int(browser.evaluate(f"kypsnowPage.stat({16 + i})")) for i in range(count)]


def matches_recorder(checks, browser, recorder, keys_typed, what, wide=1):
    """The canvas shows what kypsnow-record shows at the same retrace, give or
    take `wide` retraces, with the page's keys typed at the retraces at which
    the page's program took them."""
    picture = canvas_picture(browser)
    if not checks.expect(picture is not None, f"{what}: the canvas shows a picture"):
        return None
    retrace = picture["retrace"]
    taken = key_retraces(browser, len(keys_typed))
    keys = [f"{key}@{at}" for key, at in zip(keys_typed, taken)]
    candidates = list(range(max(1, retrace - wide), retrace + wide + 1))
    recorded = recorder.pictures(keys, candidates)
    same = sorted(
        (r for r, (w, h, rgb) in recorded.items() if (w, h) == (picture["width"], picture["height"]) and rgb == picture["rgb"]),
        key=lambda r: abs(r - retrace),
    )
    checks.expect(
        bool(same),
        f"{what}: canvas at retrace {retrace} ({picture['width']}x{picture['height']}) equals kypsnow-record "
        f"with keys [{' '.join(keys)}] at retrace {same[0] if same else candidates}",
    )
    return picture


def wait_for_mode(browser, width, timeout=20):
    browser.wait_for(f"kypsnowPage.pictureWidth === {width}", timeout=timeout)


def start_page(browser, url):
    browser.call("Page.navigate", {"url": url})
    browser.wait_for("window.kypsnowPage && kypsnowPage.state === 'ready'", timeout=30)


def text_cells_inked(picture, row):
    """Which of a text row's character cells hold ink: 80 cells of 9x16 in
    the text mode's 720x400, 40 of 8x8 in mode 13h's 320x200."""
    width, rgb = picture["width"], picture["rgb"]
    cell_width, cell_height = (9, 16) if width == 720 else (8, 8)
    inked = []
    for cell in range(width // cell_width):
        ink = False
        for y in range(row * cell_height, row * cell_height + cell_height):
            at = (y * width + cell * cell_width) * 3
            if any(rgb[at : at + 3 * cell_width]):
                ink = True
                break
        inked.append(ink)
    return inked


def last_inked_row(picture):
    rows = [r for r in range(25) if any(text_cells_inked(picture, r))]
    return rows[-1] if rows else -1


def shows_line(picture, row, text):
    """The row holds ink in exactly the cells of the text's visible characters."""
    cells = text_cells_inked(picture, row)
    return cells == [i < len(text) and text[i] != " " for i in range(len(cells))]


def check_final_screen(checks, browser, recorder, keys_typed, last_line):
    """After the end: the screen as DOS leaves it, the program's last line and
    the prompt below the lines that kypsnow-record shows at the last retrace."""
    final = canvas_picture(browser)
    if not checks.expect(final is not None and final["width"] == 720, "after the end the text screen is shown"):
        return
    taken = key_retraces(browser, len(keys_typed))
    keys = [f"{key}@{at}" for key, at in zip(keys_typed, taken)]
    before = recorder.pictures(keys, [final["retrace"] - 1]).get(final["retrace"] - 1)
    if not checks.expect(before is not None, f"kypsnow-record shows retrace {final['retrace'] - 1}"):
        return
    shown = {"width": before[0], "height": before[1], "rgb": before[2]}
    row = last_inked_row(shown)
    # The cursor may blink behind the last of them at that retrace.
    last_cell = max(i for i, ink in enumerate(text_cells_inked(shown, row)) if ink)
    same_above = all(text_cells_inked(final, r) == text_cells_inked(shown, r) for r in range(row))
    same_above = same_above and text_cells_inked(final, row)[:last_cell] == text_cells_inked(shown, row)[:last_cell]
    checks.expect(same_above, f"the lines down to row {row} are those of the last retrace")
    checks.expect(shows_line(final, row + 1, last_line), f"row {row + 1} shows the last reply: {last_line!r}")
    # The cursor blinks behind the prompt.
    prompt_shown = shows_line(final, row + 2, PROMPT) or shows_line(final, row + 2, PROMPT + "_")
    checks.expect(prompt_shown, f"row {row + 2} shows the prompt {PROMPT!r}")


def test_whole_run(browser, server, recorder, checks, has_data, shots):
    print("The whole run: start, questions, demo, closing, exit, run again")
    start_page(browser, f"{server.url}/index.html")
    ready_at = browser.evaluate("kypsnowPage.readyAt")
    help_line = browser.evaluate("document.getElementById('poster-help').textContent")
    checks.expect(help_line.startswith("Tap or press a key") and "Y 7 2" in help_line,
                  f"the poster says how to start: {help_line!r}")
    shots.take("desktop-poster")
    press(browser, "space")
    browser.wait_for("kypsnowPage.firstPictureAt > 0")
    timings = browser.evaluate("[kypsnowPage.startedAt, kypsnowPage.firstPictureAt]")
    print(f"  page ready {ready_at:.0f} ms after navigation; first picture {timings[1] - timings[0]:.0f} ms "
          f"after the start key; {ready_at + timings[1] - timings[0]:.0f} ms in all")
    wait_for_mode(browser, 720)
    matches_recorder(checks, browser, recorder, [], "the first question on the text screen")
    browser.wait_for("kypsnowPage.prompt === 'choose Y N'")
    checks.expect(not browser.evaluate(TURN_HINT_SHOWN_JS), "on a desktop the page does not ask to turn the screen")
    shots.take("desktop-question")

    press(browser, "n")
    browser.wait_for("kypsnowPage.stat(3) >= 1")
    press(browser, "n")
    wait_for_mode(browser, 320)
    time.sleep(1.0)
    picture = matches_recorder(checks, browser, recorder, ["n", "n"], "the 256-colour display", wide=2)
    if picture and has_data:
        checks.expect(colour_count(picture["rgb"]) > 8, f"the display shows the logo ({colour_count(picture['rgb'])} colours)")
    check_enlargement(checks, browser, "at 1280x900")
    shots.take("desktop-demo")

    check_layout(browser, checks)

    # The demo, the closing picture, the credits and three keys at the disk
    # error; then Escape.
    answer(browser, ["space", "x", "x", "x", "x"], already=2)
    browser.press("Escape", "Escape", "", 27)
    browser.wait_for("kypsnowPage.state === 'ended'", timeout=10)
    notice = browser.evaluate("document.getElementById('notice-text').textContent")
    checks.expect(notice == "The end. Thanks for watching!", f"the page says the demo ended: {notice!r}")
    again = browser.evaluate("[document.getElementById('again').textContent, !document.getElementById('again').hidden "
                             "&& document.activeElement.id === 'again']")
    checks.expect(again == ["Watch it again", True], f"the page offers to watch it again: {again}")
    keys_typed = ["n", "n", "space", "x", "x", "x", "x", "esc"]
    check_final_screen(checks, browser, recorder, keys_typed, ESCAPE_REPLY)
    # The run's key script: each key at the retrace that took it, the card,
    # and a replay that ends as the run did.
    saved = browser.evaluate("[!document.getElementById('save').hidden, document.getElementById('keys').textContent,"
                             " document.getElementById('save-about').textContent]")
    checks.expect(saved[0] and saved[1] == "Save this run" and "video" in saved[2],
                  f"the page offers to save the run, saying what the file is for: {saved}")
    script = browser.evaluate("kypsnowPage.keyScript()")
    logged = [word for line in script.splitlines() if not line.startswith("#") for word in line.split()]
    typed = [f"{key}@{at}" for key, at in zip(keys_typed, key_retraces(browser, len(keys_typed)))]
    checks.expect(logged == [f"card={recorder.card}"] + typed, f"the key script holds the keys as taken: {logged}")
    checks.expect(recorder.replay(script) == 0, "kypsnow-record replays the key script to exit code 0")
    check_outside_picture(checks, browser, ["notice", "again"], "the notice and its button")
    shots.take("desktop-ended")
    press(browser, "enter")  # on the focused button
    browser.wait_for("kypsnowPage.state === 'running' && kypsnowPage.pictureWidth === 720 && kypsnowPage.shownRetrace > 3")
    matches_recorder(checks, browser, recorder, [], "the first question of the second run")


def check_enlargement(checks, browser, what):
    """The graphics picture on the screen: each display pixel a block of whole
    device pixels, all rows of one height, the canvas as large as it shows."""
    e = browser.evaluate(ENLARGEMENT_JS)
    checks.expect(
        e["rowHeight"] == int(e["rowHeight"]) and e["differing"] == 0,
        f"{what}: rows of {e['rowHeight']} device pixels each, every display pixel as on the display "
        f"({e['differing']} differ)",
    )
    checks.expect(
        abs(e["cssWidth"] * e["ratio"] - e["canvasWidth"]) <= 1 and abs(e["cssHeight"] * e["ratio"] - e["canvasHeight"]) <= 1,
        f"{what}: the canvas ({e['canvasWidth']}x{e['canvasHeight']}) is its shown size in device pixels, "
        f"{e['cssWidth']:.1f}x{e['cssHeight']:.1f} at {e['ratio']}",
    )
    checks.expect(abs(e["canvasWidth"] * 3 - e["canvasHeight"] * 4) <= 3, f"{what}: the picture is 4:3")


RECT_JS = """(ids => ids.map(id => { const r = document.getElementById(id).getBoundingClientRect();
    return [r.left, r.top, r.right, r.bottom]; }))(%s)"""


def check_outside_picture(checks, browser, ids, what):
    """The elements named sit beside the picture, never over it."""
    rects = browser.evaluate(RECT_JS % json.dumps(["picture"] + ids))
    picture, others = rects[0], rects[1:]
    overlap = [
        ids[i] for i, r in enumerate(others)
        if r[2] > r[0] and r[0] < picture[2] and r[2] > picture[0] and r[1] < picture[3] and r[3] > picture[1]
    ]
    checks.expect(not overlap, f"{what} outside the picture {[round(v) for v in picture]}: {overlap or 'none over it'}")


def check_layout(browser, checks):
    browser.call("Emulation.setDeviceMetricsOverride", {"width": 1000, "height": 500, "deviceScaleFactor": 1, "mobile": False})
    time.sleep(0.3)
    box = browser.evaluate("""(() => { const c = document.getElementById('screen'); const r = c.getBoundingClientRect();
        return {left: r.left, top: r.top, width: r.width, height: r.height, cw: c.width, ch: c.height}; })()""")
    checks.expect(abs(box["width"] * 3 - box["height"] * 4) <= 4 and box["height"] == 400,
                  f"in a 1000x500 window the display is 4:3 and two rows a display row high: {box['width']}x{box['height']}")
    check_enlargement(checks, browser, "at 1000x500")
    check_outside_picture(checks, browser, ["fullscreen", "answers"], "the full-screen button and the keys")
    browser.call("Emulation.clearDeviceMetricsOverride")

    browser.press("Enter", "Enter", "\r", 13, modifiers=ALT)
    entered = browser.wait_for("document.fullscreenElement !== null", timeout=5)
    checks.expect(entered, "Alt+Enter puts the page in the full screen")
    browser.press("Enter", "Enter", "\r", 13, modifiers=ALT)
    browser.wait_for("document.fullscreenElement === null", timeout=5)
    checks.expect(browser.evaluate("kypsnowPage.state") == "running" and browser.evaluate("kypsnowPage.stat(3)") == 2,
                  "Alt+Enter is not a key for the demo")


def tap(browser, x, y):
    """A finger's tap, as touch emulation delivers it: touch events, then a click."""
    browser.call("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
    time.sleep(0.03)
    browser.call("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


def tap_element(browser, selector):
    centre = browser.evaluate(
        f"(() => {{ const e = document.querySelector({json.dumps(selector)}); if (!e) return null;"
        " const r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2, r.width, r.height]; })()"
    )
    if centre is None:
        raise AssertionError(f"no {selector} to tap")
    tap(browser, centre[0], centre[1])
    return centre


def tap_key(browser, checks, label, expect_prompt):
    """Taps the answer button named `label` once the page offers it, and waits
    until the program has taken the key."""
    browser.wait_for(f"kypsnowPage.prompt === {json.dumps(expect_prompt)}", timeout=10)
    taken = browser.evaluate("kypsnowPage.stat(3)")
    size = tap_element(browser, f"#answers button[data-label={json.dumps(label)}]")
    browser.wait_for(f"kypsnowPage.stat(3) > {taken}", timeout=10)
    return size


TURN_HINT_SHOWN_JS = "!document.getElementById('turn').hidden"
PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}
PHONE_LANDSCAPE = {"width": 844, "height": 390, "deviceScaleFactor": 3, "mobile": True}


def test_phone_taps(browser, server, recorder, checks, shots):
    print("A phone with touch, upright and on its side: the whole run by taps")
    browser.call("Emulation.setDeviceMetricsOverride", PHONE)
    browser.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    try:
        start_page(browser, f"{server.url}/index.html")
        shots.take("phone-portrait-poster")
        tap_element(browser, "#picture")
        wait_for_mode(browser, 720)
        checks.expect(browser.evaluate("kypsnowPage.soundOn"), "a tap starts the page with sound")
        size = tap_key(browser, checks, "Y", "choose Y N")
        checks.expect(size[2] >= 44 and size[3] >= 44, f"the answer buttons are thumb-sized: {size[2]:.0f}x{size[3]:.0f}")
        shots.take("phone-portrait-question")
        check_outside_picture(checks, browser, ["answers", "fullscreen"], "upright: the keys and the full-screen button")
        tap_key(browser, checks, "7", "choose 5 7")
        tap_key(browser, checks, "2", "choose 2:220h 4:240h")
        tap_key(browser, checks, "Y", "choose Y N")
        wait_for_mode(browser, 320)
        time.sleep(0.5)
        check_enlargement(checks, browser, "upright phone")
        checks.expect(not browser.evaluate(TURN_HINT_SHOWN_JS), "at the graphics the page does not ask to turn the phone")
        browser.call("Emulation.setDeviceMetricsOverride", PHONE_LANDSCAPE)
        time.sleep(0.3)
        checks.expect(browser.evaluate("document.getElementById('stage').classList.contains('beside')"),
                      "on its side the controls go beside the picture")
        check_enlargement(checks, browser, "phone on its side")
        check_outside_picture(checks, browser, ["answers", "fullscreen"], "on its side: the keys and the full-screen button")
        shots.take("phone-landscape-demo")
        browser.call("Emulation.setDeviceMetricsOverride", PHONE)
        time.sleep(0.3)
        shots.take("phone-portrait-demo")
        picture = matches_recorder(checks, browser, recorder, ["y", "7", "2", "y"], "the display after four taps", wide=2)
        checks.expect(picture is not None and browser.evaluate("kypsnowPage.prompt") == "tap",
                      "while the demo runs a tap is a key")
        # Into the closing picture and then the credits, each by a tap on the picture.
        for expected in ("closing picture", "credits"):
            browser.wait_for("kypsnowPage.prompt === 'tap'", timeout=10)
            taken = browser.evaluate("kypsnowPage.stat(3)")
            tap_element(browser, "#picture")
            browser.wait_for(f"kypsnowPage.stat(3) > {taken}", timeout=10)
            print(f"  a tap on the picture: the {expected}")
        wait_for_mode(browser, 720)
        checks.expect(browser.evaluate("document.querySelectorAll('#answers button').length") == 2,
                      "at the disk error the page offers Esc and another key")
        checks.expect(browser.evaluate(TURN_HINT_SHOWN_JS), "upright at a text screen the page asks to turn the phone")
        shots.take("phone-portrait-disk-error")
        browser.call("Emulation.setDeviceMetricsOverride", PHONE_LANDSCAPE)
        time.sleep(0.3)
        checks.expect(not browser.evaluate(TURN_HINT_SHOWN_JS), "turned on its side it no longer asks")
        shots.take("phone-landscape-disk-error")
        browser.call("Emulation.setDeviceMetricsOverride", PHONE)
        time.sleep(0.3)
        for _ in range(TAUNT_KEYS):
            tap_key(browser, checks, "Another key", "escape")
        browser.wait_for("kypsnowPage.state === 'ended'", timeout=10)
        checks.expect(browser.evaluate("kypsnowPage.exitCode") == 0, "the run tapped through ends with exit code 0")
        keys = ["y", "7", "2", "y", "space", "space"] + ["space"] * TAUNT_KEYS
        check_final_screen(checks, browser, recorder, keys, LAST_REPLY)
        check_outside_picture(checks, browser, ["notice", "again"], "upright: the notice and its button")
        shots.take("phone-portrait-ended")
    finally:
        browser.call("Emulation.setTouchEmulationEnabled", {"enabled": False})
        browser.call("Emulation.clearDeviceMetricsOverride")


def test_hidden_tab(browser, server, checks):
    print("A hidden tab: the run's clock and sound stop, and go on where they stood")
    start_page(browser, f"{server.url}/index.html")
    press(browser, "space")
    wait_for_mode(browser, 720)
    answer(browser, ["y", "7", "2", "n"])
    wait_for_mode(browser, 320)
    time.sleep(0.5)
    other = browser.call("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
    try:
        browser.wait_for("document.visibilityState === 'hidden'", timeout=5)
        # Emulated time stops where the tab was hidden, but a retrace due
        # before that moment still comes when the run next wakes, and a
        # hidden tab's timers fire only once a second.
        time.sleep(1.2)
        hidden_at = browser.evaluate("[kypsnowPage.stat(0), kypsnowPage.soundState()]")
        time.sleep(1.5)
        still = browser.evaluate("[kypsnowPage.stat(0), kypsnowPage.soundState()]")
        checks.expect(still[0] == hidden_at[0], f"while hidden the retrace stands still: {hidden_at[0]:.0f}, then {still[0]:.0f}")
        checks.expect(still[1] == "suspended", f"and the sound is suspended: {still[1]}")
    finally:
        browser.call("Target.closeTarget", {"targetId": other}, session=False)
    browser.wait_for("document.visibilityState === 'visible'", timeout=5)
    shown_at = browser.evaluate("kypsnowPage.stat(0)")
    started = time.monotonic()
    time.sleep(1.0)
    after, state = browser.evaluate("[kypsnowPage.stat(0), kypsnowPage.soundState()]")
    elapsed = time.monotonic() - started
    rate = (after - shown_at) / elapsed
    checks.expect(50 <= rate <= 80, f"shown again it goes on at the display's pace, no burst: {rate:.1f} retraces a second")
    checks.expect(state == "running", f"and the sound plays again: {state}")


def test_single_file(browser, page_folder, checks):
    print("The single file, opened from file://: offline, with sound")
    path = os.path.join(page_folder, "kypsnow.html")
    size = os.path.getsize(path)
    print(f"  kypsnow.html: {size} bytes ({size / 1024:.0f} KB)")
    # With the card maker and its video in it, and the poster (the closing
    # picture, 12 KB); a card's page, which is what is mailed, leaves the
    # maker out and stays under 500 KB (maker_test.py).
    checks.expect(size <= 900 * 1024, f"the single file is at most 900 KB: {size / 1024:.0f} KB")
    with tempfile.TemporaryDirectory(prefix="kypsnow-single-") as alone:
        copy = os.path.join(alone, "kypsnow.html")
        with open(path, "rb") as source, open(copy, "wb") as target:
            target.write(source.read())
        start_page(browser, f"file://{copy}")
        ready_at = browser.evaluate("kypsnowPage.readyAt")
        press(browser, "space")
        wait_for_mode(browser, 720)
        timings = browser.evaluate("[kypsnowPage.startedAt, kypsnowPage.firstPictureAt]")
        print(f"  ready {ready_at:.0f} ms after navigation; the first question {timings[1] - timings[0]:.0f} ms after "
              f"the start key; {ready_at + timings[1] - timings[0]:.0f} ms in all")
        checks.expect(browser.evaluate("kypsnowPage.soundOn"), f"the file has sound ({browser.evaluate('kypsnowPage.soundOutput')})")
        answer(browser, ["y", "7", "2", "n"])
        wait_for_mode(browser, 320)
        time.sleep(2.0)
        samples, non_silent = browser.evaluate("[kypsnowPage.soundSamples, kypsnowPage.soundNonSilent]")
        checks.expect(samples > 10000 and non_silent > samples // 10,
                      f"the running demo plays its tune: {samples} samples, {non_silent} not silence")
        fetched = browser.evaluate("performance.getEntriesByType('resource').map(e => e.name).filter(n => !n.startsWith('data:') && !n.startsWith('blob:'))")
        checks.expect(not fetched, f"the file loads nothing from elsewhere: {fetched}")


class Screenshots:
    """Pictures of the page as a person sees it, when a folder is given."""

    def __init__(self, browser, folder):
        self.browser = browser
        self.folder = folder
        if folder:
            os.makedirs(folder, exist_ok=True)

    def take(self, name):
        if not self.folder:
            return
        time.sleep(0.2)
        data = self.browser.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(os.path.join(self.folder, f"{name}.png"), "wb") as f:
            f.write(base64.b64decode(data))


def answer(browser, keys, already=0):
    """Types the answers one by one, each once the program has taken the one
    before; `already`: the keys taken before these."""
    for i, key in enumerate(keys):
        press(browser, key)
        browser.wait_for(f"kypsnowPage.stat(3) >= {already + i + 1}")


@contextlib.contextmanager
def page_script(browser, source):
    """Runs `source` in every page loaded meanwhile, before the page's own scripts."""
    if not source:
        yield
        return
    script = browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": source})["identifier"]
    try:
        yield
    finally:
        browser.call("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script})



# Browsers without Web Audio, or that keep it suspended: no sound card.
NO_SOUND = [
    ("no Web Audio", "delete window.AudioContext; delete window.webkitAudioContext;"),
    (
        "sound blocked by the browser",
        "Object.defineProperty(AudioContext.prototype, 'state', {get: () => 'suspended'});"
        "AudioContext.prototype.resume = () => new Promise(() => {});",
    ),
]


def test_sound(browser, server, recorder, checks):
    print("With sound")
    start_page(browser, f"{server.url}/index.html")
    press(browser, "space")
    wait_for_mode(browser, 720)
    checks.expect(browser.evaluate("kypsnowPage.soundOn"), "the page has sound, so the machine has a card")
    answer(browser, ["y", "7", "2", "n"])
    wait_for_mode(browser, 320)
    time.sleep(3.0)
    samples, non_silent = browser.evaluate("[kypsnowPage.soundSamples, kypsnowPage.soundNonSilent]")
    checks.expect(samples > 20000, f"the card's samples reach Web Audio: {samples} in about 3 s")
    checks.expect(non_silent > samples // 10, f"and the tune is in them: {non_silent} not silence")
    dropped, underruns = browser.evaluate("[kypsnowPage.soundDropped, kypsnowPage.soundUnderruns]")
    checks.expect(dropped <= samples // 20 and underruns <= 2,
                  f"and it plays on without gaps: {dropped} samples dropped to keep up, ran dry {underruns} times")
    # What waits to be played swings with the page's refreshes; its mean
    # over a second, with the output's own latency, is the sound's lag.
    lags = []
    for _ in range(10):
        lags.append(browser.evaluate("kypsnowPage.soundLagMs()"))
        time.sleep(0.1)
    mean = sum(lags) / len(lags)
    output_latency = browser.evaluate("kypsnowPage.soundOutputLatencyMs()")
    checks.expect(
        0 <= mean <= 100,
        f"the sound is at most 100 ms behind the picture: {mean:.0f} ms on average, "
        f"{max(lags):.0f} at most, {output_latency:.0f} of it the output's own latency",
    )
    matches_recorder(checks, browser, recorder, ["y", "7", "2", "n"], "the display with music", wide=2)


def test_no_sound_device(browser, server, record_program, data_file, checks, what, script):
    print(f"With {what}: the machine has no card")
    recorder = Recorder(record_program, data_file, card="absent")
    with page_script(browser, script):
        start_page(browser, f"{server.url}/index.html")
        press(browser, "space")
        wait_for_mode(browser, 720)
        checks.expect(not browser.evaluate("kypsnowPage.soundOn"), "the page has no sound")
        answer(browser, ["y", "7", "2", "n"])
        time.sleep(0.5)
        matches_recorder(checks, browser, recorder, ["y", "7", "2", "n"], "the music's failure message", wide=2)


def test_missing_data_file(browser, server, record_program, checks):
    print("No data file: the program's own file error, on the page")
    recorder = Recorder(record_program, data_file="/nonexistent/kypsnow.dat")
    start_page(browser, f"{server.url}/without-data/index.html")
    press(browser, "space")
    wait_for_mode(browser, 720)
    answer(browser, ["n", "n"])
    browser.wait_for("kypsnowPage.state === 'ended'")
    # Its message, and below it the prompt that DOS prints in the graphics
    # mode the program left (kypsnow-record's last retrace comes before the
    # message).
    final = canvas_picture(browser)
    message = "File Error.  Program Aborted."
    checks.expect(final["width"] == 320 and shows_line(final, 0, message) and shows_line(final, 1, PROMPT),
                  f"after the end: {message!r}, and below it the prompt")
    checks.expect(all(not any(text_cells_inked(final, r)) for r in range(2, 25)), "and nothing else")
    notice = browser.evaluate("document.getElementById('notice-text').textContent")
    checks.expect(notice == "The demo stopped with an error (exit code 1).", f"and the page says it stopped: {notice!r}")


def process_tree_cpu_seconds(root):
    """User and system CPU of a process and all its descendants."""
    return sum(tree_cpu_seconds(root).values())


def run_demo_with_sound_and_shading(browser, url, settle=1.0):
    """Loads the page, starts it, answers y 7 2 y and lets the demo settle."""
    start_page(browser, url)
    press(browser, "space")
    wait_for_mode(browser, 720)
    answer(browser, ["y", "7", "2", "y"])
    wait_for_mode(browser, 320)
    time.sleep(settle)


def measure(browser, server, seconds):
    print(f"Measuring for {seconds} s in the running demo, with sound and shading")
    run_demo_with_sound_and_shading(browser, f"{server.url}/index.html")
    polls0, span0 = browser.evaluate("[kypsnowPage.stat(1), kypsnowPage.stat(2)]")
    cpu0, wall0 = process_tree_cpu_seconds(browser.process.pid), time.monotonic()
    metrics0 = {m["name"]: m["value"] for m in browser.call("Performance.getMetrics")["metrics"]} if browser.call("Performance.enable") is not None else {}
    time.sleep(seconds)
    polls1, span1 = browser.evaluate("[kypsnowPage.stat(1), kypsnowPage.stat(2)]")
    cpu1, wall1 = process_tree_cpu_seconds(browser.process.pid), time.monotonic()
    metrics1 = {m["name"]: m["value"] for m in browser.call("Performance.getMetrics")["metrics"]}
    rate = (polls1 - polls0) / ((span1 - span0) / 1000.0)
    print(f"  passes per second: {rate:.3f} ({polls1 - polls0:.0f} passes in {(span1 - span0) / 1000.0:.3f} s)")
    print(f"  Chromium's processes: {100.0 * (cpu1 - cpu0) / (wall1 - wall0):.1f} % of one core")
    task = metrics1.get("TaskDuration", 0) - metrics0.get("TaskDuration", 0)
    script = metrics1.get("ScriptDuration", 0) - metrics0.get("ScriptDuration", 0)
    print(f"  the page's main thread: busy {100.0 * task / (wall1 - wall0):.1f} %, in script {100.0 * script / (wall1 - wall0):.1f} %")
    print(f"  sound behind the picture now: {browser.evaluate('kypsnowPage.soundLagMs()'):.0f} ms")


# What the page's folder holds: only what a server is to serve.
PAGE_FILES = {"index.html", "page.js", "page.css", "kypsnow.js", "kypsnow.wasm", "kypsnow.dat",
              "kypsnow.html", "poster.png", "icon.png", "preview.png", "maker"}


def test_page_folder(page, checks):
    print("The page's folder")
    found = set(os.listdir(page))
    checks.expect(found <= PAGE_FILES and "index.html" in found,
                  f"holds the page and nothing of the build: {sorted(found - PAGE_FILES) or 'nothing else'}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", required=True, help="the built page's folder (build-web)")
    parser.add_argument("--record", required=True, help="the kypsnow-record program")
    parser.add_argument("--measure", type=float, default=0, help="also measure for this many seconds")
    parser.add_argument("--screenshots", help="keep pictures of the page in this folder")
    options = parser.parse_args()

    chromium = find_chromium()
    if chromium is None:
        print("web_page_test: FAIL: no chromium found (Debian's package: chromium)")
        return 1
    page = os.path.abspath(options.page)
    data_file = os.path.join(page, "kypsnow.dat")
    has_data = os.path.exists(data_file)
    if not has_data:
        print("web_page_test: note: the page has no kypsnow.dat; the runs show the program's file error")
    server = PageServer(page)
    browser = Browser(chromium, width=1280, height=900)
    checks = Checks()
    test_page_folder(page, checks)
    shots = Screenshots(browser, options.screenshots)
    try:
        browser.open_page()
        recorder = Recorder(options.record, data_file if has_data else "/nonexistent/kypsnow.dat")
        test_whole_run(browser, server, recorder, checks, has_data, shots)
        # Without a data file in the build, the browser reports its 404.
        errors = [e for e in browser.console_errors() if has_data or "/kypsnow.dat" not in e]
        checks.expect(not errors, f"no errors on the page's console: {errors}")
        browser.events.clear()
        if has_data:
            test_phone_taps(browser, server, recorder, checks, shots)
            test_hidden_tab(browser, server, checks)
            test_single_file(browser, page, checks)
            test_sound(browser, server, recorder, checks)
        for what, script in NO_SOUND:
            test_no_sound_device(browser, server, options.record, data_file if has_data else None, checks, what, script)
        errors = browser.console_errors()
        checks.expect(not errors, f"no errors on the page's console: {errors}")
        browser.events.clear()
        test_missing_data_file(browser, server, options.record, checks)
        errors = [e for e in browser.console_errors() if "404" not in e]
        checks.expect(not errors, f"no errors on the console but the missing file's 404: {errors}")
        if options.measure > 0:
            measure(browser, server, options.measure)
    except Exception:
        traceback.print_exc()
        checks.failures.append("the test stopped with an exception")
    finally:
        browser.close()
        server.close()
    return checks.verdict("web_page_test")


if __name__ == "__main__":
    sys.exit(main())
