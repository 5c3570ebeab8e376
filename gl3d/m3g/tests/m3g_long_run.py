#!/usr/bin/env python3
"""Runs M3gLongRun under vmrun in a 1 MB heap: 200,000 objects created and dropped and
400 loads of the every-chunk file, far more than a per-object leak could survive.

usage: m3g_long_run.py VMRUN CLASSES"""
import os
import shutil
import subprocess
import sys
import tempfile

import m3g_milestone

CREATIONS, LOADS = 200000, 400


def main():
    vmrun, classes = sys.argv[1:3]
    work = tempfile.mkdtemp(prefix="m3g_long_run_")
    try:
        shutil.copytree(classes, os.path.join(work, "classes"))
        os.makedirs(os.path.join(work, "classes", "m3g"))
        with open(os.path.join(work, "classes", "m3g", "all.m3g"), "wb") as f:
            f.write(m3g_milestone.files()["all.m3g"])
        run = subprocess.run([vmrun, "-heapsize", "1m", "-classpath", os.path.join(work, "classes"), "M3gLongRun",
                              str(CREATIONS), str(LOADS), "/m3g/all.m3g"],
                             capture_output=True, text=True, timeout=280)
    finally:
        shutil.rmtree(work)
    # The every-chunk file has three roots: an image, a fog and the world.
    want = "created %d loaded %d roots %d" % (CREATIONS, LOADS, LOADS * 3)
    if run.returncode != 0 or want not in run.stdout.splitlines():
        print("vmrun exited with %d, expected the line %r\nstdout:\n%s\nstderr:\n%s"
              % (run.returncode, want, run.stdout[-2000:], run.stderr[-2000:]))
        return 1
    print(want)
    return 0


if __name__ == "__main__":
    sys.exit(main())
