#!/usr/bin/env python3
"""Measures start-up time and idle memory of talvora-pos and of the bare
WebKitGTK window; see run.sh. Both programs append {"painted_us": N} to their
--test-report file when the first frame after load-finished is painted
(CLOCK_MONOTONIC, the clock of time.monotonic_ns here).

Usage: measure.py TALVORA_POS BENCH_STARTUP_BARE RUNS
"""
import json
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

IDLE_SECONDS = 3.0
DEADLINE = 30.0


def children_of(pid):
    kids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:  # ppid
            kids.append(int(entry))
    return kids


def tree(pid):
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children_of(p))
    return found


def memory_kib(pid):
    """(RSS, PSS) in KiB summed over the process and its descendants; PSS None where unreadable."""
    rss, pss = 0, 0
    for p in tree(pid):
        try:
            with open(f"/proc/{p}/status") as f:
                rss += next(int(l.split()[1]) for l in f if l.startswith("VmRSS:"))
        except (OSError, StopIteration):
            pass
        if pss is not None:
            try:
                with open(f"/proc/{p}/smaps_rollup") as f:
                    pss += next(int(l.split()[1]) for l in f if l.startswith("Pss:"))
            except (OSError, StopIteration):
                pss = None
    return rss, pss


PHASES = ["navigation_us", "committed_us", "finished_us", "painted_us"]
PHASE_NAMES = ["before navigation", "to first bytes", "to load finished", "to painted frame"]


def one_run(command, folder, name):
    report = os.path.join(folder, name + ".json")
    started = time.monotonic_ns()
    proc = subprocess.Popen(command + ["--test-report", report], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        end = time.monotonic() + DEADLINE
        line = ""
        while not line.endswith("\n"):
            if time.monotonic() > end or proc.poll() is not None:
                raise RuntimeError(f"{command[0]} gave no report")
            time.sleep(0.005)
            try:
                with open(report) as f:
                    line = f.readline()
            except FileNotFoundError:
                pass
        report = json.loads(line)
        painted_ms = (report["painted_us"] * 1000 - started) / 1e6
        # Phases: exec to navigation, to the page's first bytes, to its load, to the painted frame.
        marks = [started / 1000] + [report.get(k, report["painted_us"]) for k in PHASES]
        phases = [(marks[i + 1] - marks[i]) / 1000 for i in range(len(PHASES))]
        time.sleep(IDLE_SECONDS)
        rss, pss = memory_kib(proc.pid)
        return painted_ms, rss, pss, phases
    finally:
        proc.send_signal(signal.SIGTERM)
        proc.wait()


def main():
    shell, bare, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    results = {"talvora-pos": [], "bare WebKitGTK": []}
    with tempfile.TemporaryDirectory(prefix="talvora-bench-") as folder:
        for i in range(runs):
            data = os.path.join(folder, f"data{i}")
            results["talvora-pos"].append(one_run([shell, "--data-dir", data], folder, f"shell{i}"))
            results["bare WebKitGTK"].append(one_run([bare], folder, f"bare{i}"))

    med = {}
    for name, rows in results.items():
        pss = [r[2] for r in rows if r[2] is not None]
        med[name] = (statistics.median(r[0] for r in rows), statistics.median(r[1] for r in rows) / 1024,
                     statistics.median(pss) / 1024 if len(pss) == len(rows) else None)
    print(f"startup: exec to first painted frame, median of {runs}")
    for name, (ms, _, _) in med.items():
        print(f"  {name:<16} {ms:8.1f} ms")
    print(f"phases, median of {runs} (ms)")
    for name, rows in results.items():
        cells = "  ".join(f"{label} {statistics.median(r[3][i] for r in rows):6.1f}" for i, label in enumerate(PHASE_NAMES))
        print(f"  {name:<16} {cells}")
    print(f"memory: process tree {IDLE_SECONDS:.0f} s after paint, median of {runs}")
    for name, (_, rss, pss) in med.items():
        print(f"  {name:<16} RSS {rss:7.1f} MiB   PSS " + (f"{pss:7.1f} MiB" if pss is not None else "n/a"))
    s, b = med["talvora-pos"], med["bare WebKitGTK"]
    ratios = f"ratio talvora-pos/bare: startup {s[0] / b[0]:.2f}  rss {s[1] / b[1]:.2f}"
    if s[2] is not None and b[2] is not None:
        ratios += f"  pss {s[2] / b[2]:.2f}"
    print(ratios)


if __name__ == "__main__":
    main()
