#!/usr/bin/env python3
"""The live window's card-to-speaker delay, measured on a PulseAudio server.

kypsnow runs in a private X server, its sound going to a private PulseAudio
server whose only sink is a null sink; the sink's monitor is recorded, each
piece stamped with the steady clock as it arrives. kypsnow (KYPSNOW_STATS=1)
says at its end on that clock when its card played its first sample, and
counts its own underruns and cut-backs; kypsnow-record, given the same
answers, writes the very samples the card played. Each second of the monitor
is matched against the card's samples (cross-correlation): the offset found,
with the two clocks, is that second's delay from the card to the sink, where
a real sink would hand the sound to its speaker.

The answers come fast, "y 7 2 y" KEY_GAP seconds apart, so that the music
starts within the first two seconds of the audio device, while a PulseAudio
sink that was idle is still settling: it swallows the stream's first buffer
and then asks for nothing for one to two seconds.

The sink's latency is kept near 5 ms by the recorder, so a sample's arrival
at the recorder is within about 5 ms of the sink's taking it. The server logs
at the debug level, where it names each underrun of a stream.

usage: sound_delay.py KYPSNOW [--seconds S] [--key-gap G] [--env NAME=VALUE] [--out FILE]
Prints the delay's range and quartiles over the run, the first seconds one by
one, the server's underruns and kypsnow's own figures. Needs, beside those of
side_by_side.py, python3-numpy and sox.
"""

import argparse
import os
import signal
import re
import subprocess
import sys
import tempfile
import threading
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from side_by_side import Servers, stop, quiet  # noqa: E402

RATE = 48_000
CARD_PERIOD_S = 100e-6  # 10,000 Hz
WINDOW_S = 1.0
MOST_DELAY_S = 0.5
SETTLED_AFTER_S = 3.0  # after kypsnow's start, when the server's underruns begin to count


