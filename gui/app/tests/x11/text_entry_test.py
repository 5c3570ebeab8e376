"""Typing in the text-entry window, through the X server: the letters go into the text
only, never to the handset or to the LCD window's event shortcuts (F flip, M memory card,
O speaker); a Ctrl chord (Ctrl+End) edits, and Ctrl pressed and released alone confirms.

    text_entry_test.py BIN_DIR JAR TEST_PROJECT

TextEntryMidlet shows blue until a key, then an empty text box; it prints each platform
event it gets and turns green when the box's text becomes "mofi" with no platform event
having come, red when it becomes anything else. TEST_PROJECT turns the event options on
(so that the shortcuts would raise events) and the console log.
"""
import functools
import os
import sys
import time

import x11_emulator


def check(jar, test_project, work, screen, emulator):
    jad = x11_emulator.write_descriptor(work, jar, "TextEntry", "Quor", "1.0", "TextEntryMidlet", "MIDqlet-API: NXCL\n")
    emulator.use_test_project(test_project, "events", domain=None)
    emulator.start("-direct", jad)
    if not emulator.answer_install_domain() or not emulator.click_lcd():
        return "the application's screen never showed; stderr:\n" + emulator.stderr()
    screen.xdotool("key", "Return")  # the text box shows
    time.sleep(2)
    screen.xdotool("key", "Return")  # select: the text-entry window opens
    time.sleep(2)
    screen.xdotool("type", "--delay", "150", "mof")
    time.sleep(0.5)
    screen.xdotool("key", "ctrl+End")  # a chord: the cursor moves, nothing is confirmed
    time.sleep(1)
    screen.xdotool("type", "i")
    time.sleep(0.5)
    screen.xdotool("keydown", "Control_L")
    time.sleep(0.2)
    screen.xdotool("keyup", "Control_L")  # Ctrl alone confirms
    verdict = emulator.wait_for_verdict()
    log = emulator.console()
    events = [line for line in log.splitlines() if line.startswith("platform event")]
    if not verdict or events:
        return ("the text was not \"mofi\" with no platform event (%s; the screen is in %s); the log:\n%s"
                % ("green" if verdict else "red" if verdict is False else "no verdict",
                   getattr(emulator, "shot", "-"), log))
    return None


def main():
    bin_dir, jar, test_project = (os.path.abspath(a) for a in sys.argv[1:4])
    return x11_emulator.run_session(bin_dir, os.path.dirname(jar), "text_entry_",
                                    functools.partial(check, jar, test_project),
                                    "the typed letters stayed in the text, the chord edited and Ctrl alone confirmed")


if __name__ == "__main__":
    sys.exit(main())
