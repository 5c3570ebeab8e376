"""A PC key held down through the X server reaches a GameCanvas as one press, repeats and
one release, and getKeyStates reads it down all the while.

    held_key_test.py BIN_DIR JAR

The X server repeats a held key as release and press pairs sharing one timestamp; the
MIDlet (HeldKeyMidlet) turns the screen green when it saw a steady hold, red otherwise.
"""
import os
import shutil
import sys
import tempfile
import time

import x11_emulator

BLUE = x11_emulator.BLUE


def main():
    bin_dir, jar = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    x11_emulator.require_tools()
    work = tempfile.mkdtemp(prefix="held_key_", dir=os.path.dirname(jar))
    jad = x11_emulator.write_descriptor(work, jar, "HeldKey", "Quor", "1.0", "HeldKeyMidlet")
    screen = x11_emulator.Screen()
    emulator = x11_emulator.Emulator(bin_dir, screen, work)
    failed = True
    try:
        emulator.start("-direct", jad)
        if not emulator.answer_install_domain():
            print("no install question came; stderr:\n" + emulator.stderr())
            return 1
        box = emulator.wait_for_colour(BLUE, 90)
        if not box:
            print("the canvas never showed; stderr:\n" + emulator.stderr())
            return 1
        emulator.click(box)  # the LCD window takes the keyboard
        time.sleep(0.5)
        screen.xdotool("keydown", "Up")
        time.sleep(3)
        screen.xdotool("keyup", "Up")
        verdict = emulator.wait_for_verdict()
        if not verdict:
            print("a held Up key was not one steady hold (%s); the screen is in %s"
                  % ("red" if verdict is False else "no verdict", emulator.shot))
            return 1
        print("a held Up key was one press, repeats and one release")
        failed = False
        return 0
    finally:
        emulator.close(keep=failed)
        screen.close()
        if not failed:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
