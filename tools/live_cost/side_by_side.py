#!/usr/bin/env python3
"""The live window's whole cost beside DOSBox's, as a user's machine pays it.

Both programs run in one private X server (Xvfb) and, with sound, one private
PulseAudio server whose only sink is a null sink. DOSBox runs band.asm (mode
13h, a retrace wait, a 130-row band filled and 240 DAC bytes written every
frame, a key poll) with its sound to that server; kypsnow runs its demo after
the answers "n y" (without sound) or "y 7 2 y" (with sound, on PulseAudio).
Each is measured from /proc over SECONDS: its own process, the X server and
the sound server, in per cent of one core; then the total and the ratio of
the totals. kypsnow's threads are shown one by one. The two programs take
turns at going first from run to run, as the load of the machine drifts.

usage: side_by_side.py KYPSNOW [--runs N] [--seconds S] [--sound 0,1]
                              [--env NAME=VALUE ...]
Needs Debian's xvfb, xdotool, x11-utils, nasm, dosbox, pulseaudio and
pulseaudio-utils.
"""

import argparse
import os
import signal
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
HZ = os.sysconf("SC_CLK_TCK")
SETTLE_S = 1.5  # after the program is under way, before the measuring starts
KEY_GAP_S = 0.3


def ticks(path):
    """utime + stime of a /proc stat file, 0 once it is gone."""
    try:
        with open(path) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0
    return int(fields[11]) + int(fields[12])


def thread_ticks(pid):
    out = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return out
    for tid in tids:
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
        except OSError:
            continue
        out[(tid, name)] = ticks(f"/proc/{pid}/task/{tid}/stat")
    return out


def wait_until(check, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if check():
            return True
        time.sleep(0.1)
    return False


def quiet(cmd, env=None):
    return subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


class Servers:
    """A private X server and, with sound, a private PulseAudio server."""

    def __init__(self, work, sound, pulse_debug=False):
        self.work = work
        self.procs = []
        number = 200 + random.randrange(50)
        while os.path.exists(f"/tmp/.X{number}-lock"):
            number += 1
        self.display = f":{number}"
        self.x = self._start(["Xvfb", self.display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                              "-noreset"], os.environ)
        self.env = dict(os.environ, DISPLAY=self.display)
        self.pulse = None
        if sound:
            runtime = os.path.join(work, "pulse")
            os.mkdir(runtime)
            socket = os.path.join(runtime, "native")
            penv = dict(os.environ, HOME=runtime, XDG_RUNTIME_DIR=runtime, PULSE_RUNTIME_PATH=runtime)
            self.pulse_started = time.monotonic()
            self.pulse = self._start(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                      "--use-pid-file=no", "-L", "module-null-sink sink_name=null", "-L",
                                      f"module-native-protocol-unix socket={socket} auth-anonymous=1"]
                                     + (["--log-level=debug", "--log-time=1", "--log-target=file:" + os.path.join(work, "pulse.log")]
                                        if pulse_debug else []), penv)
            self.env.update(PULSE_SERVER=f"unix:{socket}", PULSE_RUNTIME_PATH=runtime)
            if not wait_until(lambda: quiet(["pactl", "info"], self.env), 10):
                sys.exit("side_by_side: the sound server did not start")
        if not wait_until(lambda: quiet(["xdpyinfo"], self.env), 10):
            sys.exit("side_by_side: the X server did not start")

    def _start(self, cmd, env):
        p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(p)
        return p

    def close(self):
        for p in reversed(self.procs):
            p.terminate()
        for p in self.procs:
            p.wait()


def measure(proc, servers, seconds):
    """Shares of one core over `seconds`: process, X server, sound server and each thread."""
    pid = proc.pid
    pulse = servers.pulse.pid if servers.pulse else None
    a, x, p, t0 = ticks(f"/proc/{pid}/stat"), ticks(f"/proc/{servers.x.pid}/stat"), \
        ticks(f"/proc/{pulse}/stat") if pulse else 0, thread_ticks(pid)
    w0 = time.monotonic()
    time.sleep(seconds)
    b, y, q, t1 = ticks(f"/proc/{pid}/stat"), ticks(f"/proc/{servers.x.pid}/stat"), \
        ticks(f"/proc/{pulse}/stat") if pulse else 0, thread_ticks(pid)
    span = (time.monotonic() - w0) * HZ
    share = lambda before, after: 100.0 * (after - before) / span
    threads = {}
    for key, end in t1.items():
        name = key[1]
        threads[name] = threads.get(name, 0.0) + share(t0.get(key, 0), end)
    return {"process": share(a, b), "x": share(x, y), "sound": share(p, q), "threads": threads,
            "alive": proc.poll() is None}


