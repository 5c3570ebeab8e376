"""A MIDlet that prints as fast as it can, lines of 1,000 characters without end, keeps the
handset answering: each of three key presses turns its screen green or blue again within
a few seconds while the output goes on, and the console's log file has every line up to
the last key's.

    console_flood_test.py BIN_DIR JAR TEST_PROJECT

ConsoleFloodMidlet prints "key N after M lines" at each press. TEST_PROJECT turns the
console log on and the Untrusted domain for every install.
"""
import functools
import os
import re
import sys
import time

import x11_emulator

# A key's answer comes within this time even while the console takes the output.
KEY_ANSWER_SECONDS = 5


def check(jar, test_project, work, screen, emulator):
    jad = x11_emulator.write_descriptor(work, jar, "Flood", "Quor", "1.0", "ConsoleFloodMidlet",
                                        "Flood-Lines: 0\nFlood-Width: 1000\nFlood-Exit: false\n")
    emulator.use_test_project(test_project)
    emulator.start("-direct", jad)
    if not emulator.click_lcd(x11_emulator.BLUE):
        return "the MIDlet's screen never showed; stderr:\n" + emulator.stderr()
    if not emulator.wait_log("line 2000 ", 60):
        return "the MIDlet did not print; stderr:\n" + emulator.stderr()
    time.sleep(2)  # the console has taken the output for a while
    for press, colour in ((1, x11_emulator.GREEN), (2, x11_emulator.BLUE), (3, x11_emulator.GREEN)):
        pressed = time.monotonic()
        screen.xdotool("key", "5")
        if not emulator.wait_for_colour(colour, KEY_ANSWER_SECONDS, least=4000):
            shot = os.path.join(emulator.folder, "screen.png")
            screen.save(shot)
            return "key %d was not answered within %d s while the MIDlet printed (the screen is in %s)" % (
                press, KEY_ANSWER_SECONDS, shot)
        print("key %d answered in %.1f s" % (press, time.monotonic() - pressed))
        time.sleep(1)
    if not emulator.wait_log("key 3 after ", 10):
        return "the log has no line of the third key"
    log = emulator.log()
    counts = [int(n) for n in re.findall(r"key \d after (\d+) lines", log)]
    if len(counts) != 3 or not counts[0] < counts[1] < counts[2]:
        return "the MIDlet did not go on printing between the keys: %r" % counts
    # Every line up to the third key's is in the log, in order.
    last = log.rfind("line %d " % (counts[2] - 1))
    if last < 0 or log.count("\n", 0, last) < counts[2] - 1:
        return "the log lacks lines before the third key (%d printed)" % counts[2]
    return None


def main():
    bin_dir, jar, test_project = (os.path.abspath(a) for a in sys.argv[1:4])
    return x11_emulator.run_session(bin_dir, os.path.dirname(jar), "console_flood_",
                                    functools.partial(check, jar, test_project),
                                    "each key changed the flooding MIDlet's screen at once")


if __name__ == "__main__":
    sys.exit(main())
