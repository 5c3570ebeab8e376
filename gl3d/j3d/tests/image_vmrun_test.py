#!/usr/bin/env python3
"""The handset 3D API drawing into a mutable image under vmrun, whose images hold 32-bit
pixels: OrderSceneImage draws TextureOrderMidlet's scene (a lit textured figure, a quad of
texels and an image with a figure) and prints the image. Every pixel the engine drew must
be the RGB555 pixel that j3d_direct_frame draws with the same build (vmrun's default, the
OpenGL one), widened as the handset widens its colours; every other pixel keeps the
background's own colour.

    image_vmrun_test.py VMRUN JAR DIRECT_FRAME GL_LIBRARY
"""
import subprocess
import sys

import numpy

BACKGROUND = 0x203040
WIDTH, HEIGHT = 240, 320


def widened(pixels):
    """RGB555 pixels as 0xRRGGBB, each channel v x 255 / 31 (truncated)."""
    channels = [(pixels >> shift & 31) * 255 // 31 for shift in (10, 5, 0)]
    return channels[0] << 16 | channels[1] << 8 | channels[2]


def main():
    vmrun, jar, direct_frame, library = sys.argv[1:5]
    run = subprocess.run([vmrun, "-jar", jar, "OrderSceneImage", str(WIDTH), str(HEIGHT)], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True, timeout=120)
    lines = run.stdout.splitlines()
    if run.returncode != 0 or "done" not in lines or "image %d %d" % (WIDTH, HEIGHT) not in lines:
        print("vmrun exited with %d:\n%s\n%s" % (run.returncode, run.stdout[-2000:], run.stderr[-2000:]))
        return 1
    first = lines.index("image %d %d" % (WIDTH, HEIGHT)) + 1
    shown = numpy.array([[int(v, 16) for v in line.split()] for line in lines[first:first + HEIGHT]])
    drawn = subprocess.run([direct_frame, library, "order", str(WIDTH), str(HEIGHT)], stdout=subprocess.PIPE,
                           check=True, timeout=120).stdout
    engine = numpy.frombuffer(drawn, dtype="<u2").reshape(HEIGHT, WIDTH).astype(numpy.int64)
    background555 = (BACKGROUND >> 19 & 31) << 10 | (BACKGROUND >> 11 & 31) << 5 | (BACKGROUND >> 3 & 31)
    expected = numpy.where(engine == background555, BACKGROUND, widened(engine))
    wrong = numpy.argwhere(shown != expected)
    if len(wrong):
        y, x = wrong[0]
        print("%d of %d pixels differ from the engine's drawing; the first at (%d, %d): %06x, expected %06x"
              % (len(wrong), WIDTH * HEIGHT, x, y, shown[y, x], expected[y, x]))
        return 1
    print("the image holds the engine's drawing, and the background its own colour")
    return 0


if __name__ == "__main__":
    sys.exit(main())
