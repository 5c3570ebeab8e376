#!/usr/bin/env python3
"""Runs OpglMilestone under vmrun and checks what it prints: each refused call by table,
glGetError, and the image's pixels against the rules: the clear colour inside the
clip, the image's own pixels outside it, and flat triangles rasterised here with
numpy (pixel centres against the edges; pixels within one pixel of an edge may take
either side's colour). The image keeps five bits a channel, so colours compare so.

usage: opgl_milestone.py VMRUN JAR [refused]
With "refused" the classes run from a plain class folder, without the manifest's
MIDqlet-OPGL attribute, and getInstance must refuse."""
import os
import subprocess
import sys
import tempfile
import zipfile

import numpy as np

W, H = 64, 48
GREEN, BLUE, YELLOW, CYAN, MAGENTA = 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF

EXPECTED_LINES = [
    "clear before bind: IllegalStateException target is not bound",
    "bind null: NullPointerException target = null",
    "bind string: IllegalArgumentException wrong target",
    "bind twice: IllegalStateException already bound",
    "float pointer from shorts: IllegalArgumentException",
    "float stride 6: IllegalArgumentException",
    "negative stride: IllegalArgumentException",
    "fixed type: IllegalArgumentException",
    "null pointer: NullPointerException",
    "draw 7 of 6: IllegalArgumentException",
    "negative first: IllegalArgumentException",
    "overflowing count: IllegalArgumentException",
    "colour array without pointer: IllegalArgumentException",
    "index past the end: IllegalArgumentException",
    "byte indices as shorts: IllegalArgumentException",
    "draw past the bounds: IllegalArgumentException",
    "error after bad matrix mode: 1280",
    "error after that: 0",
    "draw triangle A: ok",
    "draw triangle B: ok",
    "clear after release: IllegalStateException target is not bound",
]

TRIANGLE_A = [(8, 6), (56, 10), (20, 42)]
TRIANGLE_B = [(40, 30), (62, 46), (30, 47)]
TRIANGLE_C = [(2, 40), (14, 40), (2, 47)]


def coverage(triangle):
    """(inside, near): pixel centres inside the triangle, and those within a pixel of an edge."""
    ys, xs = np.mgrid[0:H, 0:W].astype(np.float64) + 0.5
    signed = []
    for (x0, y0), (x1, y1) in zip(triangle, triangle[1:] + triangle[:1]):
        length = np.hypot(x1 - x0, y1 - y0)
        signed.append(((x1 - x0) * (ys - y0) - (y1 - y0) * (xs - x0)) / length)
    signed = np.array(signed)
    if signed.sum() < 0:
        signed = -signed
    inside = (signed > 0).all(axis=0)
    near = (np.abs(signed) <= 1.0).any(axis=0) & (signed > -1.0).all(axis=0)
    return inside, near


def paint(image, unsure, triangle, colour, clip):
    inside, near = coverage(triangle)
    x0, y0, x1, y1 = clip
    mask = np.zeros((H, W), bool)
    mask[y0:y1, x0:x1] = True
    for y, x in zip(*np.nonzero(near & mask)):
        unsure[y][x].add(colour)
        unsure[y][x].add(int(image[y, x]))
    image[inside & mask] = colour


def five_bits(rgb):
    return ((rgb >> 19) & 31, (rgb >> 11) & 31, (rgb >> 3) & 31)


def parse_frame(lines, label):
    rows = [l.split() for l in lines if l.startswith(label + " ")]
    if len(rows) != H:
        sys.exit(f"{label}: {len(rows)} rows")
    return np.array([[int(v, 16) for v in r[2:]] for r in rows], dtype=np.int64)


def compare(label, got, expected, unsure):
    bad = []
    for y in range(H):
        for x in range(W):
            allowed = {int(expected[y, x])} | unsure[y][x]
            if five_bits(int(got[y, x])) not in {five_bits(c) for c in allowed}:
                bad.append((x, y, hex(int(got[y, x])), [hex(c) for c in allowed]))
    if bad:
        sys.exit(f"{label}: {len(bad)} pixels differ, first {bad[:5]}")


def run(vmrun, arguments):
    done = subprocess.run([vmrun] + arguments, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        sys.exit(f"vmrun exited with {done.returncode}:\n{done.stdout}\n{done.stderr}")
    return done.stdout.splitlines()


def main():
    vmrun, jar = sys.argv[1], sys.argv[2]
    if len(sys.argv) > 3 and sys.argv[3] == "refused":
        with tempfile.TemporaryDirectory() as folder:
            with zipfile.ZipFile(jar) as archive:
                for name in archive.namelist():
                    if name.endswith(".class"):
                        archive.extract(name, folder)
            lines = run(vmrun, ["-classpath", folder, "OpglMilestone"])
        if lines != ["getInstance: not OPGL application"]:
            sys.exit(f"unexpected output: {lines}")
        return
    lines = run(vmrun, ["-jar", jar, "OpglMilestone"])
    facts = [l for l in lines if not l.startswith(("first ", "second "))]
    if facts != EXPECTED_LINES:
        sys.exit("lines differ:\n" + "\n".join(f"{a!r} | {b!r}" for a, b in zip(facts, EXPECTED_LINES + [""] * 99))
                 + (f"\nextra: {facts[len(EXPECTED_LINES):]}" if len(facts) > len(EXPECTED_LINES) else ""))

    expected = np.full((H, W), GREEN, dtype=np.int64)
    unsure = [[set() for _ in range(W)] for _ in range(H)]
    clip = (4, 4, 60, 44)
    expected[4:44, 4:60] = BLUE
    paint(expected, unsure, TRIANGLE_A, YELLOW, clip)
    paint(expected, unsure, TRIANGLE_B, CYAN, clip)
    compare("first", parse_frame(lines, "first"), expected, unsure)
    paint(expected, unsure, TRIANGLE_C, MAGENTA, (0, 0, W, H))
    compare("second", parse_frame(lines, "second"), expected, unsure)


if __name__ == "__main__":
    main()
