"""One key press acts on one screen, with keys held as a person holds them (about 150 ms,
through the X server): the select that opens a Form from an IMPLICIT List does not also
open the Form's DateField, and select on the second password TextBox, reached with a
soft key, opens the input window every time.

    one_edge_test.py BIN_DIR JAR

OneEdgeMidlet turns the screen green when it saw that, red otherwise.
"""
import sys
import time

import x11_emulator

HOLD = 0.15


def press_keys(screen):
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

    hold("Return")  # canvas -> List
    hold("Return")  # the List's item -> Form; its release must not open the date editor
    hold("F3")  # on the Form: its command; in a date editor: save
    type_password()
    type_password()


if __name__ == "__main__":
    sys.exit(x11_emulator.run_verdict_test(
        "one_edge_", "OneEdge", "OneEdgeMidlet", press_keys,
        passed="each held press acted on one screen; both passwords were typed",
        failed="one press acted on two screens, or the input window stayed shut"))
