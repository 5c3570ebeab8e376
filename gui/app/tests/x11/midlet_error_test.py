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
import os
import shutil
import subprocess
import sys
import tempfile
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


def start(bin_dir, jar, test_project, work, screen, fail_in):
    folder = tempfile.mkdtemp(prefix=fail_in + "_", dir=work)
    jad = x11_emulator.write_descriptor(folder, jar, "Failing", "Quor", "1.0", "FailingMidlet",
                                        "Fail-In: %s\n" % fail_in)
    emulator = x11_emulator.Emulator(bin_dir, screen, work)
    subprocess.run([test_project, emulator.program, "console-log", "untrusted"], check=True, timeout=60)
    emulator.start("-direct", jad)
    return emulator


def failing_start(bin_dir, jar, test_project, work, screen):
    emulator = start(bin_dir, jar, test_project, work, screen, "startApp")
    expected = ["FailingMidlet.startApp: java.lang.Error: startApp fails on purpose\n",
                "\tat FailingMidlet.startApp(+",
                "--- FailingMidlet.startApp threw java.lang.Error: startApp fails on purpose: "
                "the application was ended.\n"]
    try:
        if not wait_log(emulator, expected, 90):
            return "after an Error from startApp the console did not show %r:\n%s\nstderr:\n%s" % (
                expected, emulator.console(), emulator.stderr())
        return None
    finally:
        emulator.close(keep=False)


def failing_handler(bin_dir, jar, test_project, work, screen):
    emulator = start(bin_dir, jar, test_project, work, screen, "keyPressed")
    try:
        box = emulator.wait_for_colour(x11_emulator.BLUE, 90)
        if not box:
            return "the application's screen never showed; stderr:\n" + emulator.stderr()
        emulator.click(box)  # the LCD window takes the keyboard
        time.sleep(0.5)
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
    finally:
        emulator.close(keep=False)


def main():
    bin_dir, jar, test_project = (os.path.abspath(a) for a in sys.argv[1:4])
    x11_emulator.require_tools()
    work = os.path.abspath(tempfile.mkdtemp(prefix="midlet_error_", dir=os.path.dirname(jar)))
    screen = x11_emulator.Screen()
    try:
        for case in (failing_start, failing_handler):
            problem = case(bin_dir, jar, test_project, work, screen)
            if problem:
                print(problem)
                return 1
        print("an Error from startApp ended the MIDlet with the manager's notice; the event thread "
              "reported each Throwable of the handler and went on")
        shutil.rmtree(work, ignore_errors=True)
        return 0
    finally:
        screen.close()


if __name__ == "__main__":
    sys.exit(main())
