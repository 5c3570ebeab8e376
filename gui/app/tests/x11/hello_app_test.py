"""The bundled application as ./run.sh starts it (quor_emulator -direct, no descriptor),
driven through the X server: its screen names each key pressed, the right soft key (F3,
Colour) changes its colour and the left one (F2, Exit) ends it, after which the handset
shows the application manager. (Its console lines are checked by the window tests.)

    hello_app_test.py BIN_DIR

The screenshots are kept in QUOR_LCD_SCREENSHOT_DIR when that is set.
"""
import os
import sys
import time

import numpy

import x11_emulator

# HelloCanvas.BACKGROUNDS, and the manager's menu colour as the 16-bit LCD shows it.
FIRST, SECOND = (0x20, 0x30, 0x40), (0x40, 0x30, 0x20)
MENU = (200, 200, 96)


def check(work, screen, emulator):
    run = x11_emulator.LcdRun(screen, emulator, "hello")
    problem = run.start_bundled_application(FIRST)
    if problem:
        return problem
    run.shot("started")
    # The keyboard goes to the LCD window once it is clicked.
    run.emulator.click(run.box)
    time.sleep(1)
    five = run.key_shows("5")
    if five is None:
        return run.fail("the screen did not change on the key 5")
    run.shot("key_5")
    up = run.key_shows("Up", five)
    if up is None:
        return run.fail("the screen did not change from 5 to Up")
    run.shot("key_up")
    again = run.key_shows("5", up)
    if again is None or not numpy.array_equal(again, five):
        return run.fail("the key 5 pressed again did not show what it showed the first time")
    run.screen.xdotool("key", "F3")  # Colour
    if not run.emulator.wait_for_colour(SECOND, 20, least=4000):
        return run.fail("the Colour soft key did not change the screen's colour")
    run.shot("colour")
    run.screen.xdotool("key", "F2")  # Exit
    if not run.emulator.wait_for_colour(MENU, 30, least=4000):
        return run.fail("the Exit soft key did not end the application: no manager's menu")
    run.shot("menu")
    return None


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    return x11_emulator.run_session(bin_dir, os.path.join(bin_dir, "tests"), "hello_app_", check,
                                    "the bundled application names the keys, answers its soft keys and ends on Exit")


if __name__ == "__main__":
    sys.exit(main())
