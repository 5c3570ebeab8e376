#!/usr/bin/env python3
"""Adds and reads per second of RmsBench on vmrun, the median of a few runs in fresh
folders, with the machine's load. With RMS_BENCH_PREVIOUS_VMRUN naming the vmrun of an
earlier build, both run in turn in the same minutes, pinned to one core, and the
previous figure is printed beside each.

    rms_bench.py VMRUN CLASSES
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROUNDS = 5


def one_run(vmrun, classes, core):
    folder = tempfile.mkdtemp(prefix="rms_bench_")
    try:
        pin = ["taskset", "-c", str(core)] if shutil.which("taskset") else []
        out = subprocess.run(pin + [vmrun, "-classpath", classes, "RmsBench"], env=dict(os.environ,
                             QUOR_APP_FOLDER=folder), capture_output=True, text=True, timeout=300).stdout
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return [int(n) for n in re.findall(r"^(?:adds|reads) per second: (\d+)", out, re.M)]


def median(values):
    return sorted(values)[len(values) // 2]


def main():
    vmrun, classes = sys.argv[1], sys.argv[2]
    previous = os.environ.get("RMS_BENCH_PREVIOUS_VMRUN")
    core = max(os.sched_getaffinity(0))
    builds = {"this": vmrun, "previous": previous} if previous else {"this": vmrun}
    figures = {name: [] for name in builds}
    for _ in range(ROUNDS):
        for name, binary in builds.items():
            figures[name].append(one_run(binary, classes, core))
    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    for i, what in enumerate(("adds", "reads")):
        line = "%s per second: %d" % (what, median([run[i] for run in figures["this"]]))
        if previous:
            line += " (previous build: %d)" % median([run[i] for run in figures["previous"]])
        print(line)
    print("median of %d runs%s, load average %s" % (ROUNDS, ", both builds in turn on core %d" % core
                                                     if previous else "", load))


if __name__ == "__main__":
    main()
