"""The camera preview as an Item of a Form (VideoControl.initDisplayMode(USE_GUI_PRIMITIVE,
null) of capture://video, 84 x 70) draws only inside the part of the screen that the Form
shows of its body: scrolled under the title, past the soft-key bar or out of view, it
leaves the title and the soft-key bar as they were, and the part it shows is the part of
the picture that lies there.

    video_item_test.py BIN_DIR JAR

VideoItemMidlet shows a blue full-screen Canvas (the LCD's place) until a key, then a Form
"Video" of four TextFields, the item and six TextFields, with the camera playing. The
camera films the 84 x 70 piece of the X screen around the pointer, which rests on the line
between the cyan top and the magenta bottom of a window's picture: the camera's picture is
35 rows of cyan over 35 of magenta. Down goes from field to field; after each press the LCD
is read back and compared with its first picture. The screens are saved in
QUOR_LCD_SCREENSHOT_DIR when that is set, and beside the program when the test fails.
"""
import functools
import os
import subprocess
import sys
import time

import numpy

import x11_emulator

CYAN, MAGENTA = (0, 255, 255), (255, 0, 255)
PICTURE_HEIGHT = 70  # the camera's picture; its upper half cyan, its lower half magenta


def coloured(image, rgb):
    return (numpy.abs(image.astype(int) - numpy.array(rgb)).max(axis=2) < 60)


def picture(image):
    return coloured(image, CYAN) | coloured(image, MAGENTA)


class Lcd:
    """Where the title, the body and the soft-key bar lie, from the first picture: the
    title down to its full black underline, the bar up from the bottom while the right
    edge keeps the bar's colour."""

    def __init__(self, first):
        black = numpy.nonzero((first == 0).all(axis=2).all(axis=1))[0]
        self.title_end = int(black[0]) + 1
        edge = first[:, -1]
        bar = len(first) - 1
        while bar > self.title_end and (edge[bar - 1] == edge[-1]).all():
            bar -= 1
        self.bar_start = bar
        self.bar_grey = first[-1, -1].astype(int)

    def arrows(self, bar):
        """The columns of the scroll arrows: what the bar shows beside its grey, the
        camera's colours aside."""
        other = (numpy.abs(bar.astype(int) - self.bar_grey).max(axis=2) > 8) & ~picture(bar)
        return other.any(axis=0)

    def body_rows(self, now):
        """The body's rows as the camera's picture marks them: "c" cyan, "m" magenta, "."
        neither."""
        body = now[self.title_end:self.bar_start]
        cyan, magenta = coloured(body, CYAN).any(axis=1), coloured(body, MAGENTA).any(axis=1)
        return "".join("m" if m else "c" if c else "." for c, m in zip(cyan, magenta))

    def faults(self, first, now):
        """What is wrong with the picture `now`, in words; empty when nothing is."""
        found = []
        outside = picture(now)
        outside[self.title_end:self.bar_start] = False
        if outside.any():
            rows = numpy.nonzero(outside.any(axis=1))[0]
            found.append("the camera's picture outside the body, rows %d to %d" % (rows.min(), rows.max()))
        if not numpy.array_equal(first[:self.title_end], now[:self.title_end]):
            found.append("the title changed")
        bar_first, bar_now = first[self.bar_start:], now[self.bar_start:]
        kept = ~(self.arrows(bar_first) | self.arrows(bar_now))
        if not numpy.array_equal(bar_first[:, kept], bar_now[:, kept]):
            found.append("the soft-key bar changed beside its arrows")
        # The picture keeps its place when the body cuts it: from its top edge when that is
        # in the body, else from its bottom edge, 35 rows cyan over 35 magenta.
        rows = self.body_rows(now)
        shown = [i for i, mark in enumerate(rows) if mark != "."]
        if shown:
            half = PICTURE_HEIGHT // 2
            top = shown[0] if shown[0] > 0 else shown[-1] + 1 - PICTURE_HEIGHT
            want = "".join("c" if 0 <= i - top < half else "m" if half <= i - top < PICTURE_HEIGHT else "."
                           for i in range(len(rows)))
            if rows != want:
                found.append("the body's rows show the picture as\n  %s\n  not as\n  %s" % (rows, want))
        return found


def camera_scene(work, screen):
    """The window whose picture the camera films (the test moves the pointer onto its
    magenta band's top edge): cyan over magenta. The caller kills it."""
    bands = os.path.join(work, "bands.png")
    subprocess.run(["convert", "-size", "240x100", "xc:cyan", "xc:magenta", "-append", bands], check=True,
                   timeout=60)
    return subprocess.Popen(["display", "-geometry", "+900+500", bands], env=screen.env(),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def check(jar, work, screen, emulator):
    jad = x11_emulator.write_descriptor(work, jar, "VideoItem", "Quor", "1.0", "VideoItemMidlet")
    shots = os.environ.get("QUOR_LCD_SCREENSHOT_DIR") or os.path.join(work, "screens")
    os.makedirs(shots, exist_ok=True)
    window = camera_scene(work, screen)
    try:
        return scroll(screen, emulator, jad, shots)
    finally:
        window.kill()
        window.wait()


def scroll(screen, emulator, jad, shots):
    emulator.start("-direct", jad)
    if not emulator.answer_install_domain():
        return "no install question came; stderr:\n" + emulator.stderr()
    box = emulator.wait_for_colour(x11_emulator.BLUE, 90, least=4000)
    if not box:
        return "the canvas never showed; stderr:\n" + emulator.stderr()
    left, top, right, bottom = box
    band = x11_emulator.find_colour(screen.grab(), MAGENTA, tolerance=0)
    if not band:
        return "the cyan and magenta window never showed"

    def lcd():
        return screen.grab()[top:bottom + 1, left:right + 1].copy()

    def save(name):
        screen.save(os.path.join(shots, "video_item_%s.png" % name))

    emulator.click(box)  # the LCD window takes the keyboard
    time.sleep(0.5)
    screen.xdotool("mousemove", (band[0] + band[2]) // 2, band[1])  # the magenta band's top edge
    screen.xdotool("key", "5")  # the Form
    deadline = time.monotonic() + 60
    first = lcd()
    while not picture(first).any() and time.monotonic() < deadline:
        time.sleep(0.3)
        first = lcd()
    time.sleep(1)
    first = lcd()
    save("first")
    if not picture(first).any():
        return "the camera's picture never showed in the Form; stderr:\n" + emulator.stderr()
    geometry = Lcd(first)
    problems = ["at first: " + fault for fault in geometry.faults(first, first)]
    seen = 0
    for presses in range(1, 12):
        before = lcd()
        screen.xdotool("key", "Down")
        deadline = time.monotonic() + 10
        while numpy.array_equal(lcd(), before) and time.monotonic() < deadline:
            time.sleep(0.1)
        time.sleep(0.8)  # the whole repaint and some camera frames
        now = lcd()
        save("down_%02d" % presses)
        seen += geometry.body_rows(now).strip(".") != ""
        for fault in geometry.faults(first, now):
            problems.append("after %d presses of Down: %s" % (presses, fault))
    if seen == 0:
        problems.append("the picture never showed while the Form scrolled")
    if problems:
        return "\n".join(problems) + "\nthe screens are in " + shots
    return None


def main():
    bin_dir, jar = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    return x11_emulator.run_session(
        bin_dir, os.path.dirname(jar), "video_item_", functools.partial(check, jar),
        "the camera's Item drew inside the Form's body only, in its place, scrolled 1 to 11 fields down")


if __name__ == "__main__":
    sys.exit(main())
