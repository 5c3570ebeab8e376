"""Writes world.m3g, the World of the M3G window milestone, into the folder given: a lit,
textured cube that turns on a keyframe animation, a camera in front of it, a directional
and an ambient light, and a background image stretched over the viewport."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from m3g_milestone import IDENTIFIER, chunk, f32, header, node, object3d, rgb, rgba, section, u8, u16, u32  # noqa: E402

# Indexes: 1 header, 2 background image, 3 texture image, 4 texture, 5 material,
# 6 appearance, 7 positions, 8 normals, 9 texture coordinates, 10 vertex buffer, 11 strips,
# 12 sequence, 13 controller, 14 track, 15 mesh, 16 camera, 17 light, 18 ambient light,
# 19 background, 20 world.
ORIENTATION = 268
FACES = [  # normal, u, v with u x v = normal: counter-clockwise seen from outside
    ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (-1, 0, 0), (0, 1, 0)),
    ((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
    ((0, 1, 0), (1, 0, 0), (0, 0, -1)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
]


def oriented_node(translation, angle, axis):
    """A node with a translation and an orientation (angle in degrees about axis)."""
    return (u8(1) + f32(*translation) + f32(1, 1, 1) + f32(angle) + f32(*axis) + u8(0)
            + u8(1) + u8(1) + u8(255) + u32(0xFFFFFFFF) + u8(0))


def image(index, width, height, pixels):
    return chunk(10, object3d(index) + u8(99) + u8(0) + u32(width) + u32(height) + u32(0) + u32(len(pixels)) + pixels)


def vertex_array(index, size, components, values):
    data = b"".join(u16(v) for v in values) if size == 2 else bytes(v & 255 for v in values)
    return chunk(20, object3d(index) + u8(size) + u8(components) + u8(0) + u16(len(values) // components) + data)


def cube():
    positions, normals, texcoords = [], [], []
    for n, u, v in FACES:
        for su, sv in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
            positions += [n[k] + su * u[k] + sv * v[k] for k in range(3)]
            normals += [127 * n[k] for k in range(3)]
        texcoords += [0, 1, 1, 1, 0, 0, 1, 0]
    return positions, normals, texcoords


def quaternion(angle, axis):
    s = math.sin(math.radians(angle) / 2)
    length = math.sqrt(sum(a * a for a in axis))
    return [a / length * s for a in axis] + [math.cos(math.radians(angle) / 2)]


def world():
    checker = b"".join(rgb(0xE02020 if (x + y) % 2 else 0xF0E040) for y in range(4) for x in range(4))
    sky = rgb(0x203060) + rgb(0x305080) + rgb(0x102040) + rgb(0x406090)
    positions, normals, texcoords = cube()
    strips = list(range(24))
    axis = (1, 1, 0.3)
    keyframes = b"".join(u32(t * 1000) + f32(*quaternion(120 * t, axis)) for t in range(3))
    chunks = [
        image(2, 2, 2, sky),
        image(3, 4, 4, checker),
        chunk(17, object3d(4) + u8(0) + u8(0) + u32(3) + rgb(0) + u8(227) + u8(241) + u8(241) + u8(208) + u8(210)),
        chunk(13, object3d(5) + rgb(0x404040) + rgba(0xFFFFFFFF) + rgb(0) + rgb(0) + f32(0) + u8(0)),
        chunk(3, object3d(6) + u8(0) + u32(0) + u32(0) + u32(0) + u32(5) + u32(1) + u32(4)),
        vertex_array(7, 2, 3, positions),
        vertex_array(8, 1, 3, normals),
        vertex_array(9, 2, 2, texcoords),
        chunk(21, object3d(10) + u32(0xFFFFFFFF) + u32(7) + f32(0, 0, 0) + f32(1) + u32(8) + u32(0) + u32(1) + u32(9)
              + f32(0, 0, 0) + f32(1)),
        chunk(11, object3d(11) + u8(128) + u32(len(strips)) + b"".join(u32(i) for i in strips) + u32(6)
              + b"".join(u32(4) for _ in range(6))),
        chunk(19, object3d(12) + u8(177) + u8(193) + u8(0) + u32(3000) + u32(0) + u32(2) + u32(4) + u32(3) + keyframes),
        chunk(1, object3d(13) + f32(1) + f32(1) + u32(0) + u32(0) + f32(0) + u32(0)),
        chunk(2, object3d(14) + u32(12) + u32(13) + u32(ORIENTATION)),
        chunk(14, object3d(15, [14]) + node() + u32(10) + u32(1) + u32(11) + u32(6)),
        chunk(5, object3d(16) + node((0, 0, 6)) + u8(50) + f32(50, 0.75, 1, 20)),
        chunk(12, object3d(17) + oriented_node((0, 0, 0), -30, (1, 1, 0)) + f32(1, 0, 0) + rgb(0xFFFFFF) + u8(129)
              + f32(1) + f32(45) + f32(0)),
        chunk(12, object3d(18) + node() + f32(1, 0, 0) + rgb(0xFFFFFF) + u8(128) + f32(0.35) + f32(45) + f32(0)),
        chunk(4, object3d(19) + rgba(0xFF000000) + u32(2) + u8(32) + u8(32) + u32(0) + u32(0) + u32(2) + u32(2) + u8(1)
              + u8(1)),
        chunk(22, object3d(20) + node() + u32(4) + u32(15) + u32(16) + u32(17) + u32(18) + u32(16) + u32(19)),
    ]
    return IDENTIFIER + section(header()) + section(b"".join(chunks))


if __name__ == "__main__":
    with open(os.path.join(sys.argv[1], "world.m3g"), "wb") as f:
        f.write(world())
