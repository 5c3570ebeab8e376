"""One key press acts on one screen, with keys held as a person holds them (about 150 ms,
through the X server): the select that opens a Form from an IMPLICIT List does not also
open the Form's DateField, and select on the second password TextBox, reached with a
soft key, opens the input window every time.

    one_edge_test.py BIN_DIR JAR

OneEdgeMidlet turns the screen green when it saw that, red otherwise.
"""
import os
import shutil
import sys
import tempfile
import time

import x11_emulator

BLUE = x11_emulator.BLUE
HOLD = 0.15


def main():
    bin_dir, jar = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    x11_emulator.require_tools()
    work = os.path.abspath(tempfile.mkdtemp(prefix="one_edge_", dir=os.path.dirname(jar)))
    jad = x11_emulator.write_descriptor(work, jar, "OneEdge", "Quor", "1.0", "OneEdgeMidlet")
    screen = x11_emulator.Screen()
    emulator = x11_emulator.Emulator(bin_dir, screen, work)

    def hold(key, settle=1.0):
        screen.xdotool("keydown", key)
        time.sleep(HOLD)
        screen.xdotool("keyup", key)
        time.sleep(settle)

    def type_password():
        hold("Return")  # opens the input window
        screen.xdotool("type", "--delay", "120", "abc")
        hold("Control_L")  # confirms the entry
        hold("F2")  # the TextBox's command

    failed = True
    try:
        emulator.start("-direct", jad)
        box = emulator.answer_install_domain() and emulator.wait_for_colour(BLUE, 90)
        if not box:
            print("the first canvas never showed; stderr:\n" + emulator.stderr())
            return 1
        emulator.click(box)
        time.sleep(0.5)
        hold("Return")  # canvas -> List
        hold("Return")  # the List's item -> Form; its release must not open the date editor
        hold("F3")  # on the Form: its command; in a date editor: save
        type_password()
        type_password()
        verdict = emulator.wait_for_verdict()
        if not verdict:
            print("one press acted on two screens, or the input window stayed shut (%s); the screen is in %s"
                  % ("red" if verdict is False else "no verdict", emulator.shot))
            return 1
        print("each held press acted on one screen; both passwords were typed")
        failed = False
        return 0
    finally:
        emulator.close(keep=failed)
        screen.close()
        if not failed:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
