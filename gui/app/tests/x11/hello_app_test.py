"""The bundled application as ./run.sh starts it (quor_emulator -direct, no descriptor),
driven through the X server: its screen names each key pressed, the right soft key (F3,
Colour) changes its colour and the left one (F2, Exit) ends it, after which the handset
shows the application manager. (Its console lines are checked by the window tests.)

    hello_app_test.py BIN_DIR

The screenshots are kept in QUOR_LCD_SCREENSHOT_DIR when that is set.
"""
import os
import shutil
import sys
import tempfile
import time

import numpy

import x11_emulator

# HelloCanvas.BACKGROUNDS, and the manager's menu colour as the 16-bit LCD shows it.
FIRST, SECOND = (0x20, 0x30, 0x40), (0x40, 0x30, 0x20)
MENU = (200, 200, 96)


class Run:
    def __init__(self, bin_dir, work):
        self.screen = x11_emulator.Screen()
        self.emulator = x11_emulator.Emulator(bin_dir, self.screen, work)
        self.shots = os.environ.get("QUOR_LCD_SCREENSHOT_DIR")

    def shot(self, name):
        if self.shots:
            os.makedirs(self.shots, exist_ok=True)
            self.screen.save(os.path.join(self.shots, "hello_%s.png" % name))

    def lcd(self, box):
        left, top, right, bottom = box
        return self.screen.grab()[top:bottom + 1, left:right + 1].copy()

    def key_shows(self, key, box, before, seconds=20):
        """Presses key; the LCD picture once it differs from `before` (None if it never does)."""
        self.screen.xdotool("key", key)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            picture = self.lcd(box)
            if not numpy.array_equal(picture, before):
                time.sleep(0.5)  # the whole repaint
                return self.lcd(box)
            time.sleep(0.2)
        return None

    def close(self):
        self.emulator.close()
        self.screen.close()


def fail(run, why):
    run.shot("failure")
    print("%s\nstdout:\n%s\nstderr:\n%s" % (why, run.emulator.stdout(), run.emulator.stderr()))
    return False


def check(run):
    run.emulator.start("-direct")
    if not run.emulator.answer_install_domain():
        return fail(run, "no install-domain question")
    box = run.emulator.wait_for_colour(FIRST, 90, least=4000)
    if not box:
        return fail(run, "the bundled application's screen never showed")
    time.sleep(1)
    run.shot("started")
    # The keyboard goes to the LCD window once it is clicked.
    run.emulator.click(box)
    time.sleep(1)
    start = run.lcd(box)
    five = run.key_shows("5", box, start)
    if five is None:
        return fail(run, "the screen did not change on the key 5")
    run.shot("key_5")
    up = run.key_shows("Up", box, five)
    if up is None:
        return fail(run, "the screen did not change from 5 to Up")
    run.shot("key_up")
    again = run.key_shows("5", box, up)
    if again is None or not numpy.array_equal(again, five):
        return fail(run, "the key 5 pressed again did not show what it showed the first time")
    run.screen.xdotool("key", "F3")  # Colour
    if not run.emulator.wait_for_colour(SECOND, 20, least=4000):
        return fail(run, "the Colour soft key did not change the screen's colour")
    run.shot("colour")
    run.screen.xdotool("key", "F2")  # Exit
    if not run.emulator.wait_for_colour(MENU, 30, least=4000):
        return fail(run, "the Exit soft key did not end the application: no manager's menu")
    run.shot("menu")
    return True


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    x11_emulator.require_tools()
    work = os.path.abspath(tempfile.mkdtemp(prefix="hello_app_", dir=os.path.join(bin_dir, "tests")))
    run = Run(bin_dir, work)
    try:
        ok = check(run)
    finally:
        run.close()
    if ok:
        shutil.rmtree(work, ignore_errors=True)
        print("the bundled application names the keys, answers its soft keys and ends on Exit")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
