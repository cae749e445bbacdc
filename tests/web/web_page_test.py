#!/usr/bin/env python3
"""System test of the demo's web page in headless Chromium.

Serves the built page from 127.0.0.1, types the answers with real key events
and checks the canvas against kypsnow-record's pictures of the same retraces
with the same keys at the same retraces; the page's console must stay free of
errors. With --measure SECONDS it also measures the passes per second of the
frame loop in the page and the browser's CPU over that time.

  tests/web/web_page_test.py --page build-web --record build/kypsnow-record
"""

import argparse
import contextlib
import functools
import http.server
import os
import subprocess
import sys
import tempfile
import threading
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from cdp import Browser, find_chromium  # noqa: E402
from pictures import canvas_picture, colour_count, read_png_rgb  # noqa: E402

# Chromium's modifier bits in Input.dispatchKeyEvent.
ALT = 1

KEYS = {
    "space": (" ", "Space", " ", 32),
    "enter": ("Enter", "Enter", "\r", 13),
}


def letter(c):
    return (c, f"Key{c.upper()}", c, ord(c.upper()))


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
        if run.returncode not in (0, 3) and not ended_early:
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


def press(browser, name):
    browser.press(*(KEYS[name] if name in KEYS else letter(name)))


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


def test_whole_run(browser, server, recorder, checks, has_data):
    print("The whole run: start, questions, demo, closing, exit, run again")
    start_page(browser, f"{server.url}/index.html")
    ready_at = browser.evaluate("kypsnowPage.readyAt")
    checks.expect(browser.evaluate("document.getElementById('notice-text').textContent").startswith("Click"),
                  "the page asks for a click or key to start")
    press(browser, "space")
    browser.wait_for("kypsnowPage.firstPictureAt > 0")
    timings = browser.evaluate("[kypsnowPage.startedAt, kypsnowPage.firstPictureAt]")
    print(f"  page ready {ready_at:.0f} ms after navigation; first picture {timings[1] - timings[0]:.0f} ms "
          f"after the start key; {ready_at + timings[1] - timings[0]:.0f} ms in all")
    wait_for_mode(browser, 720)
    matches_recorder(checks, browser, recorder, [], "the first question on the text screen")

    press(browser, "n")
    browser.wait_for("kypsnowPage.stat(3) >= 1")
    press(browser, "n")
    wait_for_mode(browser, 320)
    time.sleep(1.0)
    picture = matches_recorder(checks, browser, recorder, ["n", "n"], "the 256-colour display", wide=2)
    if picture and has_data:
        checks.expect(colour_count(picture["rgb"]) > 8, f"the display shows the logo ({colour_count(picture['rgb'])} colours)")

    check_layout(browser, checks)

    press(browser, "space")
    for _ in range(24):
        if browser.evaluate("kypsnowPage.state") == "ended":
            break
        time.sleep(0.3)
        press(browser, "x")
    browser.wait_for("kypsnowPage.state === 'ended'", timeout=10)
    notice = browser.evaluate("document.getElementById('notice-text').textContent")
    checks.expect(notice == "The demo has ended (exit code 0).", f"the page says the program ended: {notice!r}")
    checks.expect(browser.evaluate("!document.getElementById('again').hidden && document.activeElement.id === 'again'"),
                  "the page offers to run it again")
    press(browser, "enter")  # on the focused button
    browser.wait_for("kypsnowPage.state === 'running' && kypsnowPage.pictureWidth === 720 && kypsnowPage.shownRetrace > 3")
    matches_recorder(checks, browser, recorder, [], "the first question of the second run")


