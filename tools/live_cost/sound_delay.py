#!/usr/bin/env python3
"""The live window's card-to-speaker delay, measured on a PulseAudio server.

kypsnow runs in a private X server, its sound going to a private PulseAudio
server whose only sink is a null sink; the sink's monitor is recorded, each
piece stamped with the steady clock as it arrives. kypsnow (KYPSNOW_STATS=1)
says at its end on that clock when its card played its first sample and
when its last one ended, and how many it played: the card's own clock, gaps
between transfers included (some 150 parts per million). It also counts its
own underruns and cut-backs. kypsnow-record, given the same answers, writes
the very samples the card played. Each second of the monitor is matched
against the card's samples (cross-correlation): the offset found, with the
two clocks, is that second's delay from the card to the sink, where a real
sink would hand the sound to its speaker. The monitor's clock is taken from
the least late arrivals within 10 s of each second.

The answers come fast, "y 7 2 y" KEY_GAP seconds apart, so that the music
starts within the first two seconds of the audio device, while a PulseAudio
sink that was idle is still settling: it takes the stream's first buffer
and then asks for nothing for one to two seconds.

The sink's latency is kept near 5 ms by the recorder, so a sample's arrival
at the recorder is within about 5 ms of the sink's taking it. The server logs
at the debug level, where it names each underrun of a stream.

usage: sound_delay.py KYPSNOW [--seconds S] [--key-gap G] [--env NAME=VALUE] [--out FILE] [--display N]
Prints the delay's range and quartiles over the run, the first seconds one by
one, the server's underruns (all of them, and those from 3 s after kypsnow's start)
and kypsnow's own figures. Needs, beside those of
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
import side_by_side  # noqa: E402
from side_by_side import Servers, stop, quiet  # noqa: E402

RATE = 48_000
CARD_PERIOD_S = 100e-6  # 10,000 Hz
WINDOW_S = 1.0
MOST_DELAY_S = 0.5
SETTLED_AFTER_S = 3.0  # after kypsnow's start: the server's underruns from then on are also counted apart
LOCAL_S = 10.0  # the monitor's arrivals either side of a sample that its time is fitted to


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


class MonitorClock:
    """The steady-clock time of each monitor sample: from the least late arrivals within
    LOCAL_S of it, so that a sink clock that drifts from the steady clock is followed."""

    def __init__(self, arrivals):
        self.n = np.array([n for n, _ in arrivals], dtype=np.float64)
        self.start = np.array([t - n * 1e9 / RATE for n, t in arrivals], dtype=np.float64)

    def time_ns(self, n):
        lo, hi = np.searchsorted(self.n, [n - LOCAL_S * RATE, n + LOCAL_S * RATE])
        return float(self.start[lo:max(hi, lo + 1)].min()) + n * 1e9 / RATE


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
    # Normalised by each window's own energy: the largest raw correlation
    # can lie where the card was loudest (a repetition of the tune), not
    # where it matches best.
    ref64 = ref.astype(np.float64)
    sums = np.concatenate(([0.0], np.cumsum(ref64 * ref64)))
    window_energy = np.maximum(sums[span:] - sums[:-span], 0.0)[: len(corr)]
    energy = np.sqrt(np.sum(piece.astype(np.float64) ** 2) * window_energy)
    score = np.divide(corr, energy, out=np.zeros_like(corr, dtype=np.float64), where=energy > 0)
    k = int(np.argmax(score))
    return lo + k, float(score[k])


def main():
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended by SIGTERM"))  # the servers are still ended
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("kypsnow")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--key-gap", type=float, default=0.1)
    parser.add_argument("--env", action="append", default=[])
    parser.add_argument("--out", help="write each second's delay and match to this file")
    parser.add_argument("--display", type=int, help="the first X display number to try (default: from 200 to 249 at random)")
    args = parser.parse_args()
    side_by_side.first_display = args.display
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
            clock = MonitorClock(monitor.arrivals)
            err.seek(0)
            stats = err.read()
        finally:
            servers.close()
        log = open(os.path.join(work, "pulse.log"), errors="replace").read() if os.path.exists(
            os.path.join(work, "pulse.log")) else ""
    anchors = re.search(r"card's first sample at (\d+) ns on the steady clock, the end of its last at (\d+) "
                        r"ns, (\d+) samples", stats)
    if anchors is None:
        sys.exit("sound_delay: kypsnow did not say when its card played:\n" + stats)
    t_first, t_last, count = (int(g) for g in anchors.groups())
    # The card's own clock: its samples over the time they took, gaps between transfers included.
    card_rate = RATE * (count / ((t_last - t_first) / 1e9)) / 10_000.0
    span = int(WINDOW_S * RATE)
    most = int(MOST_DELAY_S * RATE)
    n_start = int((t_first - clock.time_ns(0)) * RATE / 1e9)
    delays = []
    rows = []
    windows = []
    print(f"the card played {count} samples at {card_rate / RATE * 10_000:.2f} Hz")
    print("second  delay ms  match")
    for w in range(int(args.seconds / WINDOW_S)):
        n0 = n_start + w * span
        if n0 < 0 or n0 + span > len(heard):
            continue
        heard_at = clock.time_ns(n0)
        j_zero = int((heard_at - t_first) * card_rate / 1e9)  # the card sample of that moment
        j, quality = best_match(heard, card, n0, j_zero, span, most)
        if j is None:
            continue
        delay_ms = (heard_at - (t_first + j * 1e9 / card_rate)) / 1e6
        rows.append(f"{w} {delay_ms:.2f} {quality:.3f}")
        windows.append((w, n0, heard_at, delay_ms, quality))
        if quality > 0.5:
            delays.append(delay_ms)
        if w < 10 or quality <= 0.5:
            print(f"{w:6d}  {delay_ms:8.1f}  {quality:5.2f}")
    # A second far from the others: is the sound there at the usual delay too (the music
    # repeats itself, and a window can match a repetition better), or did it jump?
    if delays:
        usual = float(np.median(delays))
        for w, n0, heard_at, delay_ms, quality in windows:
            if abs(delay_ms - usual) > 5.0:
                j_usual = int((heard_at - usual * 1e6 - t_first) * card_rate / 1e9)
                _, at_usual = best_match(heard, card, n0, j_usual, span, 0)
                print(f"second {w}: best match {quality:.2f} at {delay_ms:.1f} ms, {at_usual:.2f} at the usual "
                      f"{usual:.1f} ms")
    if args.out:
        with open(args.out, "w") as f:
            f.write("second delay_ms match\n" + "\n".join(rows) + "\n")
    # The server's log times count from its start; those of its first seconds with kypsnow are the
    # settling of its sink.
    settled = started - servers.pulse_started + SETTLED_AFTER_S
    underrun_times = []
    for line in log.splitlines():
        stamp = re.match(r"\(\s*([\d.]+)\|", line)
        if "Implicit underrun" in line and stamp:
            underrun_times.append(float(stamp.group(1)))
            if len(underrun_times) <= 5:
                print("server:", line[:120])
    underruns = len(underrun_times)
    after_settling = sum(1 for t in underrun_times if t > settled)
    print(stats.strip())
    if delays:
        d = np.array(delays)
        print(f"delay over {len(d)} seconds of music: {d.min():.1f} to {d.max():.1f} ms, quartiles "
              f"{np.percentile(d, 25):.1f} / {np.median(d):.1f} / {np.percentile(d, 75):.1f} ms")
    print(f"the server named {underruns} underruns of the stream, the start included, {after_settling} of them "
          f"from {SETTLED_AFTER_S:.0f} s after kypsnow's start on; load average {os.getloadavg()[0]:.1f}")

if __name__ == "__main__":
    main()
