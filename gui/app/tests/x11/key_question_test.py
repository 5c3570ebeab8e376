"""An untrusted MIDlet whose key handler opens HTTP on a loopback peer, in the emulator
program driven through the X server: the select key, tapped, held briefly or held on
through the permission question, raises the question and never answers it. Each time
the question stays on the screen, the peer hears nothing until the OK soft key answers.

    key_question_test.py BIN_DIR JAR
"""
import functools
import os
import sys
import time

import x11_emulator
from permission_forge_test import WHITE, Peer
from x11_emulator import wait_until

BLUE, GREEN = x11_emulator.BLUE, x11_emulator.GREEN


def tap(screen, question_shows):
    screen.xdotool("key", "Return")


def short_hold(screen, question_shows):
    screen.xdotool("keydown", "Return")
    time.sleep(0.15)
    screen.xdotool("keyup", "Return")


def held_through_the_question(screen, question_shows):
    screen.xdotool("keydown", "Return")
    try:
        wait_until(question_shows, 30)
        time.sleep(1)  # the key repeats meanwhile
    finally:
        screen.xdotool("keyup", "Return")


PRESSES = (("a tap", tap), ("a 150 ms hold", short_hold), ("a key held through the question", held_through_the_question))


class Run:
    def __init__(self, screen, emulator, peer):
        self.screen, self.emulator, self.peer = screen, emulator, peer

    def lcd_shows(self, rgb, least=400):
        left, top, right, bottom = self.lcd
        picture = self.screen.grab()[top:bottom + 1, left:right + 1]
        return x11_emulator.find_colour(picture, rgb, least=least) is not None

    def question_shows(self):
        return self.lcd_shows(WHITE, least=20000)

    def fail(self, why):
        shot = os.path.join(self.emulator.folder, "screen.png")
        self.screen.save(shot)
        return "%s (the screen is in %s)\nstdout:\n%s\nstderr:\n%s" % (why, shot, self.emulator.stdout(),
                                                                        self.emulator.stderr())

    def press_asks(self, name, press):
        heard = len(self.peer.requests)
        press(self.screen, self.question_shows)
        if not wait_until(lambda: self.question_shows() or len(self.peer.requests) > heard, 30):
            return self.fail("after %s no question came" % name)
        time.sleep(2)  # a while in which the key's release and repeats are all delivered
        if len(self.peer.requests) > heard:
            return self.fail("after %s the peer was reached before the question was answered" % name)
        if not self.question_shows():
            return self.fail("after %s the question left the screen unanswered" % name)
        answered = time.monotonic()
        self.screen.xdotool("key", "F2")  # the preselected answer: allow this time
        if not wait_until(lambda: len(self.peer.requests) > heard and self.lcd_shows(GREEN), 30):
            return self.fail("after %s the allowed open did not reach the peer" % name)
        if len(self.peer.requests) != heard + 1 or self.peer.requests[-1] < answered:
            return self.fail("after %s the peer saw %d requests, not one after the answer"
                             % (name, len(self.peer.requests) - heard))
        return None

    def every_press_asks(self, jad):
        self.emulator.start("-direct", jad)
        if not self.emulator.answer_install_domain():
            return self.fail("no install question came")
        self.lcd = self.emulator.click_lcd(BLUE)
        if not self.lcd:
            return self.fail("the MIDlet's screen never showed")
        for name, press in PRESSES:
            problem = self.press_asks(name, press)
            if problem:
                return problem
        return None


def check(jar, work, screen, emulator):
    peer = Peer()
    try:
        jad = x11_emulator.write_descriptor(work, jar, "KeyQuestion", "Quor", "1.0", "KeyQuestionMidlet",
                                            "Peer-URL: %s\n" % peer.url)
        return Run(screen, emulator, peer).every_press_asks(jad)
    finally:
        peer.close()


def main():
    bin_dir, jar = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    return x11_emulator.run_session(
        bin_dir, os.path.dirname(jar), "key_question_", functools.partial(check, jar),
        "a tap, a short hold and a key held through the question each asked; the peer heard only answers")


if __name__ == "__main__":
    sys.exit(main())
