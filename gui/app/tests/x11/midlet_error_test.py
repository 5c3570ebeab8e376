"""An application that throws, on the emulator as a developer runs it: an Error from
startApp ends the MIDlet and the manager says why on the console and in an OK dialog on
the LCD; so does an Error or a RuntimeException from pauseApp (the suspend key F5) and
from destroyApp (the end key F6, then Yes to "Quit?"), after which the manager's menu
launches the application again. Throwables that a key handler throws, a
NullPointerException and an Error, are each reported with their stack trace ("at
Class.method(+offset)") while the event thread goes on to the next key.

    midlet_error_test.py BIN_DIR JAR TEST_PROJECT

FailingMidlet fails where its descriptor's Fail-In attribute says; its key handler turns
the screen green at the third press. TEST_PROJECT turns the console log on and the
Untrusted domain for every install.
"""
import functools
import os
import sys
import time

import numpy

import x11_emulator

# The manager's screens as the 16-bit LCD shows them: a dialog's ground, its selected row
# and an unselected one (the No of a yes-no question), and the menu.
DIALOG, SELECTED, ROW, MENU = (128, 96, 128), (224, 208, 176), (208, 192, 176), (200, 200, 96)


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




class Lcd:
    """The LCD window's part of the screen, found from the application's blue screen."""

    def __init__(self, screen, box):
        self.screen, self.box = screen, box

    def picture(self):
        left, top, right, bottom = self.box
        return self.screen.grab()[top:bottom + 1, left:right + 1]

    def shows(self, *colours, without=None):
        picture = self.picture()
        found = all(x11_emulator.find_colour(picture, rgb, least=400) is not None for rgb in colours)
        return found and (without is None or x11_emulator.find_colour(picture, without, least=400) is None)

    def ok_dialog(self):
        """A dialog with its one row selected and no other row: the manager's notice."""
        return self.shows(DIALOG, SELECTED, without=ROW)

    def key_changes(self, key):
        before = self.picture()
        self.screen.xdotool("key", key)
        return x11_emulator.wait_until(lambda: not numpy.array_equal(self.picture(), before), 20)


def failure_told(emulator, lcd, call, kind):
    """The console's trace and notice of `call` throwing `kind`, and the notice's OK dialog
    on the LCD; None when both came, else what did not."""
    message = "%s fails on purpose" % call
    expected = ["FailingMidlet.%s: %s: %s\n" % (call, kind, message), "\tat FailingMidlet.%s(+" % call,
                "--- FailingMidlet.%s threw %s: %s: the application was ended.\n" % (call, kind, message)]
    if not wait_log(emulator, expected, 90):
        return "after %s from %s the console did not show %r:\n%s\nstderr:\n%s" % (
            kind, call, expected, emulator.console(), emulator.stderr())
    if lcd and not x11_emulator.wait_until(lcd.ok_dialog, 20):
        shot = os.path.join(emulator.folder, "screen.png")
        emulator.screen.save(shot)
        return "after %s from %s the LCD showed no OK dialog (the screen is in %s)" % (kind, call, shot)
    return None


def failing_start(jar, test_project, work, screen, emulator):
    start(jar, test_project, work, emulator, "startApp")
    problem = failure_told(emulator, None, "startApp", "java.lang.Error")
    if problem:
        return problem
    # The notice's OK dialog fills the LCD, which this run has not found yet: the dialog's
    # ground shows on the screen, with its one selected row and no other.
    if not x11_emulator.wait_until(lambda: x11_emulator.find_colour(screen.grab(), DIALOG, least=4000), 20):
        return "after an Error from startApp no dialog showed"
    box = x11_emulator.find_colour(screen.grab(), DIALOG, least=4000)
    if not Lcd(screen, box).ok_dialog():
        return "after an Error from startApp the dialog was no OK dialog"
    return None


def relaunched(emulator, lcd):
    """The notice's OK, then the menu's Launch (its fifth row; the suite is the only
    application): the application's blue screen again, with a second "startApp"."""
    screen = lcd.screen
    screen.xdotool("key", "Return")
    if not x11_emulator.wait_until(lambda: lcd.shows(MENU), 30):
        return "the manager's menu did not follow the notice"
    for key in ("Down", "Down", "Down", "Down", "Return"):
        if not lcd.key_changes(key):
            return "the manager's menu did not take the key " + key
    screen.xdotool("key", "Return")
    def ran_again():
        return lcd.shows(x11_emulator.BLUE) and emulator.console().count("startApp\n") == 2

    if not x11_emulator.wait_until(ran_again, 60):
        return "the application did not run again from the menu:\n" + emulator.console()
    return None


def failing_life_cycle(call, kind, jar, test_project, work, screen, emulator):
    """pauseApp or destroyApp throws `kind`: the MIDlet is ended with the notice, and
    the menu starts the application again."""
    short = kind.rsplit(".", 1)[1]
    start(jar, test_project, work, emulator, call if short == "Error" else call + " " + short)
    box = emulator.click_lcd()
    if not box:
        return "the application's screen never showed; stderr:\n" + emulator.stderr()
    lcd = Lcd(screen, box)
    if call == "pauseApp":
        screen.xdotool("key", "F5")  # suspend
    else:
        screen.xdotool("key", "F6")  # the end key: pauseApp, then "Quit?"
        if not x11_emulator.wait_until(lambda: lcd.shows(DIALOG, SELECTED, ROW), 20):
            return "the end key brought no Quit? question:\n" + emulator.console()
        screen.xdotool("key", "Return")  # Yes
    return failure_told(emulator, lcd, call, kind) or relaunched(emulator, lcd)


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
         (functools.partial(failing_life_cycle, "pauseApp", "java.lang.Error"),
          "an Error from pauseApp ended the MIDlet with the manager's notice; the next run started"),
         (functools.partial(failing_life_cycle, "pauseApp", "java.lang.RuntimeException"),
          "a RuntimeException from pauseApp ended the MIDlet with the manager's notice; the next run started"),
         (functools.partial(failing_life_cycle, "destroyApp", "java.lang.Error"),
          "an Error from destroyApp ended the MIDlet with the manager's notice; the next run started"),
         (functools.partial(failing_life_cycle, "destroyApp", "java.lang.RuntimeException"),
          "a RuntimeException from destroyApp ended the MIDlet with the manager's notice; the next run started"),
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
