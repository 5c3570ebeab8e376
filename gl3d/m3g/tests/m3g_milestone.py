#!/usr/bin/env python3
"""Runs M3gMilestone under vmrun and checks every line it prints: the constructors and
argument checks by table, the numbers against numpy (the formulas of
m3gengine/tests/numpy_oracle.py), and the loading of M3G files written here (every
object type, compressed and not, and hostile ones).

usage: m3g_milestone.py VMRUN CLASSES ORACLE_DIR [GC_MODE]
GC_MODE ("collect" or "compact") runs the collector before every allocation, so that a
native holding a Java object outside its registered handles fails at once."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

import numpy as np

IDENTIFIER = bytes([0xAB, 0x4A, 0x53, 0x52, 0x31, 0x38, 0x34, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A])
TOLERANCE = 1e-5


# ---- a small M3G writer ----------------------------------------------------------------

def u8(v): return struct.pack("<B", v)
def u16(v): return struct.pack("<H", v & 0xFFFF)
def u32(v): return struct.pack("<I", v & 0xFFFFFFFF)
def f32(*v): return b"".join(struct.pack("<f", x) for x in v)


def object3d(user_id, tracks=(), parameters=()):
    b = u32(user_id) + u32(len(tracks)) + b"".join(u32(t) for t in tracks) + u32(len(parameters))
    for pid, value in parameters:
        b += u32(pid) + u32(len(value)) + value
    return b


def node(translation=None):
    b = u8(0) if translation is None else u8(1) + f32(*translation) + f32(1, 1, 1) + f32(0) + f32(0, 0, 1)
    return b + u8(0) + u8(1) + u8(1) + u8(255) + u32(0xFFFFFFFF) + u8(0)


def chunk(kind, data):
    return u8(kind) + u32(len(data)) + data


def header(external=False):
    return chunk(0, u8(1) + u8(0) + u8(1 if external else 0) + u32(0) + u32(0) + b"milestone\0")


def section(objects, compressed=False, fault=None):
    data = zlib.compress(objects) if compressed else objects
    uncompressed = len(objects) + (1 if fault == "length" else 0)
    scheme = 2 if fault == "scheme" else (1 if compressed else 0)
    body = u8(scheme) + u32(len(data) + 13) + u32(uncompressed) + data
    checksum = zlib.adler32(body) ^ (1 if fault == "checksum" else 0)
    return body + u32(checksum)


def every_type():
    """Indexes: 1 header, 2 vertex array, 3 vertex buffer, 4 strips, 5 sequence, 6 controller,
    7 track, 8 mesh, 9 camera (animated), 10 light, 11 group, 12 world; user ID = index."""
    triangle = b"".join(u16(v) for v in (-4, -4, 0, 4, -4, 0, 0, 4, 0))
    return b"".join([
        chunk(20, object3d(2) + u8(2) + u8(3) + u8(0) + u16(3) + triangle),
        chunk(21, object3d(3) + u32(0xFFFFFFFF) + u32(2) + f32(0, 0, 0) + f32(0.5) + u32(0) + u32(0) + u32(0)),
        chunk(11, object3d(4) + u8(128) + u32(3) + u32(0) + u32(1) + u32(2) + u32(1) + u32(3)),
        chunk(19, object3d(5) + u8(176) + u8(192) + u8(0) + u32(100) + u32(0) + u32(1) + u32(3) + u32(2)
              + u32(0) + f32(0, 0, 10) + u32(100) + f32(10, 0, 10)),
        chunk(1, object3d(6) + f32(1) + f32(1) + u32(0) + u32(0) + f32(0) + u32(0)),
        chunk(2, object3d(7) + u32(5) + u32(6) + u32(275)),
        chunk(14, object3d(8) + node() + u32(3) + u32(1) + u32(4) + u32(0)),
        chunk(5, object3d(9, [7]) + node((0, 0, 10)) + u8(50) + f32(60, 1, 1, 100)),
        chunk(12, object3d(10) + node() + f32(1, 0, 0) + b"\x12\x34\x56" + u8(130) + f32(2) + f32(30) + f32(4)),
        chunk(9, object3d(11) + node() + u32(2) + u32(8) + u32(10)),
        chunk(22, object3d(12, [], [(5, b"hello"), (6, b"")]) + node() + u32(2) + u32(11) + u32(9) + u32(9) + u32(0)),
    ])


def files():
    objects = every_type()
    good = IDENTIFIER + section(header()) + section(objects)
    camera = IDENTIFIER + section(header()) + section(chunk(5, object3d(30) + node() + u8(50) + f32(45, 1, 1, 10)))
    external = IDENTIFIER + section(header(True)) + section(chunk(255, b"/m3g/camera.m3g\0")) + section(
        chunk(9, object3d(40) + node() + u32(1) + u32(2)))
    own = IDENTIFIER + section(header(True)) + section(chunk(255, b"/m3g/self.m3g\0"))
    past = IDENTIFIER + section(header()) + section(chunk(9, object3d(1) + node() + u32(1) + u32(5)))
    return {
        "every.m3g": good,
        "every_z.m3g": IDENTIFIER + section(header()) + section(objects, compressed=True),
        "camera.m3g": camera,
        "ext.m3g": external,
        "self.m3g": own,
        "bad_identifier.m3g": b"\xAB" + good[1:5] + b"X" + good[6:],
        "bad_checksum.m3g": IDENTIFIER + section(header()) + section(objects, fault="checksum"),
        "cut_short.m3g": good[:-5],
        "inflates_short.m3g": IDENTIFIER + section(header()) + section(objects, compressed=True, fault="length"),
        "unknown_compression.m3g": IDENTIFIER + section(header()) + section(objects, fault="scheme"),
        "index_past.m3g": past,
    }


# ---- what the program must print --------------------------------------------------------

CONSTRUCTED = ["Group", "World", "Camera", "Light", "AnimationController", "KeyframeSequence", "AnimationTrack",
               "Transform", "Transform", "RayIntersection"]
IAE, NPE, IOOBE = "IllegalArgumentException", "NullPointerException", "IndexOutOfBoundsException"
CHECKS = [IAE, IAE, IAE, NPE, IAE, NPE, NPE, IAE, "ArithmeticException", IAE, IAE, IAE, NPE, IAE, IAE, IAE, IAE,
          IOOBE, IAE, IAE, IAE, IAE, IAE, NPE, IAE, IAE, IAE, IAE, IAE, NPE, IOOBE, IAE, IOOBE, IAE, IAE, IOOBE, IAE,
          NPE, IAE, NPE, IAE, IOOBE, NPE, "IOException", IAE, NPE]


def expected_numbers(o):
    e = {}
    a = o.rotation(30, [1, 2, 3]) @ np.diag([2, 0.5, -1, 1]) @ o.translation([1, -2, 3]) @ o.quat_matrix(
        [0.1, 0.2, 0.3, 0.9])
    b = np.array([1, 2, 0, 1, 0, 1, 3, 0, 2, 0, 1, -1, 0, 0, 0, 1], dtype=float).reshape(4, 4)
    a = a @ b
    e["transform ops"] = a.flatten()
    e["transform inverse"] = np.linalg.inv(a).flatten()
    e["transform transposed"] = np.linalg.inv(a).T.flatten()
    v = np.array([[1, 2, 3, 1], [-1, 0.5, 2, 0]], dtype=float)
    e["transform vectors"] = np.concatenate([a @ v[0], a @ v[1]])

    def local(t, angle=0, axis=(0, 0, 1), s=(1, 1, 1)):
        return o.translation(t) @ o.rotation(angle, axis) @ np.diag([s[0], s[1], s[2], 1])
    world = local([0, 1, 0])
    light = world @ local([1, 2, 3], 40, [0, 1, 0], [2, 2, 2]) @ local([-1, 0, 0.5], -75, [1, 1, 0]) @ local(
        [0, 0, 4], s=[1, 0.5, 1])
    camera = world @ local([3, 0, 10], 20, [1, 0, 0])
    e["path light camera"] = (np.linalg.inv(camera) @ light).flatten()

    times = [0, 100, 250, 400]
    positions = [[0, 0, 0], [10, 4, -2], [-3, 8, 1], [5, -5, 5]]
    turns = [[0, 0, 0, 1], [0, 0.38268343, 0, 0.9238795], [0.5, 0.5, 0.5, 0.5], [0, 0, 0.70710677, 0.70710677]]
    probes = [-20, 0, 40, 100, 180, 333, 399, 450, 777]

    def seq(kind, repeat, duration, values):
        return (kind, repeat, duration, 0, 3, len(values[0]), list(zip(times, [[float(np.float32(x)) for x in v]
                                                                              for v in values])))
    for kind in (o.LINEAR, o.SPLINE, o.STEP):
        for repeat in (o.CONSTANT, o.LOOP):
            s = seq(kind, repeat, 500, positions)
            for t in probes:
                e["anim %d %d %d" % (kind, repeat, t)] = o.sample(s, float(t))
    for kind in (o.SLERP, o.SQUAD):
        for repeat in (o.CONSTANT, o.LOOP):
            s = seq(kind, repeat, 500, turns)
            for t in probes:
                e["turn %d %d %d" % (kind, repeat, t)] = o.quat_matrix(o.sample(s, float(t))).flatten()
    a_seq, b_seq = seq(o.LINEAR, o.CONSTANT, 0, positions), seq(o.SPLINE, o.LOOP, 500, positions)
    for t in probes:
        value = 0.25 * o.sample(a_seq, float(t))
        if 0 <= t < 300:
            value = value + o.sample(b_seq, 2.0 * t)
        e["blend %d" % t] = value
    e["animated camera"] = [5, 0, 10]
    e["pick ray"] = [0.25, 0.25, 10, 0, 0, -1]
    return e


LOADED = {
    "/m3g/every.m3g": "1 World:12", "/m3g/every_z.m3g": "1 World:12", "/m3g/camera.m3g": "1 Camera:30",
    "/m3g/ext.m3g": "1 Group:40",
}
FOUND = {2: "VertexArray", 3: "VertexBuffer", 4: "TriangleStripArray", 8: "Mesh", 5: "KeyframeSequence", 6: "AnimationController", 7: "AnimationTrack", 9: "Camera", 10: "Light",
         11: "Group", 12: "World"}
GRAPH = ["parameter 5 hello", "parameters 2", "references 3", "active camera 9 parent 12",
         "duplicate 11 children 2 parent null", "pick true submesh 0 distance 10.0"]


def main():
    vmrun, classes, oracle_dir = sys.argv[1:4]
    env = dict(os.environ)
    if len(sys.argv) > 4:
        env["QUOR_GC_EVERY_ALLOCATION"] = sys.argv[4]
    sys.path.insert(0, oracle_dir)
    import numpy_oracle as o
    work = tempfile.mkdtemp(prefix="m3g_milestone_")
    try:
        shutil.copytree(classes, os.path.join(work, "classes"))
        os.makedirs(os.path.join(work, "classes", "m3g"))
        written = files()
        for name, data in written.items():
            with open(os.path.join(work, "classes", "m3g", name), "wb") as f:
                f.write(data)
        names = ["/m3g/" + n for n in written]
        run = subprocess.run([vmrun, "-classpath", os.path.join(work, "classes"), "M3gMilestone"] + names,
                             capture_output=True, text=True, timeout=240, env=env)
    finally:
        shutil.rmtree(work)
    lines = run.stdout.splitlines()
    failures = []
    if run.returncode != 0:
        failures.append("vmrun exited with %d: %s" % (run.returncode, run.stderr.strip()))

    def expect(line):
        if line not in lines:
            failures.append("missing: " + line)
    for name in CONSTRUCTED:
        expect("new " + name)
    for i, name in enumerate(CHECKS):
        expect("check %d %s" % (i, name))
    expect("path found true")
    expect("path apart false")
    for name in names:
        outcome = LOADED.get(name, "IOException")
        expect("load %s %s" % (name, outcome))
    for uid in range(1, 13):
        expect("find %d %s" % (uid, FOUND.get(uid, "null")))
    for line in GRAPH:
        expect(line)
    numbers = expected_numbers(o)
    seen = 0
    for line in lines:
        for label, values in numbers.items():
            if not line.startswith(label + " ") or len(line.split()) != len(label.split()) + len(values):
                continue
            got = [float(x) for x in line.split()[len(label.split()):]]
            seen += 1
            bad = [(g, v) for g, v in zip(got, values) if abs(g - v) > TOLERANCE * max(1.0, abs(v))]
            if bad:
                failures.append("%s: got %s, numpy %s" % (label, got, list(values)))
    if seen < len(numbers):
        failures.append("%d numeric lines of %d were printed" % (seen, len(numbers)))
    for f in failures[:30]:
        print(f)
    print("%d lines checked, %d failures" % (len(lines), len(failures)))
    if failures:
        print("output:\n" + run.stdout)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
