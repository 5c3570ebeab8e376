"""Typing in the text-entry window, through the X server: the letters go into the text
only, never to the handset or to the LCD window's event shortcuts (F flip, M memory card,
O speaker); a Ctrl chord (Ctrl+End) edits, and Ctrl pressed and released alone confirms.

    text_entry_test.py BIN_DIR JAR TEST_PROJECT

TextEntryMidlet shows blue until a key, then an empty text box; it prints each platform
event it gets and turns green when the box's text becomes "mofi" with no platform event
having come, red when it becomes anything else. TEST_PROJECT turns the event options on
(so that the shortcuts would raise events) and the console log.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import x11_emulator



def main():
    bin_dir, jar, test_project = (os.path.abspath(a) for a in sys.argv[1:4])
    x11_emulator.require_tools()
    work = os.path.abspath(tempfile.mkdtemp(prefix="text_entry_", dir=os.path.dirname(jar)))
    jad = x11_emulator.write_descriptor(work, jar, "TextEntry", "Quor", "1.0", "TextEntryMidlet", "MIDqlet-API: NXCL\n")
    screen = x11_emulator.Screen()
    emulator = x11_emulator.Emulator(bin_dir, screen, work)
    failed = True
    try:
        subprocess.run([test_project, emulator.program, "events", "console-log"], check=True, timeout=60)
        emulator.start("-direct", jad)
        box = emulator.answer_install_domain() and emulator.wait_for_colour(x11_emulator.BLUE, 90)
        if not box:
            print("the application's screen never showed; stderr:\n" + emulator.stderr())
            return 1
        emulator.click(box)  # the LCD window takes the keyboard
        time.sleep(0.5)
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
            print("the text was not \"mofi\" with no platform event (%s; the screen is in %s); the log:\n%s"
                  % ("green" if verdict else "red" if verdict is False else "no verdict",
                     getattr(emulator, "shot", "-"), log))
            return 1
        print("the typed letters stayed in the text, the chord edited and Ctrl alone confirmed")
        failed = False
        return 0
    finally:
        emulator.close(keep=failed)
        screen.close()
        if not failed:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
