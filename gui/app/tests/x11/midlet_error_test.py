"""An application that throws, on the emulator as a developer runs it: an Error from
startApp ends the MIDlet and the manager says why on the console (and in a dialog on the
LCD); Throwables that a key handler throws, a NullPointerException and an Error, are each
reported with their stack trace ("at Class.method(+offset)") while the event thread goes
on to the next key.

    midlet_error_test.py BIN_DIR JAR TEST_PROJECT

FailingMidlet fails where its descriptor's Fail-In attribute says; its key handler turns
the screen green at the third press. TEST_PROJECT turns the console log on and the
Untrusted domain for every install.
"""
import functools
import os
import sys
import time

import x11_emulator



def wait_log(emulator, texts, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        log = emulator.console()
        if all(text in log for text in texts):
            return True
        time.sleep(0.3)
    return False


def start(jar, test_project, work, emulator, fail_in):
    jad = x11_emulator.write_descriptor(work, jar, "Failing", "Quor", "1.0", "FailingMidlet",
                                        "Fail-In: %s\n" % fail_in)
    emulator.use_test_project(test_project)
    emulator.start("-direct", jad)


def failing_start(jar, test_project, work, screen, emulator):
    start(jar, test_project, work, emulator, "startApp")
    expected = ["FailingMidlet.startApp: java.lang.Error: startApp fails on purpose\n",
                "\tat FailingMidlet.startApp(+",
                "--- FailingMidlet.startApp threw java.lang.Error: startApp fails on purpose: "
                "the application was ended.\n"]
    if not wait_log(emulator, expected, 90):
        return "after an Error from startApp the console did not show %r:\n%s\nstderr:\n%s" % (
            expected, emulator.console(), emulator.stderr())
    return None


def failing_handler(jar, test_project, work, screen, emulator):
    start(jar, test_project, work, emulator, "keyPressed")
    if not emulator.click_lcd():
        return "the application's screen never showed; stderr:\n" + emulator.stderr()
    expected = [
        ["press 1\n", "Uncaught exception in event thread: java.lang.NullPointerException",
         "\tat FailingMidlet$Presses.keyPressed(+"],
        ["press 2\n", "Uncaught exception in event thread: java.lang.Error: the handler fails on purpose\n"],
    ]
    for press, texts in enumerate(expected, 1):
        start_at = len(emulator.console())
        screen.xdotool("key", "1")
        if not wait_log(emulator, texts, 15):
            return "press %d: the console did not show %r:\n%s" % (press, texts, emulator.console()[start_at:])
        if emulator.console()[start_at:].count("\tat FailingMidlet$Presses.keyPressed(+") != 1:
            return "press %d: no one stack trace of the handler:\n%s" % (press, emulator.console()[start_at:])
    screen.xdotool("key", "1")
    if not emulator.wait_for_verdict():
        return "the third press did not turn the screen green (the screen is in %s):\n%s" % (
            emulator.shot, emulator.console())
    return None


# Each case on an emulator and a screen of its own, and what it shows when it passes.
CASES = [(failing_start, "an Error from startApp ended the MIDlet with the manager's notice"),
         (failing_handler, "the event thread reported each Throwable of the handler and went on")]


def main():
    bin_dir, jar, test_project = (os.path.abspath(a) for a in sys.argv[1:4])
    for case, passed in CASES:
        status = x11_emulator.run_session(bin_dir, os.path.dirname(jar), "midlet_error_",
                                          functools.partial(case, jar, test_project), passed)
        if status:
            return status
    return 0


if __name__ == "__main__":
    sys.exit(main())
