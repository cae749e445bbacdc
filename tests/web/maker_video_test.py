#!/usr/bin/env python3
"""System test of the card maker's video, made in headless Chromium.

Types a card into the form of the single file opened from file://, makes a
short video of it in the page (a plan of 480 retraces through the lines,
the closing picture and the credits, given to the form's makeVideo), and
checks the downloaded MP4 with ffprobe and ffmpeg: a video stream of
1280x960 and an audio stream, as long as the plan, one frame a retrace;
three frames, one of each scene, match those of kypsnow-record --video of
kypsnow-card's data file with the same keys, frame for frame (PSNR over 35
dB, the two codecs' loss; among the lines a frame off by one retrace
scores 28.5, the snow having moved); and its sound is as loud as the recorder's WAV of the
same run, within 1 LU. The served page makes one too. Also: Cancel ends a video
being made, and a browser without WebCodecs is told how kypsnow-card makes
one. With --measure it also times the whole card's video (and under a 4x
CPU slowdown) against kypsnow-card build -o card.mp4.

  tests/web/maker_video_test.py --page build-web --record build/kypsnow-record --card build/kypsnow-card
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from cdp import Browser, find_chromium  # noqa: E402
from maker_test import (  # noqa: E402
    Downloads,
    build_with_tool,
    check_problems,
    click,
    download_card,
    maker_options,
    open_maker,
    type_into,
)
from web_page_test import Checks, PageServer, Screenshots  # noqa: E402

# Through the lines (from about retrace 20), the closing picture and the
# credits, as kypsnow-card's plan goes through them, only sooner.
SHORT_PLAN = {"keys": "y 7 2 y space@300 x@380", "frames": 480}
# A retrace of each scene: a line of the card, the closing picture, the credits.
PICTURES = (150, 340, 470)
RETRACE_SECONDS = 1796 / 125875
SMALLEST_PSNR = 35.0
LOUDNESS_LU = 1.0


def ffprobe(path):
    run = subprocess.run(["ffprobe", "-v", "error", "-show_streams", "-show_format", "-of", "json", path],
                         capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        raise AssertionError(f"ffprobe cannot read {path}: {run.stderr}")
    return json.loads(run.stdout)


def video_frame(video, index, out):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", video, "-vf", f"select=eq(n\\,{index})", "-frames:v", "1",
                    "-pix_fmt", "yuv420p", "-f", "rawvideo", out], check=True, timeout=60)


def psnr(a, b):
    run = subprocess.run(["ffmpeg", "-v", "info", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "1280x960", "-i", a,
                          "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "1280x960", "-i", b,
                          "-lavfi", "psnr", "-f", "null", "-"], capture_output=True, text=True, timeout=60)
    found = re.search(r"average:(inf|[0-9.]+)", run.stderr)
    if not found:
        raise AssertionError(f"no PSNR: {run.stderr[-400:]}")
    return float("inf") if found.group(1) == "inf" else float(found.group(1))


def loudness(path):
    """Integrated loudness (LUFS) by ffmpeg's ebur128."""
    run = subprocess.run(["ffmpeg", "-v", "info", "-nostats", "-i", path, "-vn", "-af", "ebur128", "-f", "null", "-"],
                         capture_output=True, text=True, timeout=60)
    found = re.findall(r"I:\s+(-?[0-9.]+) LUFS", run.stderr)
    if not found:
        raise AssertionError(f"no loudness of {path}: {run.stderr[-400:]}")
    return float(found[-1])


def make_video(browser, downloads, name, plan=None, timeout=120):
    downloads.take(name)
    argument = json.dumps(plan) if plan else "undefined"
    browser.evaluate(f"kypsnowMaker.makeVideo({argument}); true")
    try:
        path = downloads.wait(name, timeout=timeout)
    except TimeoutError:
        status = browser.evaluate("document.getElementById('maker-status').textContent")
        raise AssertionError(f"no video: the form says {status!r}; the console: {browser.console_errors()}")
    time.sleep(0.3)  # the file completes
    return path


