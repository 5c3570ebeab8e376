"""The event window raises each handset event with its own buttons and the LCD window's
shortcut keys (F flip, M memory card, O speaker), clicked and typed through the X server,
while the application runs and while it is suspended: an event of the running
application reaches it at once; the memory card, the data update and the new-arrival
marks of the suspension reach it after the resume, each once, and nothing before.

    event_view_test.py BIN_DIR JAR TEST_PROJECT

EventLogMidlet prints what it gets; the project's "console to log file" option lets the
test read that in the project's log.txt. TEST_PROJECT writes that project.
"""
import functools
import os
import subprocess
import sys
import time

import numpy

import x11_emulator

BLUE = x11_emulator.BLUE
# The event window's controls on the screen, as the default project places the window:
# (left, top, right, bottom) of each button.
BUTTONS = {
    "call": (300, 66, 806, 83), "mail": (300, 126, 806, 143), "alarm": (300, 206, 806, 223),
    "data update": (478, 247, 637, 263), "new arrival": (640, 247, 800, 263),
    "flip": (311, 292, 455, 309), "memory card": (311, 312, 455, 329), "speaker": (311, 332, 455, 349),
}
# Buttons and their events while the application runs (the NXCL events of each letter).
RUNNING = [("call", "platform event 300 0"), ("call", "platform event 303 0"), ("mail", "platform event 301 "),
           ("alarm", "platform event 302 1"), ("flip", "platform event 330 0"), ("memory card", "platform event 370 1"),
           ("speaker", "platform event 380 2")]
# The shortcut keys in the LCD window and their events, right after the buttons above.
SHORTCUTS = [("f", "platform event 330 1"), ("m", "platform event 370 0"), ("o", "platform event 380 1")]
# What the suspension holds back, in the order the resume posts it.
AFTER_RESUME = ["platform event 360 1", "platform event 370 1", "platform event 370 0"]


class Session:
    def __init__(self, screen, emulator):
        self.screen, self.emulator = screen, emulator

    def log(self):
        return self.emulator.console()

    def wait_log(self, text, seconds=15, after=0):
        return self.emulator.wait_log(text, seconds, after)

    def enabled(self, name):
        """A button is enabled when its text is drawn in black (a disabled one is grey)."""
        left, top, right, bottom = BUTTONS[name]
        box = self.screen.grab()[top:bottom, left:right].astype(numpy.int16)
        return int((box.max(axis=2) < 80).sum()) > 40

    def click(self, name):
        left, top, right, bottom = BUTTONS[name]
        self.screen.xdotool("mousemove", (left + right) // 2, (top + bottom) // 2, "click", "1")
        time.sleep(0.3)

    def key(self, key):
        self.screen.xdotool("keydown", key)
        time.sleep(0.1)
        self.screen.xdotool("keyup", key)
        time.sleep(0.3)

    def answer_flags_dialog(self, title, ticks, seconds=20):
        """Ticks check boxes of the native-system dialog named title (keys: Tab moves,
        space ticks) and presses OK with Return; False when no such window showed."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                                   env=self.screen.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                   timeout=20).stdout.split()
            if found:
                keys = []
                for tick in ticks:
                    keys += ["Tab"] * tick + ["space"]
                self.screen.xdotool("windowfocus", "--sync", found[0].decode(), "key", "--delay", "150",
                                    *(keys + ["Return"]))
                return True
            time.sleep(0.3)
        return False


def run(session, lcd_box):
    s = session
    if not s.wait_log("startApp 1 new arrival 0\n"):
        return "the application never printed its start:\n" + s.log()
    for name, event in RUNNING:
        if not s.enabled(name):
            return "%s is disabled while the application runs" % name
        start = len(s.log())
        s.click(name)
        if not s.wait_log(event, after=start):
            return "%s while running: no %r:\n%s" % (name, event, s.log()[start:])
    s.emulator.click(lcd_box)  # the shortcut keys are typed in the LCD window
    for key, event in SHORTCUTS:
        start = len(s.log())
        s.key(key)
        if not s.wait_log(event, after=start):
            return "key %s while running: no %r:\n%s" % (key, event, s.log()[start:])

    s.key("ctrl+F5")  # Application menu: suspend
    if not s.wait_log("pauseApp\n"):
        return "the application was not suspended:\n" + s.log()
    time.sleep(1)
    for name in ("call", "mail", "alarm", "flip", "speaker"):
        if s.enabled(name):
            return "%s is enabled while the application is suspended" % name
    for name in ("memory card", "data update", "new arrival"):
        if not s.enabled(name):
            return "%s is disabled while the application is suspended" % name
    suspended_at = len(s.log())
    s.click("memory card")  # out
    s.emulator.click(lcd_box)
    s.key("m")  # and in again
    s.click("data update")
    if not s.answer_flags_dialog("ネイティブシステムによるデータ更新", [0]):  # the received mailbox
        return "the data update dialog did not open"
    time.sleep(0.5)
    s.click("new arrival")
    if not s.answer_flags_dialog("新着状況の変更", [1]):  # the mail mark
        return "the new-arrival dialog did not open"
    time.sleep(2)
    held = s.log()[suspended_at:]
    if "platform event" in held:
        return "events reached the suspended application:\n" + held

    s.emulator.click(lcd_box)
    s.key("F5")  # Application menu: resume
    if not s.wait_log("startApp 2 new arrival 2\n", after=suspended_at):
        return "after the resume the application did not start with the mail mark:\n" + s.log()[suspended_at:]
    time.sleep(2)
    after = s.log()[suspended_at:]
    lines = [line for line in after.splitlines() if line.startswith("platform event")]
    if lines != AFTER_RESUME:
        return "after the resume the events were %r, not %r:\n%s" % (lines, AFTER_RESUME, after)
    return None


def check(jar, test_project, work, screen, emulator):
    jad = x11_emulator.write_descriptor(work, jar, "EventLog", "Quor", "1.0", "EventLogMidlet", "MIDqlet-API: NXCL\n")
    emulator.use_test_project(test_project, "events", domain=None)
    emulator.start("-direct", jad)
    box = emulator.answer_install_domain() and emulator.wait_for_colour(BLUE, 90)
    if not box:
        return "the application's screen never showed; stderr:\n" + emulator.stderr()
    problem = run(Session(screen, emulator), box)
    if problem:
        shot = os.path.join(emulator.folder, "screen.png")
        screen.save(shot)
        return "%s\n(the screen is in %s)" % (problem, shot)
    return None


def main():
    bin_dir, jar, test_project = (os.path.abspath(a) for a in sys.argv[1:4])
    return x11_emulator.run_session(
        bin_dir, os.path.dirname(jar), "event_view_", functools.partial(check, jar, test_project),
        "each event reached the application once: at once while it ran, after the resume while suspended")


if __name__ == "__main__":
    sys.exit(main())
