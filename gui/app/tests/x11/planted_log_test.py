"""A FIFO planted at the project's console log (offscreen): the emulator does not wait on
it; stderr says the log file cannot be opened, and the application runs on.

    planted_log_test.py BIN_DIR JAR TEST_PROJECT

JAR is OptionPackMidlet's, which prints its lines at its start; TEST_PROJECT turns the
console log on.
"""
import functools
import os
import sys
import time

import x11_emulator


def check(jar, test_project, work, screen, emulator):
    emulator.use_test_project(test_project)
    log = os.path.join(emulator.project_folder(), "log.txt")
    if os.path.exists(log):
        os.remove(log)
    os.mkfifo(log)
    emulator.start("-direct", x11_emulator.write_descriptor(work, jar, "OptionPack", "Quor", "1.0", "OptionPackMidlet"))
    wanted = "console log file %s cannot be opened" % log
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and emulator.process.poll() is None:
        if wanted in emulator.stderr():
            break
        time.sleep(0.3)
    if wanted not in emulator.stderr():
        return "stderr lacks %r within 60 s:\n%s" % (wanted, emulator.stderr())
    if emulator.process.poll() is not None:
        return "the emulator ended:\n" + emulator.stderr()
    return None


def main():
    bin_dir, jar, test_project = (os.path.abspath(a) for a in sys.argv[1:4])
    return x11_emulator.run_session(bin_dir, os.path.dirname(jar), "planted_log_",
                                    functools.partial(check, jar, test_project),
                                    "the planted FIFO was refused and the emulator ran on",
                                    screen=x11_emulator.Offscreen)


if __name__ == "__main__":
    sys.exit(main())
