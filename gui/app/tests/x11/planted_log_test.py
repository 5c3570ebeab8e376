"""A FIFO planted at the project's console log (offscreen): the emulator does not wait on
it; stderr says the log file cannot be opened, and the application runs on.

    planted_log_test.py BIN_DIR JAR TEST_PROJECT

JAR is OptionPackMidlet's, which prints its lines at its start; TEST_PROJECT turns the
console log on.
"""
import os
import shutil
import sys
import tempfile
import time

import x11_emulator


def main():
    bin_dir, jar, test_project = (os.path.abspath(a) for a in sys.argv[1:4])
    work = os.path.abspath(tempfile.mkdtemp(prefix="planted_log_", dir=os.path.dirname(jar)))
    emulator = x11_emulator.Emulator(bin_dir, x11_emulator.Offscreen(), work)
    try:
        emulator.use_test_project(test_project)
        log = os.path.join(emulator.project_folder(), "log.txt")
        if os.path.exists(log):
            os.remove(log)
        os.mkfifo(log)
        jad = x11_emulator.write_descriptor(work, jar, "OptionPack", "Quor", "1.0", "OptionPackMidlet")
        emulator.start("-direct", jad)
        wanted = "console log file %s cannot be opened" % log
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and emulator.process.poll() is None:
            if wanted in emulator.stderr():
                break
            time.sleep(0.3)
        if wanted not in emulator.stderr():
            print("stderr lacks %r within 60 s:\n%s" % (wanted, emulator.stderr()))
            return 1
        if emulator.process.poll() is not None:
            print("the emulator ended:\n" + emulator.stderr())
            return 1
        print("the planted FIFO was refused and the emulator ran on")
        shutil.rmtree(work, ignore_errors=True)
        return 0
    finally:
        emulator.close()


if __name__ == "__main__":
    sys.exit(main())
