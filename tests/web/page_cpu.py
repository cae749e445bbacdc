#!/usr/bin/env python3
"""Chromium's CPU while the demo runs in the page, by process type.

Serves each page folder given, starts one headless Chromium, and measures the
pages in turns (A B A B ...) in that browser, so that a busy machine weighs on
all of them alike: for each turn, the page is loaded, started, answered
"y 7 2 y" (sound and shading), left running for a second, and then the CPU of
each of Chromium's processes is taken over SECONDS from /proc, summed by the
process's type (browser, renderer, gpu-process, utility kinds). The frame
loop's passes per second are read from the page as well.

--peer FILE adds a plain canvas page (with sound) as the first of each turn,
its canvas as large, in device pixels, as the first kypsnow page's was:
the yardstick for what the page should cost. --phone measures on an upright
phone's viewport (390x844 CSS pixels at 3 device pixels each, touch).
--profile DIR writes, for each page, a CPU profile of the page's main thread
over the last turn's first five seconds (a .cpuprofile file that Chromium's
DevTools open) and prints where its time went.

  tests/web/page_cpu.py --page before=/tmp/before --page after=build-web --seconds 20 --rounds 3
  tests/web/page_cpu.py --peer ../shared/anchors/page-peer.html --page main=build-web --phone
"""

import argparse
import json
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from cdp import Browser, find_chromium  # noqa: E402
from processes import process_kind, thread_runs, tree_cpu_seconds  # noqa: E402
from web_page_test import PHONE, PageServer, run_demo_with_sound_and_shading  # noqa: E402

PEER = "peer"
PROFILE_SECONDS = 5
# The page's frame figures: passes of the demo's frame loop, and the span
# over which they were counted (ms); for the peer, frames drawn.
DEMO_FRAMES_JS = "[kypsnowPage.stat(1), kypsnowPage.stat(2)]"
PEER_FRAMES_JS = "peerStat()"
CANVAS_SIZE_JS = "[document.getElementById('screen').width, document.getElementById('screen').height]"
# The peer's canvas shown at its size in device pixels, as the page's is,
# on a phone too: the peer has no viewport of its own, so a phone's browser
# would lay it out 980 pixels wide and show it a third as large.
PEER_CSS_SIZE_JS = """(() => { const c = document.getElementById('c');
  const viewport = document.createElement('meta'); viewport.name = 'viewport';
  viewport.content = 'width=device-width, initial-scale=1'; document.head.appendChild(viewport);
  c.style.width = `${c.width / devicePixelRatio}px`; c.style.height = `${c.height / devicePixelRatio}px`; })()"""


def cpu_by_kind(root):
    """CPU seconds so far of a process and all its descendants, by kind and
    pid, and of the renderers' threads by name (kind "renderer/NAME")."""
    used = {}
    for pid, seconds in tree_cpu_seconds(root).items():
        kind = process_kind(pid)
        if not kind:
            continue
        used[(kind, pid)] = seconds
        if kind == "renderer":
            for name, (thread_seconds, runs) in thread_runs(pid).items():
                used[(f"renderer/{name}", pid)] = thread_seconds
                used[(f"renderer/{name} runs", pid)] = runs / 100.0
    return used


def whole(kind):
    """Whether a kind counts in the total (a renderer's threads are in the renderer's)."""
    return "/" not in kind


def start_peer(browser, url, settle):
    browser.call("Page.navigate", {"url": url})
    browser.wait_for("window.peerReady === true", timeout=30)
    browser.evaluate(PEER_CSS_SIZE_JS)
    time.sleep(settle)


def profile_summary(profile, top=25):
    """The functions with the most samples of their own, as lines of text."""
    nodes = {node["id"]: node for node in profile["nodes"]}
    counts = {}
    for sample in profile["samples"]:
        counts[sample] = counts.get(sample, 0) + 1
    by_name = {}
    for node_id, count in counts.items():
        frame = nodes[node_id]["callFrame"]
        name = frame["functionName"] or "(anonymous)"
        where = os.path.basename(frame.get("url", "")) or ""
        key = f"{name} {where}".strip()
        by_name[key] = by_name.get(key, 0) + count
    total = sum(by_name.values()) or 1
    busy = total - by_name.get("(idle)", 0)
    lines = [f"  {len(profile['samples'])} samples, {100.0 * busy / total:.1f} % not idle"]
    for key, count in sorted(by_name.items(), key=lambda item: -item[1])[:top]:
        lines.append(f"  {100.0 * count / total:5.1f} %  {key}")
    return lines


def take_profile(browser, label, folder):
    browser.call("Profiler.enable")
    browser.call("Profiler.setSamplingInterval", {"interval": 200})
    browser.call("Profiler.start")
    time.sleep(PROFILE_SECONDS)
    profile = browser.call("Profiler.stop")["profile"]
    browser.call("Profiler.disable")
    with open(os.path.join(folder, f"{label}.cpuprofile"), "w") as f:
        json.dump(profile, f)
    print(f"profile of {label}'s main thread ({folder}/{label}.cpuprofile):")
    print("\n".join(profile_summary(profile)))