def stop(proc):
    proc.terminate()
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def run_dosbox(servers, work, sound, seconds):
    program = os.path.join(work, "BAND.COM")
    if not os.path.exists(program):
        subprocess.run(["nasm", "-f", "bin", os.path.join(HERE, "band.asm"), "-o", program], check=True)
    # DOSBox's SDL 1.2 names PulseAudio "pulse".
    env = dict(servers.env, HOME=work, SDL_AUDIODRIVER="pulse" if sound else "dummy")
    proc = subprocess.Popen(["dosbox", "BAND.COM", "-exit"], cwd=work, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    time.sleep(SETTLE_S)
    shares = measure(proc, servers, seconds)
    stop(proc)
    return shares


def run_kypsnow(servers, kypsnow, sound, seconds, extra_env):
    env = dict(servers.env, SDL_AUDIODRIVER="pulseaudio" if sound else "dummy", **extra_env)
    proc = subprocess.Popen([kypsnow], cwd=os.path.dirname(kypsnow), env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    found = subprocess.run(["timeout", "10", "xdotool", "search", "--sync", "--onlyvisible", "--name",
                            "^kypsnow$"], env=servers.env, capture_output=True, text=True)
    window = found.stdout.split()[0] if found.stdout.split() else None
    if window is None:
        stop(proc)
        sys.exit("side_by_side: kypsnow's window did not appear")
    time.sleep(0.5)
    for key in ("y 7 2 y" if sound else "n y").split():
        quiet(["xdotool", "key", "--window", window, key], servers.env)
        time.sleep(KEY_GAP_S)
    time.sleep(SETTLE_S)
    shares = measure(proc, servers, seconds)
    stop(proc)
    return shares


def total(s):
    return s["process"] + s["x"] + s["sound"]


def row(s):
    return f"{s['process']:5.1f} {s['x']:5.1f} {s['sound']:5.1f} {total(s):6.1f}"


def threads(s):
    named = sorted(s["threads"].items(), key=lambda kv: -kv[1])
    return ", ".join(f"{name} {share:.1f}" for name, share in named if share >= 0.05)


def main():
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended by SIGTERM"))  # the servers are still ended
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("kypsnow")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=8.0)
    parser.add_argument("--sound", default="0,1", help="which of 0 (no sound) and 1 (sound) to run")
    parser.add_argument("--env", action="append", default=[], help="NAME=VALUE for kypsnow only")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "xdpyinfo", "nasm", "dosbox", "pulseaudio", "pactl"):
        if shutil.which(tool) is None:
            sys.exit(f"side_by_side: {tool} is missing")
    kypsnow = os.path.abspath(args.kypsnow)
    extra_env = dict(e.split("=", 1) for e in args.env)
    print("per cent of one core: process, X server, sound server, total; load = 1-minute load average")
    print(f"{'sound run load':15} | {'DOSBox':^24} | {'kypsnow':^24} | ratio | kypsnow's threads")
    ratios = {}
    for sound in (int(s) for s in args.sound.split(",")):
        for run in range(args.runs):
            with tempfile.TemporaryDirectory() as work:
                servers = Servers(work, sound)
                try:
                    order = ["dosbox", "kypsnow"] if run % 2 == 0 else ["kypsnow", "dosbox"]
                    got = {}
                    for which in order:
                        if which == "dosbox":
                            got[which] = run_dosbox(servers, work, sound, args.seconds)
                        else:
                            got[which] = run_kypsnow(servers, kypsnow, sound, args.seconds, extra_env)
                finally:
                    servers.close()
            d, k = got["dosbox"], got["kypsnow"]
            ratio = total(k) / max(total(d), 0.1)
            ratios.setdefault(sound, []).append(ratio)
            load = os.getloadavg()[0]
            dead = "" if d["alive"] and k["alive"] else " (a program ended early!)"
            print(f"{sound:5} {run + 1:3} {load:5.1f} | {row(d)} | {row(k)} | {ratio:5.2f} | {threads(k)}{dead}",
                  flush=True)
    for sound, rs in ratios.items():
        print(f"sound {sound}: kypsnow / DOSBox total {min(rs):.2f} to {max(rs):.2f} over {len(rs)} runs")


if __name__ == "__main__":
    main()
