#!/usr/bin/env python3
"""Chromium's CPU while the demo runs in the page, by process type.

Serves each page folder given, starts one headless Chromium, and measures the
pages in turns (A B A B ...) in that browser, so that a busy machine weighs on
all of them alike: for each turn, the page is loaded, started, answered
"y 7 2 y" (sound and shading), left running for a second, and then the CPU of
each of Chromium's processes is taken over SECONDS from /proc, summed by the
process's type (browser, renderer, gpu-process, utility kinds). The frame
loop's passes per second are read from the page as well.

  tests/web/page_cpu.py --page before=/tmp/before --page after=build-web --seconds 20 --rounds 3
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from cdp import Browser, find_chromium  # noqa: E402
from processes import process_kind, tree_cpu_seconds  # noqa: E402
from web_page_test import PageServer, run_demo_with_sound_and_shading  # noqa: E402


def cpu_by_kind(root):
    """CPU seconds so far of a process and all its descendants, by kind and pid."""
    return {(kind, pid): seconds for pid, seconds in tree_cpu_seconds(root).items() if (kind := process_kind(pid))}


def measure_once(browser, url, seconds):
    run_demo_with_sound_and_shading(browser, url)
    polls0, span0 = browser.evaluate("[kypsnowPage.stat(1), kypsnowPage.stat(2)]")
    before, wall0 = cpu_by_kind(browser.process.pid), time.monotonic()
    time.sleep(seconds)
    after, wall1 = cpu_by_kind(browser.process.pid), time.monotonic()
    polls1, span1 = browser.evaluate("[kypsnowPage.stat(1), kypsnowPage.stat(2)]")
    wall = wall1 - wall0
    shares = {}
    for (kind, pid), seconds_used in after.items():
        shares[kind] = shares.get(kind, 0.0) + 100.0 * (seconds_used - before.get((kind, pid), 0.0)) / wall
    rate = (polls1 - polls0) / ((span1 - span0) / 1000.0) if span1 > span0 else 0.0
    return shares, rate


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", action="append", required=True, help="LABEL=FOLDER of a built page")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--size", default="1280x900", help="the browser window's size")
    options = parser.parse_args()

    chromium = find_chromium()
    if chromium is None:
        print("page_cpu: no chromium found (Debian's package: chromium)")
        return 1
    pages = [entry.split("=", 1) for entry in options.page]
    width, height = map(int, options.size.split("x"))
    servers = {label: PageServer(os.path.abspath(folder)) for label, folder in pages}
    browser = Browser(chromium, width=width, height=height)
    results = {label: [] for label, _ in pages}
    try:
        browser.open_page()
        for round_number in range(options.rounds):
            for label, _ in pages:
                shares, rate = measure_once(browser, f"{servers[label].url}/index.html", options.seconds)
                results[label].append((shares, rate))
                total = sum(shares.values())
                parts = ", ".join(f"{k} {v:.1f}" for k, v in sorted(shares.items()) if abs(v) >= 0.05)
                print(f"round {round_number + 1} {label}: {total:.1f} % of one core ({parts}); {rate:.3f} passes/s")
    finally:
        browser.close()
        for server in servers.values():
            server.close()

    kinds = sorted({k for runs in results.values() for shares, _ in runs for k in shares})
    print(f"\nMedian over {options.rounds} rounds of {options.seconds:.0f} s, {options.size}, % of one core:")
    print("| process | " + " | ".join(label for label, _ in pages) + " |")
    print("|---|" + "---|" * len(pages))
    for kind in kinds + ["all"]:
        cells = []
        for label, _ in pages:
            values = [sum(s.values()) if kind == "all" else s.get(kind, 0.0) for s, _ in results[label]]
            cells.append(f"{statistics.median(values):.1f}")
        print(f"| {kind} | " + " | ".join(cells) + " |")
    rates = [f"{statistics.median([r for _, r in results[label]]):.3f}" for label, _ in pages]
    print("| passes/s | " + " | ".join(rates) + " |")
    if len(pages) > 1:
        base = statistics.median([sum(s.values()) for s, _ in results[pages[0][0]]])
        for label, _ in pages[1:]:
            other = statistics.median([sum(s.values()) for s, _ in results[label]])
            print(f"{label} / {pages[0][0]}: {100.0 * other / base:.0f} %")
    return 0


if __name__ == "__main__":
    sys.exit(main())
