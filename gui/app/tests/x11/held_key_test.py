"""A PC key held down through the X server reaches a GameCanvas as one press, repeats and
one release, and getKeyStates reads it down all the while.

    held_key_test.py BIN_DIR JAR

The X server repeats a held key as release and press pairs sharing one timestamp; the
MIDlet (HeldKeyMidlet) turns the screen green when it saw a steady hold, red otherwise.
"""
import sys
import time

import x11_emulator


def hold_up(screen):
    screen.xdotool("keydown", "Up")
    time.sleep(3)
    screen.xdotool("keyup", "Up")


if __name__ == "__main__":
    sys.exit(x11_emulator.run_verdict_test(
        "held_key_", "HeldKey", "HeldKeyMidlet", hold_up,
        passed="a held Up key was one press, repeats and one release",
        failed="a held Up key was not one steady hold"))
