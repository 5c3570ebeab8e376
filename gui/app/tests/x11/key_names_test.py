"""Every key the handset hands an application has a name: the PC keys that reach a Canvas
under their own code (letters, Delete, F10, F13 to F24) and the handset's own keys, typed
through the X server, are named by getKeyName, and getGameAction answers for them.

    key_names_test.py BIN_DIR JAR TEST_PROJECT

KeyNamesMidlet prints "key CODE name NAME action ACTION" for each key it gets.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import x11_emulator

# The X key, and the line the application prints for it.
KEYS = [
    ("b", "key 66 name B action 0"),
    ("z", "key 90 name Z action 0"),
    ("Delete", "key 112 name DELETE action 0"),
    ("F10", "key 121 name F10 action 0"),
    ("F13", "key 124 name F13 action 0"),
    ("F24", "key 135 name F24 action 0"),
    ("Left", "key -2 name LEFT action 2"),
]


def name_f13_to_f24(screen):
    """Xvfb's keymap gives the keys F13 to F24 other symbols (XF86Tools and the like) or
    none; xdotool would then lend a spare key code for each press and take it back at
    once, racing the emulator's reading of it. The keymap names them F13 to F24 instead
    (the screen keeps it between clients)."""
    keymap = subprocess.run(["xkbcomp", "-xkb", screen.display, "-"], capture_output=True, check=True,
                            timeout=30).stdout.decode()
    keymap = re.sub(r"\n\s*key <FK(1[3-9]|2[0-4])> \{[^}]*\};", "", keymap)
    named = "".join("\n    key <FK%d> { [ F%d ] };" % (n, n) for n in range(13, 25))
    keymap = re.sub(r'(xkb_symbols "[^"]*" \{)', lambda m: m.group(1) + named, keymap, count=1)
    subprocess.run(["xkbcomp", "-", screen.display], input=keymap.encode(), capture_output=True, check=True,
                   timeout=30)


def main():
    bin_dir, jar, test_project = (os.path.abspath(a) for a in sys.argv[1:4])
    x11_emulator.require_tools()
    work = os.path.abspath(tempfile.mkdtemp(prefix="key_names_", dir=os.path.dirname(jar)))
    screen = x11_emulator.Screen()
    name_f13_to_f24(screen)
    emulator = x11_emulator.Emulator(bin_dir, screen, work)
    try:
        jad = x11_emulator.write_descriptor(work, jar, "KeyNames", "Quor", "1.0", "KeyNamesMidlet")
        emulator.use_test_project(test_project)
        emulator.start("-direct", jad)
        box = emulator.wait_for_colour(x11_emulator.BLUE, 90)
        if not box:
            print("the application's screen never showed; stderr:\n" + emulator.stderr())
            return 1
        emulator.click(box)  # the LCD window takes the keyboard
        time.sleep(0.5)
        for key, line in KEYS:
            screen.xdotool("key", key)
            if not emulator.wait_log(line + "\n", 10):
                print("after the %s key the console lacks %r:\n%s" % (key, line, emulator.console()))
                return 1
        print("each key the application got had a name and a game action")
        shutil.rmtree(work, ignore_errors=True)
        return 0
    finally:
        emulator.close()
        screen.close()


if __name__ == "__main__":
    sys.exit(main())
