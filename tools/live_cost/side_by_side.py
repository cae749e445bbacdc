#!/usr/bin/env python3
"""The live window's whole cost beside DOSBox's, as a user's machine pays it.

Both programs run in one private X server (Xvfb) and, with sound, one private
PulseAudio server whose only sink is a null sink. DOSBox runs band.asm (mode
13h, a retrace wait, a 130-row band filled and 240 DAC bytes written every
frame, a key poll) with its sound to that server; kypsnow runs its demo after
the answers "n y" (without sound) or "y 7 2 y" (with sound, on PulseAudio).
Sound 2 is a user's machine with a sound server where the sound is declined:
both programs have the server, DOSBox plays its (silent) stream there as it
always does, and kypsnow is answered "n y"; it shows what the server still
spends for a program that plays nothing. The goal without sound is sound 0's.
Each is measured from /proc over SECONDS: its own process, the X server and
the sound server, in per cent of one core; then the total and the ratio of
the totals. kypsnow's threads are shown one by one. The two programs take
turns at going first from run to run, as the load of the machine drifts.

With --peer OTHER, a second kypsnow (another build, or the same one with
other --peer-env) runs in each run too, and its total is given against the
first one's: the lever's gain, measured under the same load.

usage: side_by_side.py KYPSNOW [--runs N] [--seconds S] [--sound 0,1]
                              [--env NAME=VALUE ...] [--peer OTHER]
                              [--peer-env NAME=VALUE ...] [--together] [--display N]
                              [--stats] [--wakeups]

With --stats each kypsnow runs with KYPSNOW_STATS=1, and what it then says
of its sound (the ring's waits, underruns, resets) is printed under its row:
the sound's health in the very configuration measured, where sound_delay.py
records the sink's monitor, which makes the sink wake more often.

With --wakeups each kypsnow's wake-ups a second (voluntary and involuntary
context switches from /proc/PID/task/*/status) are printed under its row,
thread by thread, with those of its X server and its sound server; for
kypsnow's threads also the run time a wake-up costs and the share of it
spent in the kernel (from /proc's stat, in ticks of 10 ms: coarse).

With --together the programs run at the same time, each in an X server and a
sound server of its own: their figures then share the very same moments of
the machine's load, which drifts too much on a shared machine for programs
measured one after another to compare closely.
Needs Debian's xvfb, xdotool, x11-utils, nasm, dosbox, pulseaudio and
pulseaudio-utils.
"""

import argparse
import contextlib
import os
import signal
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SETTLE_S = 1.5  # after the program is under way, before the measuring starts
KEY_GAP_S = 0.3


def task_ns(path):
    """The time a thread has run, in nanoseconds (its schedstat), 0 once it is gone."""
    try:
        with open(f"{path}/schedstat") as f:
            return int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return 0


def per_thread(pid, read):
    """read(the thread's /proc folder) -> (name, value) for each thread of `pid`, by (id, name); a
    thread that ends meanwhile is left out."""
    out = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task") if pid else []
    except OSError:
        return out
    for tid in tids:
        try:
            name, value = read(f"/proc/{pid}/task/{tid}")
        except (OSError, KeyError, ValueError, IndexError):
            continue
        out[(tid, name)] = value
    return out


def read_text(path):
    with open(path) as f:
        return f.read()


def thread_ns(pid):
    """Each thread's run time so far, by (id, name)."""
    return per_thread(pid, lambda path: (read_text(f"{path}/comm").strip(), task_ns(path)))


def switches(path):
    """A thread's name and context switches so far (voluntary and involuntary: its wake-ups)."""
    fields = dict(line.split(":", 1) for line in read_text(f"{path}/status").splitlines() if ":" in line)
    return fields["Name"].strip(), int(fields["voluntary_ctxt_switches"]) + int(fields["nonvoluntary_ctxt_switches"])


def thread_switches(pid):
    return per_thread(pid, switches)


def ticks(path):
    """A thread's name and its user and system time so far, in clock ticks."""
    text = read_text(f"{path}/stat")
    fields = text[text.rindex(")") + 2:].split()
    return text[text.index("(") + 1:text.rindex(")")], (int(fields[11]), int(fields[12]))


def thread_ticks(pid):
    return per_thread(pid, ticks)


