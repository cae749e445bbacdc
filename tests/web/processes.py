"""The CPU time of Chromium's processes, from /proc."""

import os
import re


def process_kind(pid):
    """The kind of one of Chromium's processes, from its command line:
    browser, renderer, gpu-process, utility:audio, ..."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            arguments = f.read().split(b"\0")
    except OSError:
        return None
    # Chromium rewrites its children's command lines into one blank-separated text.
    text = b" ".join(arguments).decode(errors="replace")
    kind = re.search(r"--type=(\S+)", text)
    sub = re.search(r"--utility-sub-type=([^.\s]+)", text)
    kind = kind.group(1) if kind else "browser"
    return f"{kind}:{sub.group(1)}" if sub else kind


def tree_cpu_seconds(root):
    """User and system CPU seconds so far of a process and of each of its
    descendants: {pid: seconds}."""
    ticks = os.sysconf("SC_CLK_TCK")
    children, used = {}, {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(name))
        used[int(name)] = (int(fields[11]) + int(fields[12])) / ticks
    tree, todo = {}, [root]
    while todo:
        pid = todo.pop()
        todo += children.get(pid, [])
        tree[pid] = used.get(pid, 0.0)
    return tree



def thread_runs(pid):
    """For each of a process's threads, summed by the thread's name: its CPU
    seconds so far and how many times it was put on a CPU (its wake-ups and
    preemptions), from schedstat: {name: (seconds, runs)}."""
    used = {}
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return used
    for tid in tasks:
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                on_cpu, _, runs = (int(v) for v in f.read().split())
        except (OSError, ValueError):
            continue
        seconds, count = used.get(name, (0.0, 0))
        used[name] = (seconds + on_cpu / 1e9, count + runs)
    return used
