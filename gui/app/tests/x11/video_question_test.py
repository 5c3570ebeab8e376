"""The permission question over a Form that holds the camera's preview as an Item
(VideoControl.initDisplayMode(USE_GUI_PRIMITIVE, null) of capture://video, playing): the
question's screen is the same as over the Form without the Item, no picture of the camera
on it, and the preview draws again once the question is answered.

    video_question_test.py BIN_DIR JAR TEST_PROJECT

VideoQuestionMidlet asks for the network (a loopback peer) over its Form twice, first
without the Item, then with it; the camera films the cyan and magenta window of the video
Item test around the pointer.
"""
import functools
import os
import sys
import time

import numpy

import x11_emulator
from permission_forge_test import Peer
from x11_emulator import wait_until
from video_item_test import camera_scene, picture

QUESTION_SECONDS = 3  # the question fully drawn, and a good many camera frames


class Run:
    def __init__(self, screen, emulator, peer, shots):
        self.screen, self.emulator, self.peer, self.shots = screen, emulator, peer, shots

    def lcd(self):
        left, top, right, bottom = self.box
        return self.screen.grab()[top:bottom + 1, left:right + 1].copy()

    def save(self, name):
        self.screen.save(os.path.join(self.shots, "video_question_%s.png" % name))

    def question(self, what):
        """The LCD while the question asked `what` shows, once answered; None if it never came."""
        if not self.emulator.wait_log("asking " + what, 60):
            return None
        time.sleep(QUESTION_SECONDS)
        shown = self.lcd()
        self.save(what.replace(" ", "_"))
        heard = len(self.peer.requests)
        self.screen.xdotool("key", "F2")  # the preselected answer: allow this time
        if not wait_until(lambda: len(self.peer.requests) > heard, 30):
            return None
        return shown

    def readable(self, jad):
        self.emulator.start("-direct", jad)
        self.box = self.emulator.click_lcd(x11_emulator.BLUE, least=4000)
        if not self.box:
            return "the canvas never showed; stderr:\n" + self.emulator.stderr()
        band = x11_emulator.find_colour(self.screen.grab(), (255, 0, 255), tolerance=0)
        if not band:
            return "the cyan and magenta window never showed"
        self.screen.xdotool("mousemove", (band[0] + band[2]) // 2, band[1])
        self.screen.xdotool("key", "5")  # the Form, then the first question
        plain = self.question("without the video")
        if plain is None:
            return "the question over the plain Form did not come, or its answer did not reach the peer:\n" + \
                self.emulator.log()
        if not wait_until(lambda: picture(self.lcd()).any(), 20):
            self.save("form")
            return "the camera's preview never drew in the Form:\n" + self.emulator.log()
        over = self.question("over the video")
        if over is None:
            return "the question over the video did not come, or its answer did not reach the peer:\n" + \
                self.emulator.log()
        problems = []
        if picture(over).any():
            rows = numpy.nonzero(picture(over).any(axis=1))[0]
            problems.append("the camera's picture drew over the question, rows %d to %d" % (rows.min(), rows.max()))
        dark_plain, dark_over = plain.max(axis=2) < 100, over.max(axis=2) < 100
        if not numpy.array_equal(dark_plain, dark_over):
            problems.append("the question's text differs from its text over the plain Form in %d pixels"
                            % int((dark_plain != dark_over).sum()))
        if not wait_until(lambda: picture(self.lcd()).any(), 20):
            problems.append("the preview did not draw again after the answer")
        if problems:
            return "\n".join(problems) + "\nthe screens are in " + self.shots
        return None


def check(jar, test_project, work, screen, emulator):
    shots = os.environ.get("QUOR_LCD_SCREENSHOT_DIR") or os.path.join(work, "screens")
    os.makedirs(shots, exist_ok=True)
    peer = Peer()
    window = camera_scene(work, screen)
    try:
        emulator.use_test_project(test_project)
        jad = x11_emulator.write_descriptor(work, jar, "VideoQuestion", "Quor", "1.0", "VideoQuestionMidlet",
                                            "Peer-URL: %s\n" % peer.url)
        return Run(screen, emulator, peer, shots).readable(jad)
    finally:
        window.kill()
        window.wait()
        peer.close()


def main():
    bin_dir, jar, test_project = (os.path.abspath(a) for a in sys.argv[1:4])
    return x11_emulator.run_session(
        bin_dir, os.path.dirname(jar), "video_question_", functools.partial(check, jar, test_project),
        "the question over the camera's Item read as over the plain Form, and the preview came back after it")


if __name__ == "__main__":
    sys.exit(main())