class MonitorRecorder(threading.Thread):
    """The null sink's monitor as 16-bit mono at RATE, with each piece's arrival time."""

    def __init__(self, env):
        super().__init__(daemon=True)
        self.proc = subprocess.Popen(["parec", "-d", "null.monitor", "--raw", "--format=s16le", f"--rate={RATE}",
                                      "--channels=1", "--latency-msec=5"], env=env, stdout=subprocess.PIPE)
        self.pieces = []
        self.arrivals = []  # (samples so far, steady clock in ns)
        self.start()

    def run(self):
        fd = self.proc.stdout.fileno()
        got = 0
        while True:
            data = os.read(fd, 1 << 16)
            t = time.monotonic_ns()
            if not data:
                return
            self.pieces.append(data)
            got += len(data)
            self.arrivals.append((got // 2, t))

    def finish(self):
        stop(self.proc)
        self.join()
        raw = b"".join(self.pieces)
        return np.frombuffer(raw[: len(raw) // 2 * 2], dtype="<i2").astype(np.float32) / 32768.0


def monitor_start_ns(arrivals):
    """The steady-clock time of the monitor's sample 0: the least late of all arrivals."""
    return min(t - n * 1e9 / RATE for n, t in arrivals)


def card_samples(record, keys, seconds, work):
    """What the card plays after `keys`, from kypsnow-record, at RATE."""
    wav = os.path.join(work, "card.wav")
    frames = int((seconds + 10) * 70.1)
    subprocess.run([record, "--keys", keys, "--frames", str(frames), "--wav", wav], cwd=work, check=True,
                   stdout=subprocess.DEVNULL)
    up = subprocess.run(["sox", wav, "-t", "raw", "-e", "floating-point", "-b", "32", "-c", "1", "-", "rate", "-v",
                         str(RATE)], check=True, capture_output=True).stdout
    return np.frombuffer(up, dtype=np.float32)


def best_match(heard, card, n0, j_last, span, most):
    """The card sample j in [j_last - most, j_last] at which card[j:] best matches heard[n0:], and how well."""
    piece = heard[n0: n0 + span]
    lo = max(0, j_last - most)
    ref = card[lo: j_last + span]
    if len(piece) < span or len(ref) < span or np.std(piece) < 1e-4:
        return None, 0.0
    n = 1 << int(np.ceil(np.log2(len(ref) + span)))
    corr = np.fft.irfft(np.fft.rfft(ref, n) * np.conj(np.fft.rfft(piece, n)), n)[: len(ref) - span + 1]
    k = int(np.argmax(corr))
    energy = np.sqrt(np.sum(piece ** 2) * np.sum(ref[k: k + span] ** 2))
    return lo + k, float(corr[k] / energy) if energy > 0 else 0.0


def main():
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended by SIGTERM"))  # the servers are still ended
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("kypsnow")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--key-gap", type=float, default=0.1)
    parser.add_argument("--env", action="append", default=[])
    parser.add_argument("--out", help="write each second's delay and match to this file")
    args = parser.parse_args()
    kypsnow = os.path.abspath(args.kypsnow)
    record = os.path.join(os.path.dirname(kypsnow), "kypsnow-record")
    keys = "y 7 2 y"
    with tempfile.TemporaryDirectory() as work:
        card = card_samples(record, keys, args.seconds, work)
        servers = Servers(work, True, pulse_debug=True)
        try:
            monitor = MonitorRecorder(servers.env)
            time.sleep(0.5)
            env = dict(servers.env, SDL_AUDIODRIVER="pulseaudio", KYPSNOW_STATS="1",
                       **dict(e.split("=", 1) for e in args.env))
            err = open(os.path.join(work, "kyp.err"), "w+")
            started = time.monotonic()
            proc = subprocess.Popen([kypsnow], cwd=os.path.dirname(kypsnow), env=env, stdout=subprocess.DEVNULL,
                                    stderr=err)
            found = subprocess.run(["timeout", "10", "xdotool", "search", "--sync", "--onlyvisible", "--name",
                                    "^kypsnow$"], env=servers.env, capture_output=True, text=True).stdout.split()
            if not found:
                sys.exit("sound_delay: no window")
            for key in keys.split():
                quiet(["xdotool", "key", "--window", found[0], key], servers.env)
                time.sleep(args.key_gap)
            time.sleep(args.seconds)
            proc.terminate()
            proc.wait()
            time.sleep(0.3)
            heard = monitor.finish()
            t_monitor = monitor_start_ns(monitor.arrivals)
            err.seek(0)
            stats = err.read()
        finally:
            servers.close()
        log = open(os.path.join(work, "pulse.log"), errors="replace").read() if os.path.exists(
            os.path.join(work, "pulse.log")) else ""
    first = re.search(r"card's first sample at (\d+) ns", stats)
    if first is None:
        sys.exit("sound_delay: kypsnow did not say when its card began:\n" + stats)
    t_card = int(first.group(1))
    # Monitor sample n sounded at t_monitor + n/RATE, card sample j (at RATE) at t_card + j/RATE; with no
    # delay card sample j would be heard at monitor sample `exact` + j.
    exact = (t_card - t_monitor) * RATE / 1e9
    offset = int(round(exact))
    span = int(WINDOW_S * RATE)
    delays = []
    rows = []
    print("second  delay ms  match")
    for w in range(int(args.seconds / WINDOW_S)):
        n0 = offset + w * span
        if n0 < 0:
            continue
        j, quality = best_match(heard, card, n0, w * span, span, int(MOST_DELAY_S * RATE))
        if j is None:
            continue
        delay_ms = 1000.0 * (n0 - exact - j) / RATE
        rows.append(f"{w} {delay_ms:.2f} {quality:.3f}")
        if quality > 0.5:
            delays.append(delay_ms)
        if w < 10 or quality <= 0.5:
            print(f"{w:6d}  {delay_ms:8.1f}  {quality:5.2f}")
    # The server's log times count from its start; those of its first seconds with kypsnow are the
    # settling of its sink.
    settled = started - servers.pulse_started + SETTLED_AFTER_S
    if args.out:
        with open(args.out, "w") as f:
            f.write("second delay_ms match\n" + "\n".join(rows) + "\n")
    underrun_lines = []
    for line in log.splitlines():
        stamp = re.match(r"\(\s*([\d.]+)\|", line)
        if "Implicit underrun" in line and stamp and float(stamp.group(1)) > settled:
            underrun_lines.append(line)
    underruns = len(underrun_lines)
    for line in underrun_lines[:5]:
        print("server:", line[:120])
    print(stats.strip())
    if delays:
        d = np.array(delays)
        print(f"delay over {len(d)} seconds of music: {d.min():.1f} to {d.max():.1f} ms, quartiles "
              f"{np.percentile(d, 25):.1f} / {np.median(d):.1f} / {np.percentile(d, 75):.1f} ms")
    print(f"the server named {underruns} underruns of the stream from {SETTLED_AFTER_S:.0f} s after kypsnow's start "
          f"on; load average {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
