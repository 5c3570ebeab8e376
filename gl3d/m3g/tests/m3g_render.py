"""Runs M3gRender under vmrun and compares each printed image with one numpy builds from
the rendering rules: the parallel camera maps x in [-aspect, aspect] and y in [-1, 1]
onto the viewport (y down on screen), a pixel is covered when its centre lies inside
the projected triangle, and pixels within one pixel of an edge may go either way. The
lit colour is the material's diffuse colour times N.L of the turned directional light.
Channels are compared within 8 levels, the step of the image's 5-bit channels."""
import os
import subprocess
import sys

import numpy as np

W, H = 64, 48
TRIANGLE = np.array([[-0.6, -0.5], [0.7, -0.4], [-0.1, 0.8]]) + np.array([0.2, 0.1])
ASIDE = np.array([[-0.6, -0.5], [0.7, -0.4], [-0.1, 0.8]]) + np.array([-0.9, 0.0])


def to_pixels(points, viewport):
    vx, vy, vw, vh = viewport
    aspect = W / H
    x = vx + (points[:, 0] / aspect + 1) / 2 * vw
    y = vy + (1 - points[:, 1]) / 2 * vh
    return np.stack([x, y], axis=1)


def coverage(points, viewport):
    """Signed distances of every pixel centre to the three edges, in pixels: all
    positive inside; the smallest magnitude says how near an edge the centre lies."""
    p = to_pixels(points, viewport)
    ys, xs = np.mgrid[0:H, 0:W] + 0.5
    distances = []
    for i in range(3):
        a, b = p[i], p[(i + 1) % 3]
        edge = b - a
        length = np.hypot(*edge)
        # Screen y runs down, so a counter-clockwise triangle has its inside to the right.
        distances.append(((xs - a[0]) * edge[1] - (ys - a[1]) * edge[0]) / length)
    d = np.stack(distances)
    inside = np.all(d > 0, axis=0) if (d > 0).sum() >= (d < 0).sum() else np.all(d < 0, axis=0)
    near = np.min(np.abs(d), axis=0) < 1.0
    return inside, near


def expected_images():
    full = (0, 0, W, H)
    images = {}
    inside, near = coverage(TRIANGLE, full)
    flat = np.zeros((H, W, 3), int)
    flat[:] = (0, 0, 255)
    flat[inside] = (255, 0, 0)
    images["flat"] = (flat, near)
    # The same triangle drawn as a Mesh in retained mode, placed by the same transform.
    images["node"] = (flat, near)

    normal = np.array([0.0, 0.0, 1.0])
    angle = np.radians(60)
    # The light shines down its own -z, turned about y: toward the surface along -L.
    to_light = -np.array([np.sin(angle) * -1, 0.0, -np.cos(angle)])
    green = 255 * max(0.0, float(normal @ to_light))
    lit = np.zeros((H, W, 3), int)
    lit[inside] = (0, round(green), 0)
    images["lit"] = (lit, near)

    clipped = np.full((H, W, 3), 255, int)
    clip = np.zeros((H, W), bool)
    clip[4:34, 8:48] = True
    clipped[clip] = (0, 0, 255)
    clipped[inside & clip] = (255, 0, 0)
    edge = np.zeros((H, W), bool)
    edge[3:35, 7:49] = True
    edge[5:33, 9:47] = False
    images["clipped"] = (clipped, near | edge)
    return images


def parse(lines):
    images, name, rows = {}, None, []
    for line in lines:
        if line.startswith("case "):
            name, rows = line[5:], []
            images[name] = rows
        elif name is not None and len(rows) < H:
            values = [int(v, 16) for v in line.split()]
            rows.append([((v >> 16) & 255, (v >> 8) & 255, v & 255) for v in values])
    return {k: np.array(v, int) for k, v in images.items()}


def main():
    vmrun, classes = sys.argv[1:3]
    run = subprocess.run([vmrun, "-classpath", classes, "M3gRender"], capture_output=True, text=True, timeout=120)
    failures = []
    if run.returncode != 0:
        failures.append("vmrun exited with %d: %s" % (run.returncode, run.stderr.strip()[-2000:]))
    lines = run.stdout.splitlines()
    got = parse(lines)
    for name, (want, loose) in expected_images().items():
        image = got.get(name)
        if image is None or image.shape != (H, W, 3):
            failures.append("%s: no image of %dx%d" % (name, W, H))
            continue
        wrong = (np.abs(image - want).max(axis=2) > 8) & ~loose
        if wrong.any():
            ys, xs = np.nonzero(wrong)
            failures.append("%s: %d pixels differ, first at (%d, %d): got %s, want %s" %
                            (name, wrong.sum(), xs[0], ys[0], image[ys[0], xs[0]], want[ys[0], xs[0]]))
        covered = (np.abs(image - want).max(axis=2) <= 8).sum()
        print("%s: %d of %d pixels match" % (name, covered, W * H))
    if "properties 8 2 256 true false 14" not in lines:
        failures.append("getProperties did not answer the engine's capabilities")
    if "unbound render IllegalStateException" not in lines:
        failures.append("render without a target did not raise IllegalStateException")
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
