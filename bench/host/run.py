#!/usr/bin/env python3
"""Desktop host benchmark: cold start to the main page's load-finished, and the memory of the
host and its WebKit processes once loaded, beside a bare WebKitGTK window loading the same page.

    xvfb-run -a -s "-screen 0 1920x1080x24" python3 bench/host/run.py [--runs 7]

(any X display will do). Needs `make build` first; builds the bare window program itself.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
HOST = os.path.join(ROOT, "build", "bin", "velora")
UI = os.path.join(ROOT, "build", "ui")
BARE_SOURCE = os.path.join(ROOT, "bench", "host", "bare_window.cpp")
BARE = os.path.join(ROOT, "build", "bench", "host", "bare-window")
SETTLE_SECONDS = 2.0


def build_bare():
    if os.path.exists(BARE) and os.path.getmtime(BARE) >= os.path.getmtime(BARE_SOURCE):
        return
    os.makedirs(os.path.dirname(BARE), exist_ok=True)
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "webkit2gtk-4.1", "gtk+-3.0"],
                           check=True, capture_output=True, text=True).stdout.split()
    subprocess.run(["g++", "-std=c++20", "-O2", BARE_SOURCE, "-o", BARE, *flags], check=True)


def children(pid):
    found = []
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/children" % (pid, task)) as f:
                found += [int(c) for c in f.read().split()]
        except OSError:
            pass
    return found


def process_tree(pid):
    tree, todo = [], [pid]
    while todo:
        current = todo.pop()
        tree.append(current)
        todo += children(current)
    return tree


def memory_kib(pid):
    """PSS and RSS (KiB) of one process; PSS shares common libraries fairly between processes."""
    values = {}
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            parts = line.split()
            if parts[0] in ("Rss:", "Pss:"):
                values[parts[0]] = int(parts[1])
    return values.get("Pss:", 0), values.get("Rss:", 0)


def cpu_ms(pid):
    """User plus system time the process has used so far."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")


def name_of(pid):
    with open("/proc/%d/comm" % pid) as f:
        return f.read().strip()


def measure(command, marker, env):
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               text=True, start_new_session=True)
    loaded = None
    for line in process.stderr:
        if marker in line:
            loaded = time.monotonic() - start
            break
    if loaded is None:
        raise RuntimeError("%s never finished loading" % command[0])
    # CPU time up to the load is far less sensitive to other work on the machine than wall time.
    cpu = 0.0
    for pid in process_tree(process.pid):
        try:
            cpu += cpu_ms(pid)
        except OSError:
            pass
    time.sleep(SETTLE_SECONDS)
    usage = {}
    for pid in process_tree(process.pid):
        try:
            pss, rss = memory_kib(pid)
            name = name_of(pid)
        except OSError:
            continue
        if name in ("xdg-dbus-proxy", "bwrap"):
            continue
        total = usage.setdefault(name, [0, 0])
        total[0] += pss
        total[1] += rss
    os.killpg(process.pid, signal.SIGTERM)
    process.wait()
    return loaded * 1000, cpu, usage


def fresh_env(root):
    env = dict(os.environ)
    home = tempfile.mkdtemp(dir=root)
    env.update({"HOME": home, "XDG_DATA_HOME": os.path.join(home, "data"),
                "XDG_CACHE_HOME": os.path.join(home, "cache"),
                "XDG_CONFIG_HOME": os.path.join(home, "config"),
                "VELORA_REPORT_LOAD": "1", "NO_AT_BRIDGE": "1"})
    return env


def summary(label, runs):
    times = [t for t, _, _ in runs]
    cpu = [c for _, c, _ in runs]
    pss = [sum(v[0] for v in usage.values()) / 1024 for _, _, usage in runs]
    rss = [sum(v[1] for v in usage.values()) / 1024 for _, _, usage in runs]
    host_pss = [sum(v[0] for n, v in usage.items() if not n.startswith("WebKit")) / 1024
                for _, _, usage in runs]
    web_pss = [sum(v[0] for n, v in usage.items() if n.startswith("WebKit")) / 1024
               for _, _, usage in runs]
    row = {
        "start_ms": statistics.median(times),
        "cpu_ms": statistics.median(cpu),
        "pss_mib": statistics.median(pss),
        "rss_mib": statistics.median(rss),
        "host_pss_mib": statistics.median(host_pss),
        "web_pss_mib": statistics.median(web_pss),
    }
    print("%-12s start %7.1f ms (CPU %6.1f ms)   PSS %6.1f MiB (program %5.1f + WebKit %5.1f)"
          "   RSS %6.1f MiB"
          % (label, row["start_ms"], row["cpu_ms"], row["pss_mib"], row["host_pss_mib"],
             row["web_pss_mib"], row["rss_mib"]))
    return row


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    if not os.path.exists(HOST):
        sys.exit("build/bin/velora is missing: run `make build` first")
    build_bare()
    page = "file://" + os.path.join(UI, "index.html")
    root = tempfile.mkdtemp(prefix="velora-bench-")
    host_runs, bare_runs = [], []
    try:
        measure([BARE, page], "load-finished", fresh_env(root))  # warm the system's file cache
        for _ in range(args.runs):
            bare_runs.append(measure([BARE, page], "load-finished", fresh_env(root)))
            host_runs.append(measure([HOST], "ana sayfa yuklendi", fresh_env(root)))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print("median of %d cold starts each (fresh profile every run), memory %.0f s after load"
          % (args.runs, SETTLE_SECONDS))
    bare = summary("bare window", bare_runs)
    host = summary("velora", host_runs)
    print("ratio        start %.2fx (CPU %.2fx)   PSS %.2fx   RSS %.2fx"
          % (host["start_ms"] / bare["start_ms"], host["cpu_ms"] / bare["cpu_ms"],
             host["pss_mib"] / bare["pss_mib"], host["rss_mib"] / bare["rss_mib"]))


if __name__ == "__main__":
    main()
