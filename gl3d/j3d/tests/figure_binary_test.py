#!/usr/bin/env python3
"""The 3D milestone (figure3d.jar's FigureMidlet) through the quor_emulator program as a
user starts it, in the default project (the OpenGL build of the engine), on a virtual X
screen of its own: its last frame on the screen must be, pixel for pixel, the frame that
j3d_direct_frame draws with the same build in a program of its own, and its textured
faces must show the texture's checker colours.

    figure_binary_test.py BIN_DIR JAR EVENT_PROJECT DIRECT_FRAME GL_LIBRARY

EVENT_PROJECT gives the program folder the default project with "console to log file",
so that the MIDlet's lines (the canvas size and the last frame's number) can be read.
"""
import functools
import os
import subprocess
import sys
import time

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "gui", "app", "tests",
                                "x11"))
import x11_emulator  # noqa: E402

BACKGROUND = (0x20, 0x30, 0x40)  # FigureMidlet.BACKGROUND
# The texture's checker entries (milestone_fixtures.h), by their 5-bit channels.
ORANGE, BLUE = numpy.array((0xF8, 0xC0, 0x00)) >> 3, numpy.array((0x00, 0x40, 0xF8)) >> 3


def rgb555(rgb):
    return (rgb[0] >> 3) << 10 | (rgb[1] >> 3) << 5 | rgb[2] >> 3


def number_after(text, prefix):
    at = text.find(prefix)
    return [int(word) for word in text[at + len(prefix):].split("\n")[0].split()] if at >= 0 else None


def expected_channels(direct_frame, library, frame, width, height):
    """The frame j3d_direct_frame draws, as rows of 5-bit (red, green, blue) channels."""
    out = subprocess.run([direct_frame, library, "figure", str(frame), str(width), str(height),
                          str(rgb555(BACKGROUND))], stdout=subprocess.PIPE, check=True, timeout=120).stdout
    pixels = numpy.frombuffer(out, dtype="<u2").reshape(height, width).astype(numpy.int32)
    return numpy.stack([pixels >> 10 & 31, pixels >> 5 & 31, pixels & 31], axis=2)


def shade_share(channels, colour):
    """The share of the pixels that are the colour lit at some intensity: the channels in
    the colour's proportions, within a step of 5-bit rounding."""
    lit = channels.max(axis=-1, keepdims=True) / colour.max()
    return float(numpy.mean(numpy.abs(channels - lit * colour).max(axis=-1) <= 2.5))


def check(jar, test_project, direct_frame, library, work, screen, emulator):
    emulator.use_test_project(test_project, "events", domain=None)
    emulator.start("-direct", x11_emulator.write_descriptor(
        work, jar, "Figure3D", "Quor", "1.0", "FigureMidlet", "MIDqlet-API: QUOR-1.0\n"))
    if not emulator.answer_install_domain():
        return "no install-domain question came; stderr:\n" + emulator.stderr()
    if not emulator.wait_log("done\n", 120):
        if emulator.process.poll() is not None:
            return "the emulator ended; stderr:\n" + emulator.stderr()
        return "the MIDlet did not finish its frames:\n" + emulator.log()
    log = emulator.log()
    width, height = number_after(log, "canvas ")
    frame = number_after(log, "final frame ")[0]
    expected = expected_channels(direct_frame, library, frame, width, height)
    # The canvas starts at the top left corner of the background colour around the figure.
    shown = None
    for _ in range(40):
        image = emulator.screen.grab()
        box = x11_emulator.find_colour(image, BACKGROUND, tolerance=8)
        if box:
            shown = image[box[1]:box[1] + height, box[0]:box[0] + width].astype(numpy.int32) >> 3
            if shown.shape == expected.shape and numpy.array_equal(shown, expected):
                break
        time.sleep(0.5)
    emulator.shot = os.path.join(emulator.folder, "screen.png")
    emulator.screen.save(emulator.shot)
    if shown is None or shown.shape != expected.shape:
        return "no %d x %d canvas of the background colour on the screen (%s)" % (width, height, emulator.shot)
    differing = int(numpy.count_nonzero(numpy.any(shown != expected, axis=2)))
    if differing:
        return "%d pixels differ from the OpenGL build's drawing of frame %d (%s)" % (differing, frame, emulator.shot)
    figure = shown[numpy.any(shown != numpy.array(BACKGROUND) >> 3, axis=2)]
    orange, blue = shade_share(figure, ORANGE), shade_share(figure, BLUE)
    if orange < 0.2 or blue < 0.2:
        return "the faces do not show the checker: %.0f %% orange, %.0f %% blue (%s)" % (
            orange * 100, blue * 100, emulator.shot)
    return None


def main():
    bin_dir, jar, test_project, direct_frame, library = (os.path.abspath(a) for a in sys.argv[1:6])
    return x11_emulator.run_session(
        bin_dir, os.path.dirname(jar), "figure_binary_",
        functools.partial(check, jar, test_project, direct_frame, library),
        "the default project's engine draws the milestone's textured figure as the build draws it alone")


if __name__ == "__main__":
    sys.exit(main())
