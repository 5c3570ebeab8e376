#!/usr/bin/env python3
"""The input method's dictionary beside the program (IMDic.ini) learns the words typed in
a plain text box and none of a PASSWORD or SENSITIVE one, in the emulator program on an X
server of its own: the words are typed into the input window with the keyboard
(xdotool), Ctrl confirms them, the right soft key (F3) leaves the box.

    ime_dictionary_x11_test.py BIN_DIR JAR TEST_PROJECT X11_DIR

JAR holds SecretEntryMidlet; TEST_PROJECT is quor_test_project; X11_DIR holds x11_emulator.py.
"""
import functools
import os
import sys
import time


def check(jar, test_project, work, screen, emulator):
    emulator.use_test_project(test_project)
    jad = x11_emulator.write_descriptor(work, jar, "SecretEntry", "Quor", "1.0", "SecretEntryMidlet")
    emulator.start("-direct", jad)
    if not emulator.click_lcd():
        return "the canvas never showed; stderr:\n" + emulator.stderr()

    def hold(key):
        screen.xdotool("keydown", key)
        time.sleep(0.15)
        screen.xdotool("keyup", key)
        time.sleep(0.5)

    hold("Return")  # the canvas opens the password box
    for name, words in (("password", "zqxjk vwpfy"), ("sensitive", "qqhrt mmbxd"), ("plain", "plainword")):
        if not emulator.wait_log(name + " shown", 30):
            return "the %s box never showed:\n%s" % (name, emulator.log())
        hold("Return")  # opens the input window
        time.sleep(1)
        screen.xdotool("type", "--delay", "80", words)
        hold("Control_L")  # confirms the entry
        time.sleep(1)
        hold("F3")  # the right soft key: the box's command
        if not emulator.wait_log("%s [%s]" % (name, words), 20):
            return "the %s box did not get %r:\n%s" % (name, words, emulator.log())
    if not emulator.wait_log("done", 20):
        return "the MIDlet did not end its boxes:\n" + emulator.log()
    dictionary = os.path.join(emulator.program, "IMDic.ini")
    learned = open(dictionary, "rb").read().decode("shift_jis", "replace") if os.path.exists(dictionary) else ""
    if "plainword" not in learned:
        return "the plain box's word was not learned; IMDic.ini:\n" + learned
    leaked = [word for word in ("zqxjk", "vwpfy", "qqhrt", "mmbxd") if word in learned]
    if leaked:
        return "IMDic.ini learned %s from a PASSWORD or SENSITIVE box:\n%s" % (", ".join(leaked), learned)
    return None


def main(bin_dir, jar, test_project):
    return x11_emulator.run_session(
        bin_dir, os.path.dirname(jar), "ime_dictionary_", functools.partial(check, jar, test_project),
        "IMDic.ini learned the plain box's word and nothing of the password and sensitive ones")


if __name__ == "__main__":
    sys.path.insert(0, os.path.abspath(sys.argv[4]))
    import x11_emulator  # noqa: E402
    sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])))
