"""Every key the handset hands an application has a name: the PC keys that reach a Canvas
under their own code (letters, Delete, F10, F13 to F24) and the handset's own keys, typed
through the X server, are named by getKeyName, and getGameAction answers for them.

    key_names_test.py BIN_DIR JAR TEST_PROJECT

KeyNamesMidlet prints "key CODE name NAME action ACTION" for each key it gets.
"""
import functools
import os
import re
import subprocess
import sys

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


def check(jar, test_project, work, screen, emulator):
    name_f13_to_f24(screen)
    emulator.use_test_project(test_project)
    emulator.start("-direct", x11_emulator.write_descriptor(work, jar, "KeyNames", "Quor", "1.0", "KeyNamesMidlet"))
    if not emulator.click_lcd():
        return "the application's screen never showed; stderr:\n" + emulator.stderr()
    for key, line in KEYS:
        screen.xdotool("key", key)
        if not emulator.wait_log(line + "\n", 10):
            return "after the %s key the console lacks %r:\n%s" % (key, line, emulator.console())
    return None


def main():
    bin_dir, jar, test_project = (os.path.abspath(a) for a in sys.argv[1:4])
    return x11_emulator.run_session(bin_dir, os.path.dirname(jar), "key_names_",
                                    functools.partial(check, jar, test_project),
                                    "each key the application got had a name and a game action")


if __name__ == "__main__":
    sys.exit(main())