def check_layout(browser, checks):
    browser.call("Emulation.setDeviceMetricsOverride", {"width": 1000, "height": 500, "deviceScaleFactor": 1, "mobile": False})
    time.sleep(0.2)
    box = browser.evaluate("""(() => { const c = document.getElementById('screen'); const r = c.getBoundingClientRect();
        return {left: r.left, top: r.top, width: r.width, height: r.height, cw: c.width, ch: c.height}; })()""")
    checks.expect(abs(box["width"] * 3 - box["height"] * 4) <= 4 and box["height"] == 500,
                  f"in a 1000x500 window the display is 4:3 and as high as the window: {box['width']}x{box['height']}")
    checks.expect(abs(box["left"] - (1000 - box["width"]) / 2) <= 1, f"and centred: left edge at {box['left']}")
    checks.expect(box["cw"] % 320 == 0 and box["ch"] % 200 == 0 and box["cw"] >= box["width"] and box["ch"] >= box["height"],
                  f"the canvas enlarges by whole pixels to at least that size: {box['cw']}x{box['ch']}")
    browser.call("Emulation.clearDeviceMetricsOverride")

    browser.press("Enter", "Enter", "\r", 13, modifiers=ALT)
    entered = browser.wait_for("document.fullscreenElement !== null", timeout=5)
    checks.expect(entered, "Alt+Enter puts the page in the full screen")
    browser.press("Enter", "Enter", "\r", 13, modifiers=ALT)
    browser.wait_for("document.fullscreenElement === null", timeout=5)
    checks.expect(browser.evaluate("kypsnowPage.state") == "running" and browser.evaluate("kypsnowPage.stat(3)") == 2,
                  "Alt+Enter is not a key for the demo")


def answer(browser, keys):
    """Types the answers one by one, each once the program has taken the one before."""
    for i, key in enumerate(keys):
        press(browser, key)
        browser.wait_for(f"kypsnowPage.stat(3) >= {i + 1}")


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


# The sound's two roads: the audio thread's worklet, and the script processor
# of pages that have no worklets (served from neither https nor localhost).
SOUND_OUTPUTS = [
    ("an AudioWorklet", ""),
    ("a script processor, without worklets", "delete window.AudioWorkletNode;"),
]

# Browsers without Web Audio, or that keep it suspended: no sound card.
NO_SOUND = [
    ("no Web Audio", "delete window.AudioContext; delete window.webkitAudioContext;"),
    (
        "sound blocked by the browser",
        "Object.defineProperty(AudioContext.prototype, 'state', {get: () => 'suspended'});"
        "AudioContext.prototype.resume = () => new Promise(() => {});",
    ),
]


def test_sound(browser, server, recorder, checks, output, script):
    print(f"With sound through {output}")
    with page_script(browser, script):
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
    matches_recorder(checks, browser, recorder, ["n", "n"], "the file error", wide=2)
    notice = browser.evaluate("document.getElementById('notice-text').textContent")
    checks.expect(notice == "The demo has ended (exit code 1).", f"and the page says it ended: {notice!r}")


def process_tree_cpu_seconds(root):
    """User and system CPU of a process and all its descendants, from /proc."""
    ticks = os.sysconf("SC_CLK_TCK")
    children = {}
    stats = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        pid, parent = int(name), int(fields[1])
        children.setdefault(parent, []).append(pid)
        stats[pid] = int(fields[11]) + int(fields[12])
    total, todo = 0, [root]
    while todo:
        pid = todo.pop()
        total += stats.get(pid, 0)
        todo += children.get(pid, [])
    return total / ticks


def measure(browser, server, seconds):
    print(f"Measuring for {seconds} s in the running demo, with sound and shading")
    start_page(browser, f"{server.url}/index.html")
    press(browser, "space")
    wait_for_mode(browser, 720)
    answer(browser, ["y", "7", "2", "y"])
    wait_for_mode(browser, 320)
    time.sleep(1.0)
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", required=True, help="the built page's folder (build-web)")
    parser.add_argument("--record", required=True, help="the kypsnow-record program")
    parser.add_argument("--measure", type=float, default=0, help="also measure for this many seconds")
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
    browser = Browser(chromium)
    checks = Checks()
    try:
        browser.open_page()
        recorder = Recorder(options.record, data_file if has_data else "/nonexistent/kypsnow.dat")
        test_whole_run(browser, server, recorder, checks, has_data)
        # Without a data file in the build, the browser reports its 404.
        errors = [e for e in browser.console_errors() if has_data or "/kypsnow.dat" not in e]
        checks.expect(not errors, f"no errors on the page's console: {errors}")
        browser.events.clear()
        if has_data:
            for output, script in SOUND_OUTPUTS:
                test_sound(browser, server, recorder, checks, output, script)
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
    if checks.failures:
        print(f"web_page_test: FAIL: {len(checks.failures)} checks failed")
        return 1
    print("web_page_test: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