def measure_once(browser, start, frames_js, seconds):
    start()
    frames0, span0 = browser.evaluate(frames_js)
    before, wall0 = cpu_by_kind(browser.process.pid), time.monotonic()
    time.sleep(seconds)
    after, wall1 = cpu_by_kind(browser.process.pid), time.monotonic()
    frames1, span1 = browser.evaluate(frames_js)
    wall = wall1 - wall0
    shares = {}
    for (kind, pid), seconds_used in after.items():
        shares[kind] = shares.get(kind, 0.0) + 100.0 * (seconds_used - before.get((kind, pid), 0.0)) / wall
    rate = (frames1 - frames0) / ((span1 - span0) / 1000.0) if span1 > span0 else 0.0
    return shares, rate


def total_of(shares):
    return sum(v for k, v in shares.items() if whole(k))


def print_table(labels, results, options):
    kinds = sorted({k for runs in results.values() for shares, _ in runs for k in shares})
    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    viewport = "phone 390x844 at 3" if options.phone else options.size
    print(f"\nMedian over {options.rounds} rounds of {options.seconds:.0f} s after {options.settle:.0f} s, {viewport}, "
          f"load {load}, % of one core:")
    print("| process | " + " | ".join(labels) + " |")
    print("|---|" + "---|" * len(labels))
    for kind in kinds + ["all"]:
        cells = []
        for label in labels:
            values = [total_of(s) if kind == "all" else s.get(kind, 0.0) for s, _ in results[label]]
            cells.append(f"{statistics.median(values):.1f}")
        print(f"| {kind} | " + " | ".join(cells) + " |")
    rates = [f"{statistics.median([r for _, r in results[label]]):.3f}" for label in labels]
    print("| frames/s | " + " | ".join(rates) + " |")
    base = statistics.median([total_of(s) for s, _ in results[labels[0]]])
    for label in labels[1:]:
        other = statistics.median([total_of(s) for s, _ in results[label]])
        # Each round's own ratio, the two measured one right after the other.
        ratios = sorted(total_of(o) / total_of(b) for (o, _), (b, _) in zip(results[label], results[labels[0]]))
        print(f"{label} / {labels[0]}: {other / base:.2f} (the rounds' own: median {statistics.median(ratios):.2f}, "
              f"{ratios[0]:.2f} to {ratios[-1]:.2f})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", action="append", required=True, help="LABEL=FOLDER of a built page")
    parser.add_argument("--peer", help="the plain canvas page to measure beside them")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--size", default="1280x900", help="the browser window's size")
    parser.add_argument("--phone", action="store_true", help="an upright phone's viewport")
    parser.add_argument("--profile", help="write a CPU profile of each page's main thread here")
    parser.add_argument("--settle", type=float, default=1.0,
                        help="seconds each page runs before it is measured (the browser compiles meanwhile)")
    options = parser.parse_args()

    chromium = find_chromium()
    if chromium is None:
        print("page_cpu: no chromium found (Debian's package: chromium)")
        return 1
    pages = [entry.split("=", 1) for entry in options.page]
    width, height = map(int, options.size.split("x"))
    servers = {label: PageServer(os.path.abspath(folder)) for label, folder in pages}
    if options.peer:
        servers[PEER] = PageServer(os.path.dirname(os.path.abspath(options.peer)))
    labels = ([PEER] if options.peer else []) + [label for label, _ in pages]
    if options.profile:
        os.makedirs(options.profile, exist_ok=True)
    browser = Browser(chromium, width=width, height=height)
    results = {label: [] for label in labels}
    canvas = None
    try:
        browser.open_page()
        if options.phone:
            browser.call("Emulation.setDeviceMetricsOverride", PHONE)
            browser.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        if options.peer:
            # The canvas the page makes in this viewport.
            run_demo_with_sound_and_shading(browser, f"{servers[pages[0][0]].url}/index.html")
            canvas = browser.evaluate(CANVAS_SIZE_JS)
            print(f"the page's canvas: {canvas[0]}x{canvas[1]} device pixels")
        for round_number in range(options.rounds):
            for label in labels:
                if label == PEER:
                    url = f"{servers[PEER].url}/{os.path.basename(options.peer)}?w={canvas[0]}&h={canvas[1]}&sound=1"
                    start = lambda: start_peer(browser, url, options.settle)  # noqa: E731
                    shares, rate = measure_once(browser, start, PEER_FRAMES_JS, options.seconds)
                else:
                    url = f"{servers[label].url}/index.html"
                    start = lambda: run_demo_with_sound_and_shading(browser, url, options.settle)  # noqa: E731
                    shares, rate = measure_once(browser, start, DEMO_FRAMES_JS, options.seconds)
                results[label].append((shares, rate))
                total = total_of(shares)
                parts = ", ".join(f"{k} {v:.1f}" for k, v in sorted(shares.items()) if abs(v) >= 0.05 and whole(k))
                print(f"round {round_number + 1} {label}: {total:.1f} % of one core ({parts}); {rate:.3f} frames/s")
                if options.profile and round_number == options.rounds - 1:
                    take_profile(browser, label, options.profile)
    finally:
        browser.close()
        for server in servers.values():
            server.close()
    print_table(labels, results, options)
    return 0


if __name__ == "__main__":
    sys.exit(main())