def process_ns(pid):
    """The run time of a process's threads, in nanoseconds: to the nanosecond, where
    /proc's stat counts in ticks of 10 ms; a thread that ends meanwhile takes its time along."""
    return sum(thread_ns(pid).values()) if pid else 0


def wait_until(check, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if check():
            return True
        time.sleep(0.1)
    return False


def quiet(cmd, env=None):
    return subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


# The first X display number to try; None: one of :200 to :249 at random, so
# that two measurements at once rarely try the same ones.
first_display = None
# Where each kypsnow's stderr goes with --stats (by the name it runs under); None: nowhere.
stats_dir = None


class Servers:
    """A private X server and, with sound, a private PulseAudio server."""

    def __init__(self, work, sound, pulse_debug=False):
        self.work = work
        self.procs = []
        number = first_display if first_display is not None else 200 + random.randrange(50)
        while os.path.exists(f"/tmp/.X{number}-lock"):
            number += 1
        self.display = f":{number}"
        self.x = self._start(["Xvfb", self.display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                              "-noreset"], os.environ)
        self.env = dict(os.environ, DISPLAY=self.display)
        self.pulse = None
        if sound in (1, 2):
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


def snapshot(proc, servers):
    """The run time so far of the program, its X server, its sound server and each of its threads."""
    pulse = servers.pulse.pid if servers.pulse else None
    return {"process": process_ns(proc.pid), "x": process_ns(servers.x.pid), "sound": process_ns(pulse),
            "threads": thread_ns(proc.pid), "at": time.monotonic(),
            "ticks": thread_ticks(proc.pid),
            "switches": {"kypsnow": thread_switches(proc.pid), "X": thread_switches(servers.x.pid),
                         "sound server": thread_switches(pulse)}}


def shares(proc, before, after):
    """Shares of one core between two snapshots: process, X server, sound server and each thread."""
    span = (after["at"] - before["at"]) * 1e9
    share = lambda first, last: 100.0 * (last - first) / span
    threads = {}
    for key, end in after["threads"].items():
        name = key[1]
        threads[name] = threads.get(name, 0.0) + share(before["threads"].get(key, 0), end)
    wakes = {}
    for who, counts in after["switches"].items():
        per_thread = {}
        for key, end in counts.items():
            per_thread[key[1]] = per_thread.get(key[1], 0.0) + (end - before["switches"][who].get(key, 0)) * 1e9 / span
        wakes[who] = per_thread
    system_share = {}
    for key, (user, system) in after["ticks"].items():
        user0, system0 = before["ticks"].get(key, (0, 0))
        spent = (user - user0) + (system - system0)
        if spent > 0:
            system_share[key[1]] = 100.0 * (system - system0) / spent
    return {"process": share(before["process"], after["process"]), "x": share(before["x"], after["x"]),
            "wakes": wakes, "system_share": system_share,
            "sound": share(before["sound"], after["sound"]), "threads": threads, "alive": proc.poll() is None,
            "names": {name for _, name in after["threads"]}}


def measure(proc, servers, seconds):
    """Shares of one core over `seconds`."""
    before = snapshot(proc, servers)
    time.sleep(seconds)
    return shares(proc, before, snapshot(proc, servers))


def stop(proc):
    proc.terminate()
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def start_dosbox(servers, work, sound):
    program = os.path.join(work, "BAND.COM")
    if not os.path.exists(program):
        subprocess.run(["nasm", "-f", "bin", os.path.join(HERE, "band.asm"), "-o", program], check=True)
    # DOSBox's SDL 1.2 names PulseAudio "pulse".
    env = dict(servers.env, HOME=work, SDL_AUDIODRIVER="pulse" if sound else "dummy")
    proc = subprocess.Popen(["dosbox", "BAND.COM", "-exit"], cwd=work, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    time.sleep(SETTLE_S)
    return proc


def start_kypsnow(servers, kypsnow, sound, extra_env, which):
    env = dict(servers.env, SDL_AUDIODRIVER="pulseaudio" if sound else "dummy", **extra_env)
    err = subprocess.DEVNULL
    if stats_dir:
        env["KYPSNOW_STATS"] = "1"
        err = open(os.path.join(stats_dir, which), "w")
    proc = subprocess.Popen([kypsnow], cwd=os.path.dirname(kypsnow), env=env, stdout=subprocess.DEVNULL,
                            stderr=err)
    if err is not subprocess.DEVNULL:
        err.close()
    found = subprocess.run(["timeout", "10", "xdotool", "search", "--sync", "--onlyvisible", "--name",
                            "^kypsnow$"], env=servers.env, capture_output=True, text=True)
    window = found.stdout.split()[0] if found.stdout.split() else None
    if window is None:
        stop(proc)
        sys.exit("side_by_side: kypsnow's window did not appear")
    time.sleep(0.5)
    for key in ("y 7 2 y" if sound == 1 else "n y").split():
        quiet(["xdotool", "key", "--window", window, key], servers.env)
        time.sleep(KEY_GAP_S)
    time.sleep(SETTLE_S)
    return proc


def start(which, servers, work, sound, programs):
    if which == "dosbox":
        return start_dosbox(servers, work, sound)
    kypsnow, env = programs[which]
    return start_kypsnow(servers, kypsnow, sound, env, which)


def one_after_another(order, sound, seconds, programs):
    """Each program in turn, alone, in one X server and one sound server."""
    got = {}
    with tempfile.TemporaryDirectory() as work:
        servers = Servers(work, sound)
        try:
            for which in order:
                proc = start(which, servers, work, sound, programs)
                got[which] = measure(proc, servers, seconds)
                stop(proc)
        finally:
            servers.close()
    return got


def all_at_once(order, sound, seconds, programs):
    """All programs at the same time, each in an X server and a sound server of its own."""
    with contextlib.ExitStack() as stack:
        running = {}
        for which in order:
            work = stack.enter_context(tempfile.TemporaryDirectory())
            servers = Servers(work, sound)
            stack.callback(servers.close)
            proc = start(which, servers, work, sound, programs)
            stack.callback(stop, proc)
            running[which] = (proc, servers)
        before = {which: snapshot(proc, servers) for which, (proc, servers) in running.items()}
        time.sleep(seconds)
        after = {which: snapshot(proc, servers) for which, (proc, servers) in running.items()}
        return {which: shares(running[which][0], before[which], after[which]) for which in running}


def demo_missing(s):
    """A warning when kypsnow ran without its demo, as when no kypsnow.dat lies beside it: its
    process then hardly runs (the demo costs it half a per cent of a core and more)."""
    return "" if s["process"] >= 0.3 else " (hardly running: is kypsnow.dat beside the program?)"


def total(s):
    return s["process"] + s["x"] + s["sound"]


def row(s):
    return f"{s['process']:5.1f} {s['x']:5.1f} {s['sound']:5.1f} {total(s):6.1f}"


def sound_stats(which):
    """What kypsnow `which` said of its sound with --stats, once it has ended."""
    if not stats_dir:
        return ""
    try:
        with open(os.path.join(stats_dir, which)) as f:
            said = [line.split("stats: ", 1)[1].strip() for line in f if "stats: audio" in line]
    except OSError:
        said = []
    return "".join(f"{'':>15} | {line}\n" for line in said) or f"{'':>15} | (no sound statistics)\n"


def wakeups(s):
    """Wake-ups a second of the program, the X server and the sound server, and of their threads;
    for the program's threads also the run time each wake-up costs, in microseconds."""
    parts = []
    for who, per_thread in s["wakes"].items():
        if not per_thread:
            continue
        named = sorted(per_thread.items(), key=lambda kv: -kv[1])
        def one(name, rate):
            share = s["threads"].get(name) if who == "kypsnow" else None
            cost = f" x {share * 1e4 / rate:.0f} us" if share is not None and rate > 0 else ""
            if who == "kypsnow" and name in s["system_share"]:
                cost += f", {s['system_share'][name]:.0f} % in the kernel"
            return f"{name} {rate:.0f}{cost}"
        inner = ", ".join(one(name, rate) for name, rate in named if rate >= 0.5)
        parts.append(f"{who} {sum(per_thread.values()):.0f} ({inner})")
    total_rate = sum(sum(t.values()) for t in s["wakes"].values())
    return f"wake-ups a second {total_rate:.0f}: " + "; ".join(parts)


def threads(s):
    named = sorted(s["threads"].items(), key=lambda kv: -kv[1])
    return ", ".join(f"{name} {share:.1f}" for name, share in named if share >= 0.05)


def main():
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended by SIGTERM"))  # the servers are still ended
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("kypsnow")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=8.0)
    parser.add_argument("--sound", default="0,1", help="which of 0 (no sound), 1 (sound) and 2 (sound declined on a sound server) to run")
    parser.add_argument("--env", action="append", default=[], help="NAME=VALUE for kypsnow only")
    parser.add_argument("--peer", help="a second kypsnow, measured in the same runs")
    parser.add_argument("--display", type=int, help="the first X display number to try (default: from 200 to 249 at random)")
    parser.add_argument("--peer-env", action="append", default=[], help="NAME=VALUE for the peer only")
    parser.add_argument("--together", action="store_true",
                        help="run the programs at the same time, each with servers of its own")
    parser.add_argument("--stats", action="store_true", help="print what each kypsnow says of its sound")
    parser.add_argument("--wakeups", action="store_true",
                        help="print each kypsnow's wake-ups a second (context switches), with its servers'")
    args = parser.parse_args()
    global first_display, stats_dir
    first_display = args.display
    if args.stats:
        stats_dir = tempfile.mkdtemp(prefix="side_by_side_stats.")
    for tool in ("Xvfb", "xdotool", "xdpyinfo", "nasm", "dosbox", "pulseaudio", "pactl"):
        if shutil.which(tool) is None:
            sys.exit(f"side_by_side: {tool} is missing")
    kypsnow = os.path.abspath(args.kypsnow)
    extra_env = dict(e.split("=", 1) for e in args.env)
    peer = os.path.abspath(args.peer) if args.peer else None
    peer_env = dict(e.split("=", 1) for e in args.peer_env)
    print("per cent of one core: process, X server, sound server, total; load = 1-minute load average")
    print(f"{'sound run load':15} | {'DOSBox':^24} | {'kypsnow':^24} | ratio | kypsnow's threads")
    ratios = {}
    peer_ratios = {}
    for sound in (int(s) for s in args.sound.split(",")):
        for run in range(args.runs):
            order = ["dosbox", "kypsnow"] + (["peer"] if peer else [])
            order = order if run % 2 == 0 else order[::-1]
            programs = {"kypsnow": (kypsnow, extra_env), "peer": (peer, peer_env)}
            measure_runs = all_at_once if args.together else one_after_another
            got = measure_runs(order, sound, args.seconds, programs)
            d, k = got["dosbox"], got["kypsnow"]
            ratio = total(k) / max(total(d), 0.1)
            ratios.setdefault(sound, []).append(ratio)
            load = os.getloadavg()[0]
            dead = "" if d["alive"] and k["alive"] else " (a program ended early!)"
            dead += demo_missing(k)
            print(f"{sound:5} {run + 1:3} {load:5.1f} | {row(d)} | {row(k)} | {ratio:5.2f} | {threads(k)}{dead}",
                  flush=True)
            if args.wakeups:
                print(f"{'':>15} | {wakeups(k)}", flush=True)
            if sound:
                print(sound_stats("kypsnow"), end="", flush=True)
            if peer:
                e = got["peer"]
                peer_ratio = total(e) / max(total(d), 0.1)
                peer_ratios.setdefault(sound, []).append((peer_ratio, total(e) / max(total(k), 0.1)))
                dead = ("" if e["alive"] else " (the peer ended early!)") + demo_missing(e)
                print(f"{'peer':>15} | {'':24} | {row(e)} | {peer_ratio:5.2f} | {threads(e)}; "
                      f"peer / kypsnow {total(e) / max(total(k), 0.1):.2f}{dead}", flush=True)
                if args.wakeups:
                    print(f"{'':>15} | {wakeups(e)}", flush=True)
                if sound:
                    print(sound_stats("peer"), end="", flush=True)
    for sound, rs in ratios.items():
        print(f"sound {sound}: kypsnow / DOSBox total {min(rs):.2f} to {max(rs):.2f} over {len(rs)} runs")
        if sound in peer_ratios:
            ps = peer_ratios[sound]
            print(f"sound {sound}: peer / DOSBox total {min(p for p, _ in ps):.2f} to {max(p for p, _ in ps):.2f}, "
                  f"peer / kypsnow {min(q for _, q in ps):.2f} to {max(q for _, q in ps):.2f}")
    if stats_dir:
        shutil.rmtree(stats_dir, ignore_errors=True)


if __name__ == "__main__":
    main()