def check_short_video(browser, downloads, options, checks, work):
    print("The card's video, made in the page from file://")
    # A share sheet that takes files, as a phone's browser has: what it is handed is kept.
    browser.evaluate("navigator.canShare = (what) => Boolean(what && what.files);"
                     "navigator.share = async (what) => { window.sharedFiles = what.files; }; true")
    video = make_video(browser, downloads, "card-zoe.mp4", SHORT_PLAN)
    status = browser.evaluate("document.getElementById('maker-status').textContent")
    codecs = browser.evaluate("document.getElementById('maker').dataset.videoCodecs")
    made_ms = browser.evaluate("document.getElementById('maker').dataset.videoMs")
    print(f"  {status} (made in {made_ms} ms)")
    checks.expect(not browser.evaluate("document.getElementById('maker-video-share').hidden"),
                  "where the browser can share files, the video has a Share button")
    click(browser, "#maker-video-share")
    shared = browser.wait_for("window.sharedFiles && sharedFiles.map(f => `${f.name} ${f.type} ${f.size}`).join()")
    checks.expect(shared == f"card-zoe.mp4 video/mp4 {os.path.getsize(video)}", f"Share hands the video on: {shared}")
    type_into(browser, "#maker-title", "For Zoe, changed")
    checks.expect(browser.evaluate("document.getElementById('maker-video-box').hidden"),
                  "once the card changes, the video made before is no longer offered")
    probe = ffprobe(video)
    kinds = {s["codec_type"]: s for s in probe["streams"]}
    checks.expect(set(kinds) == {"video", "audio"}, f"the file has a video and an audio stream: {sorted(kinds)} ({codecs})")
    picture = kinds.get("video", {})
    checks.expect((picture.get("width"), picture.get("height")) == (1280, 960),
                  f"its picture is 1280x960: {picture.get('width')}x{picture.get('height')}")
    frames = int(picture.get("nb_frames", 0))
    checks.expect(frames == SHORT_PLAN["frames"], f"one frame a retrace: {frames} of {SHORT_PLAN['frames']}")
    seconds = float(probe["format"]["duration"])
    planned = SHORT_PLAN["frames"] * RETRACE_SECONDS
    checks.expect(abs(seconds - planned) < 0.1, f"it lasts the plan's {planned:.2f} s: {seconds:.2f} s")
    # The sound to the last frame's end: at most its last packet (20 ms) over.
    sound, shown = float(kinds.get("audio", {}).get("duration", 0)), float(picture.get("duration", 0))
    checks.expect(shown - 0.005 <= sound <= shown + 0.025,
                  f"the sound lasts as long as the picture: {sound:.3f} s against {shown:.3f} s")

    _, data = build_with_tool(options.card, download_card(browser, downloads, "card-zoe")[1], work)
    wav = os.path.join(work, "card.wav")
    native = os.path.join(work, "native.mp4")
    subprocess.run([options.record, "--data", data, "--keys", SHORT_PLAN["keys"], "--frames", str(SHORT_PLAN["frames"]),
                    "--wav", wav, "--video", native], check=True, timeout=120, stdout=subprocess.DEVNULL)
    ours, theirs = os.path.join(work, "ours.yuv"), os.path.join(work, "theirs.yuv")
    for retrace in PICTURES:
        video_frame(video, retrace - 1, ours)
        video_frame(native, retrace - 1, theirs)
        value = psnr(ours, theirs)
        checks.expect(value > SMALLEST_PSNR,
                      f"retrace {retrace}: the frame is kypsnow-record's video's: PSNR {value:.1f} dB")
    ours, theirs = loudness(video), loudness(wav)
    checks.expect(abs(ours - theirs) <= LOUDNESS_LU,
                  f"its sound is as loud as the recorder's: {ours:.1f} LUFS against {theirs:.1f}")


def check_served(browser, downloads, server, checks):
    print("The card's video, made in the served page")
    open_maker(browser, f"{server.url}/index.html#make")
    name = browser.evaluate("kypsnowMaker.fileName('mp4')")
    probe = ffprobe(make_video(browser, downloads, name, SHORT_PLAN))
    kinds = sorted(s["codec_type"] for s in probe["streams"])
    checks.expect(kinds == ["audio", "video"], f"the served page's video has its picture and sound: {kinds}")


