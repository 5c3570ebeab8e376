"""The console under a MIDlet that prints as fast as it can: 20,000 lines of 1,000
characters (ConsoleFloodMidlet's manifest) under vmrun and in the emulator, offscreen,
with the project's console log on. Prints each run's time (the MIDlet's own count from
its first line to its last, and the whole run's), the emulator's peak memory, and how
long after the MIDlet's last line the log had it all.

    python3 gui/app/bench/console_bench.py build/bin build/gui/app/bench/console_flood.jar \
        build/bin/tools/quor_test_project

A benchmark, not a test: the figures depend on the machine and its load.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "x11"))
import x11_emulator  # noqa: E402

DONE = re.compile(r"flood done (\d+) lines in (\d+) ms")


def vmrun(bin_dir, jar):
    started = time.monotonic()
    out = subprocess.run([os.path.join(bin_dir, "vmrun"), "-jar", jar, "javax.microedition.midlet.MIDlet",
                          "ConsoleFloodMidlet"], stdout=subprocess.PIPE, timeout=600).stdout.decode("latin-1")
    whole = time.monotonic() - started
    found = DONE.search(out)
    return int(found.group(2)) / 1000.0 if found else None, whole


def peak_memory_mb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return None


def emulator_run(bin_dir, jar, test_project, work):
    emulator = x11_emulator.Emulator(bin_dir, x11_emulator.Offscreen(), work)
    try:
        jad = x11_emulator.write_descriptor(work, jar, "Flood", "Quor", "1.0", "ConsoleFloodMidlet")
        emulator.use_test_project(test_project)
        started = time.monotonic()
        emulator.start("-direct", jad)
        if not emulator.wait_log("line 0 ", 120):
            return None
        first = time.monotonic()
        if not emulator.wait_log("flood done", 900):
            return None
        last = time.monotonic()
        found = DONE.search(emulator.log())
        memory = peak_memory_mb(emulator.process.pid)
        return int(found.group(2)) / 1000.0, last - first, last - started, memory
    finally:
        emulator.close()


def main():
    bin_dir, jar, test_project = (os.path.abspath(a) for a in sys.argv[1:4])
    work = tempfile.mkdtemp(prefix="console_bench_")
    try:
        print("load average before: %s" % open("/proc/loadavg").read().split()[0])
        midlet, whole = vmrun(bin_dir, jar)
        print("vmrun:    the MIDlet's 20,000 lines %.2f s (the whole run %.2f s)" % (midlet, whole))
        figures = emulator_run(bin_dir, jar, test_project, work)
        if not figures:
            print("emulator: the MIDlet did not finish")
            return 1
        midlet_e, logged, whole_e, memory = figures
        print("emulator: the MIDlet's 20,000 lines %.2f s (%.1fx vmrun's); first to last line in the log %.2f s;"
              " the whole run %.2f s; peak memory %.0f MB" % (midlet_e, midlet_e / midlet, logged, whole_e, memory))
        print("load average after: %s" % open("/proc/loadavg").read().split()[0])
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