def check_cancel(browser, checks):
    print("Cancel while the video is made")
    # At once, while the worker's parts load; and when a part is made.
    for when, wait in (("at once", "true"), ("a part made", "document.getElementById('maker-video-progress').value > 0.01")):
        browser.evaluate("kypsnowMaker.makeVideo(); true")
        browser.wait_for(wait, timeout=60)
        click(browser, "#maker-video-cancel")
        browser.wait_for("!kypsnowMaker.making", timeout=10)
        status = browser.evaluate("document.getElementById('maker-status').textContent")
        hidden = browser.evaluate("document.getElementById('maker-video-box').hidden")
        checks.expect(status == "The video is cancelled." and hidden, f"cancelled {when}, the video stops and says so: {status!r}")


def check_without_webcodecs(browser, checks):
    print("A browser without WebCodecs")
    browser.evaluate("window.savedVideoEncoder = window.VideoEncoder; delete window.VideoEncoder; true")
    click(browser, "#maker-download-video")
    status = browser.evaluate("document.getElementById('maker-status').textContent")
    browser.evaluate("window.VideoEncoder = window.savedVideoEncoder; true")
    checks.expect("kypsnow-card build card -o card.mp4" in status, f"the page says how kypsnow-card makes one: {status!r}")


def measure(browser, downloads, options, work, url):
    print("Measurements: the whole card's video")
    open_maker(browser, url)
    name = browser.evaluate("kypsnowMaker.fileName('mp4')")
    for rate in (1, 4):
        browser.call("Emulation.setCPUThrottlingRate", {"rate": rate})
        started = time.monotonic()
        video = make_video(browser, downloads, name, timeout=1800)
        took = time.monotonic() - started
        codecs = browser.evaluate("document.getElementById('maker').dataset.videoCodecs")
        made_ms = browser.evaluate("document.getElementById('maker').dataset.videoMs")
        print(f"  CPU {rate}x: the page made {os.path.getsize(video) / 1e6:.1f} MB in {took:.1f} s "
              f"(the worker's own {int(made_ms) / 1000:.1f} s; {codecs}); load average {os.getloadavg()[0]:.1f}")
    browser.call("Emulation.setCPUThrottlingRate", {"rate": 1})
    folder_zip = download_card(browser, downloads, name[: -len(".mp4")])[1]
    folder = os.path.join(work, "tool-folder")
    shutil.unpack_archive(folder_zip, folder)
    native = os.path.join(work, "native-card.mp4")
    started = time.monotonic()
    subprocess.run([options.card, "build", os.path.join(folder, "card"), "-o", native], check=True, timeout=600,
                   stdout=subprocess.DEVNULL)
    print(f"  kypsnow-card build -o card.mp4: {os.path.getsize(native) / 1e6:.1f} MB in "
          f"{time.monotonic() - started:.1f} s; load average {os.getloadavg()[0]:.1f}")


def main():
    options = maker_options(__doc__.splitlines()[0], "time the whole card's video")
    chromium = find_chromium()
    if chromium is None:
        print("maker_video_test: FAIL: no chromium found (Debian's package: chromium)")
        return 1
    browser = Browser(chromium, width=1280, height=900)
    checks = Checks()
    shots = Screenshots(browser, options.screenshots)
    page = os.path.abspath(options.page)
    server = PageServer(page)
    single = tempfile.mkdtemp(prefix="kypsnow-maker-video-")
    shutil.copy(os.path.join(page, "kypsnow.html"), single)
    downloads = None
    try:
        browser.open_page()
        downloads = Downloads(browser)
        single_url = f"file://{single}/kypsnow.html#make"
        open_maker(browser, single_url, fresh=True)
        check_problems(browser, Checks(), shots)
        with tempfile.TemporaryDirectory(prefix="kypsnow-maker-video-work-") as work:
            check_short_video(browser, downloads, options, checks, work)
            shots.take("maker-video-made")
            check_cancel(browser, checks)
            check_without_webcodecs(browser, checks)
            check_served(browser, downloads, server, checks)
            errors = browser.console_errors()
            checks.expect(not errors, f"no errors on the console: {errors}")
            if options.measure:
                measure(browser, downloads, options, work, single_url)
    except Exception:
        traceback.print_exc()
        checks.failures.append("the test stopped with an exception")
    finally:
        browser.close()
        server.close()
        shutil.rmtree(single, ignore_errors=True)
        if downloads:
            shutil.rmtree(downloads.folder, ignore_errors=True)
    return checks.verdict("maker_video_test")


if __name__ == "__main__":
    sys.exit(main())
