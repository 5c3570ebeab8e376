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


def transformable(translation=None):
    b = u8(0) if translation is None else u8(1) + f32(*translation) + f32(1, 1, 1) + f32(0) + f32(0, 0, 1)
    return b + u8(0)


def node(translation=None):
    return transformable(translation) + u8(1) + u8(1) + u8(255) + u32(0xFFFFFFFF) + u8(0)


def rgb(c): return bytes([(c >> 16) & 255, (c >> 8) & 255, c & 255])
def rgba(c): return rgb(c) + u8((c >> 24) & 255)
def signed(v): return v - (1 << 32) if v & 0x80000000 else v


def chunk(kind, data):
    return u8(kind) + u32(len(data)) + data


def header(external=False):
    return chunk(0, u8(1) + u8(0) + u8(1 if external else 0) + u32(0) + u32(0) + b"milestone\0")


def section(objects, compressed=False, fault=None, claim=None):
    """claim: the uncompressed length the section states, when not the true one."""
    data = zlib.compress(objects) if compressed else objects
    uncompressed = len(objects) + (1 if fault == "length" else 0) if claim is None else claim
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


def all_types():
    """Every chunk type of the format once (the fog twice, for both modes), user ID =
    index, and what the public API must read back of each object. Roots: the mutable
    image 7, the linear fog 11 and the world 30."""
    chunks, expected = [], {}

    def add(kind, data, cls, **props):
        chunks.append(chunk(kind, data))
        expected[len(chunks) + 1] = (cls, props)

    add(19, object3d(2) + u8(176) + u8(192) + u8(0) + u32(10) + u32(0) + u32(0) + u32(3) + u32(1) + u32(0)
        + f32(0.2, 0.4, 0.6), "KeyframeSequence", refs=0, keyframes=1, components=3)
    add(1, object3d(3) + f32(1) + f32(1) + u32(0) + u32(0) + f32(0) + u32(0), "AnimationController", refs=0,
        weight=1)
    add(2, object3d(4) + u32(2) + u32(3) + u32(261), "AnimationTrack", refs=2, sequence=2, controller=3,
        property=261)
    add(10, object3d(5) + u8(99) + u8(0) + u32(2) + u32(2) + u32(0) + u32(12) + bytes(range(12)), "Image2D",
        refs=0, format=99, width=2, height=2, mutable=0)
    add(10, object3d(6) + u8(100) + u8(0) + u32(2) + u32(1) + u32(8) + bytes(range(8)) + u32(2) + bytes([1, 0]),
        "Image2D", refs=0, format=100, width=2, height=1, mutable=0)
    add(10, object3d(7) + u8(96) + u8(1) + u32(8) + u32(4), "Image2D", refs=0, format=96, width=8, height=4,
        mutable=1)
    add(17, object3d(8) + transformable((1, 2, 3)) + u32(5) + rgb(0x102030) + u8(224) + u8(240) + u8(241) + u8(209)
        + u8(210), "Texture2D", refs=1, image=5, blendColor=0x102030, blending=224, wrapS=240, wrapT=241,
        levelFilter=209, imageFilter=210, translation=[1, 2, 3])
    add(6, object3d(9) + u8(0) + u8(1) + u8(0) + u8(1) + u8(65) + u8(128) + f32(1.5) + f32(-2), "CompositingMode",
        refs=0, depthTest=0, depthWrite=1, colorWrite=0, alphaWrite=1, blending=65, threshold=128 / 255,
        offsetFactor=1.5, offsetUnits=-2)
    add(7, object3d(10) + rgb(0x445566) + u8(80) + f32(0.25), "Fog", refs=0, mode=80, color=0x445566,
        density=0.25, near=0, far=1)
    add(7, object3d(11) + rgb(0x010203) + u8(81) + f32(2) + f32(9), "Fog", refs=0, mode=81, color=0x010203,
        density=1, near=2, far=9)
    add(8, object3d(12) + u8(162) + u8(164) + u8(169) + u8(1) + u8(0) + u8(1), "PolygonMode", refs=0,
        culling=162, shading=164, winding=169, twoSided=1, localCamera=0, perspective=1)
    add(13, object3d(13, [4]) + rgb(0x112233) + rgba(0x80445566) + rgb(0x010101) + rgb(0xFFEEDD) + f32(12.5)
        + u8(1), "Material", refs=1, tracks=1, ambient=0x112233, diffuse=signed(0x80445566), emissive=0x010101,
        specular=0xFFEEDD, shininess=12.5, tracking=1)
    add(3, object3d(14) + u8(253) + u32(9) + u32(10) + u32(12) + u32(13) + u32(1) + u32(8), "Appearance", refs=5,
        layer=-3, compositing=9, fog=10, polygon=12, material=13, texture0=8, texture1=0)
    add(4, object3d(15) + rgba(0x44112233) + u32(5) + u8(33) + u8(32) + u32(1) + u32(0) + u32(2) + u32(2) + u8(0)
        + u8(1), "Background", refs=1, color=0x44112233, image=5, modeX=33, modeY=32, crop=[1, 0, 2, 2],
        depthClear=0, colorClear=1)
    positions = [0, 0, 0, 4, 0, 0, 0, 4, 0, 4, 4, -1]
    add(20, object3d(16) + u8(2) + u8(3) + u8(0) + u16(4) + b"".join(u16(v) for v in positions), "VertexArray",
        refs=0, vertices=4, components=3, size=2, values=positions)
    # Delta-encoded: each vertex after the first adds to the one before, wrapping in 8 bits.
    normals = [0, 0, 127, 1, 1, 126, 2, 2, 125, 3, 3, 124]
    add(20, object3d(17) + u8(1) + u8(3) + u8(1) + u16(4) + bytes([0, 0, 127] + [1, 1, 255] * 3), "VertexArray",
        refs=0, vertices=4, components=3, size=1, values=normals)
    colors = [10, 20, 30, -1, 40, 50, 60, -2, 70, 80, 90, -3, 100, 110, 120, -4]
    add(20, object3d(18) + u8(1) + u8(4) + u8(0) + u16(4) + bytes(v & 255 for v in colors), "VertexArray", refs=0,
        vertices=4, components=4, size=1, values=colors)
    add(21, object3d(19) + u32(0xFF808080) + u32(16) + f32(1, 2, 3) + f32(0.5) + u32(17) + u32(18) + u32(1) + u32(16)
        + f32(0, 0, 0) + f32(2), "VertexBuffer", refs=4, vertices=4, defaultColor=signed(0xFF808080), positions=16,
        positionScaleBias=[0.5, 1, 2, 3], normals=17, colors=18, texCoords0=16, texScaleBias0=[2, 0, 0, 0],
        texCoords1=0)
    add(21, object3d(20) + u32(0xFFFFFFFF) + u32(16) + f32(0, 0, 0) + f32(1) + u32(0) + u32(0) + u32(0),
        "VertexBuffer", refs=1, vertices=4, defaultColor=-1, positions=16, positionScaleBias=[1, 0, 0, 0],
        normals=0, colors=0, texCoords0=0, texCoords1=0)
    add(11, object3d(21) + u8(130) + u32(4) + u16(0) + u16(1) + u16(2) + u16(3) + u32(1) + u32(4),
        "TriangleStripArray", refs=0, indices=[0, 1, 2, 2, 1, 3])
    add(14, object3d(22) + node() + u32(19) + u32(1) + u32(21) + u32(14), "Mesh", refs=3, vertexBuffer=19,
        submeshes=1, indexBuffer0=21, appearance0=14, parent=30)
    add(15, object3d(23) + node() + u32(19) + u32(1) + u32(21) + u32(0) + u32(1) + u32(20) + f32(0.75),
        "MorphingMesh", refs=3, vertexBuffer=19, submeshes=1, indexBuffer0=21, appearance0=0, targets=1,
        target0=20, weights=[0.75], parent=30)
    add(9, object3d(24) + node((0, 0, 2)) + u32(0), "Group", refs=0, children=[], parent=25)
    add(9, object3d(25) + node((0, 1, 0)) + u32(1) + u32(24), "Group", refs=1, children=[24], parent=26)
    # Bone 24 weighs 2 on vertices 0-2, the skeleton 1 on vertices 2-3.
    add(16, object3d(26) + node() + u32(19) + u32(1) + u32(21) + u32(14) + u32(25) + u32(2)
        + u32(24) + u32(0) + u32(3) + u32(2) + u32(25) + u32(2) + u32(2) + u32(1), "SkinnedMesh", refs=4,
        vertexBuffer=19, submeshes=1, indexBuffer0=21, appearance0=14, skeleton=25, boneVertices=[0, 1, 2],
        boneWeights=[1, 1, 2 / 3], boneAtRest=np.linalg.inv(np.array(
            [[1, 0, 0, 0], [0, 1, 0, 1], [0, 0, 1, 2], [0, 0, 0, 1]], dtype=float)).flatten().tolist(), parent=30)
    add(18, object3d(27) + node() + u32(6) + u32(14) + u8(1) + u32(0) + u32(0) + u32(2) + u32(1), "Sprite3D",
        refs=2, scaled=1, image=6, appearance=14, crop=[0, 0, 2, 1], parent=30)
    add(5, object3d(28) + node() + u8(50) + f32(60, 1, 1, 100), "Camera", refs=0, projection=50,
        parameters=[60, 1, 1, 100], parent=30)
    add(12, object3d(29) + node() + f32(1, 0, 0) + rgb(0x123456) + u8(130) + f32(2) + f32(30) + f32(4), "Light",
        refs=0, mode=130, color=0x123456, parent=30)
    add(22, object3d(30) + node() + u32(6) + b"".join(u32(c) for c in (22, 23, 26, 27, 28, 29)) + u32(28) + u32(15),
        "World", refs=8, camera=28, background=15, children=[22, 23, 26, 27, 28, 29], parent=0)
    for cls, props in expected.values():
        props.setdefault("tracks", 0)
    return chunks, expected


# A file that breaks one rule of a chunk kind: (objects after the header, what is wrong).
def hostile_chunks():
    rgb2x2 = chunk(10, object3d(2) + u8(99) + u8(0) + u32(2) + u32(2) + u32(0) + u32(12) + bytes(12))
    group = chunk(9, object3d(3) + node() + u32(0))
    strips = chunk(11, object3d(3) + u8(130) + u32(3) + u16(0) + u16(1) + u16(2) + u32(1) + u32(3))
    array = chunk(20, object3d(2) + u8(2) + u8(3) + u8(0) + u16(3) + bytes(18))
    vb = chunk(21, object3d(4) + u32(0) + u32(2) + f32(0, 0, 0) + f32(1) + u32(0) + u32(0) + u32(0))
    return {
        "tex_not_power_of_two": chunk(10, object3d(2) + u8(99) + u8(0) + u32(3) + u32(2) + u32(0) + u32(18)
                                      + bytes(18)) + chunk(17, object3d(3) + transformable() + u32(2) + bytes(8)),
        "image_short": chunk(10, object3d(2) + u8(99) + u8(0) + u32(2) + u32(2) + u32(0) + u32(11) + bytes(11)),
        "image_huge_mutable": chunk(10, object3d(2) + u8(100) + u8(1) + u32(4096) + u32(4096)),
        "palette_not_whole_entries": chunk(10, object3d(2) + u8(99) + u8(0) + u32(1) + u32(1) + u32(4) + bytes(4)
                                           + u32(1) + bytes(1)),
        "appearance_three_textures": chunk(3, object3d(2) + u8(0) + u32(0) * 4 + u32(3) + u32(0) * 3),
        "appearance_fog_as_material": chunk(7, object3d(2) + rgb(0) + u8(80) + f32(1))
        + chunk(3, object3d(3) + u8(0) + u32(0) * 3 + u32(2) + u32(0)),
        "background_alpha_image": chunk(10, object3d(2) + u8(96) + u8(0) + u32(1) + u32(1) + u32(0) + u32(1)
                                        + bytes(1)) + chunk(4, object3d(3) + rgba(0) + u32(2) + u8(32) + u8(32)
                                                            + u32(0) * 4 + u8(1) + u8(1)),
        "sprite_without_image": chunk(18, object3d(2) + node() + u32(0) + u32(0) + u8(0) + u32(0) * 4),
        "bone_outside_skeleton": array + strips + vb + chunk(9, object3d(5) + node() + u32(0))
        + chunk(9, object3d(6) + node() + u32(0)) + chunk(16, object3d(7) + node() + u32(4) + u32(1) + u32(3) + u32(0)
                                                       + u32(5) + u32(1) + u32(6) + u32(0) + u32(1) + u32(1)),
        "unknown_fog_mode": chunk(7, object3d(2) + rgb(0) + u8(79) + f32(1)),
        "group_child_of_itself_later": group + chunk(9, object3d(4) + node() + u32(1) + u32(4)),
        "texture_of_a_group": rgb2x2 + group + chunk(17, object3d(4) + transformable() + u32(3) + bytes(8)),
    }


def png(width, height, colour_type, channels):
    """A PNG of 8-bit samples, every row filtered with None; samples count up from 0."""
    def chunk_of(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + bytes((y * width * channels + i) & 255 for i in range(width * channels))
                    for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk_of(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
            + chunk_of(b"IDAT", zlib.compress(rows)) + chunk_of(b"IEND", b""))


def files():
    objects = every_type()
    good = IDENTIFIER + section(header()) + section(objects)
    camera = IDENTIFIER + section(header()) + section(chunk(5, object3d(30) + node() + u8(50) + f32(45, 1, 1, 10)))
    external = IDENTIFIER + section(header(True)) + section(chunk(255, b"/m3g/camera.m3g\0")) + section(
        chunk(9, object3d(40) + node() + u32(1) + u32(2)))
    own = IDENTIFIER + section(header(True)) + section(chunk(255, b"/m3g/self.m3g\0"))
    past = IDENTIFIER + section(header()) + section(chunk(9, object3d(1) + node() + u32(1) + u32(5)))
    files = {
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
    files["image.png"] = png(2, 2, 6, 4)
    files["grey.png"] = png(3, 1, 0, 1)
    # A texture over an image that an external reference names.
    files["ext_png.m3g"] = IDENTIFIER + section(header(True)) + section(chunk(255, b"/m3g/texture.png\0")) + section(
        chunk(17, object3d(3) + transformable() + u32(2) + rgb(0) + u8(227) + u8(241) + u8(241) + u8(208) + u8(210)))
    files["texture.png"] = png(4, 2, 2, 3)
    files["not_really.png"] = png(2, 2, 6, 4)[:40]
    chunks, _ = all_types()
    files["all.m3g"] = IDENTIFIER + section(header()) + section(b"".join(chunks))
    files["all_z.m3g"] = IDENTIFIER + section(header()) + section(b"".join(chunks[:15])) + section(
        b"".join(chunks[15:]), compressed=True)
    # About 100 bytes that claim far more than deflate can make of them, with a valid checksum.
    for claim in (0x7FFFFFF0, 20000000):
        files["claims_%d.m3g" % claim] = IDENTIFIER + section(header()) + section(
            bytes(64), compressed=True, claim=claim)
    # Within deflate's ratio but larger than the 256 KB heap.
    files["claims_past_heap.m3g"] = IDENTIFIER + section(header()) + section(bytes(1000000), compressed=True)
    # A texture over an image 512 wide, past the largest side of 256.
    files["texture_wide.m3g"] = IDENTIFIER + section(header()) + section(
        chunk(10, object3d(2) + u8(96) + u8(1) + u32(512) + u32(2))
        + chunk(17, object3d(3) + transformable() + u32(2) + rgb(0) + u8(227) + u8(241) + u8(241) + u8(208) + u8(210)))
    for name, objects in hostile_chunks().items():
        files["hostile_%s.m3g" % name] = IDENTIFIER + section(header()) + section(objects)
    return files


# ---- what the program must print --------------------------------------------------------

CONSTRUCTED = ["Group", "World", "Camera", "Light", "AnimationController", "KeyframeSequence", "AnimationTrack",
               "Transform", "Transform", "RayIntersection", "Appearance", "Background", "CompositingMode", "Fog",
               "PolygonMode", "Material", "Image2D", "Texture2D", "VertexArray", "VertexBuffer", "TriangleStripArray",
               "Mesh", "MorphingMesh", "SkinnedMesh", "Sprite3D"]
IAE, NPE, IOOBE = "IllegalArgumentException", "NullPointerException", "IndexOutOfBoundsException"
CHECKS = [IAE, IAE, IAE, NPE, IAE, NPE, NPE, IAE, "ArithmeticException", IAE, IAE, IAE, NPE, IAE, IAE, IAE, IAE,
          IOOBE, IAE, IAE, IAE, IAE, IAE, NPE, IAE, IAE, IAE, IAE, IAE, NPE, IOOBE, IAE, IOOBE, IAE, IAE, IOOBE, IAE,
          NPE, IAE, NPE, IAE, IOOBE, NPE, "IOException", IAE, NPE] + ["IllegalStateException"] * 3


# M3gStateChecks: the argument checks of the geometry, image and rendering-state classes.
ISE = "IllegalStateException"
STATE_CHECKS = [IAE, IOOBE, IOOBE, IAE, IAE, IAE, IAE, IAE, IAE, IAE, IAE, IAE, IAE, IAE, IAE, IAE, IAE, IAE, IAE,
                NPE, IAE, ISE, IAE, IAE, NPE, IAE, IAE, IAE, IAE, IAE, IAE, IAE, IOOBE, IAE, IAE, NPE, IAE, IOOBE,
                IAE, IAE, IAE, IAE, IAE, IAE, IAE, IAE, IAE, NPE, IAE, NPE, IAE, IAE, NPE, IOOBE, NPE, NPE, IAE, NPE,
                IAE, IAE, IAE, IAE, IOOBE, NPE, NPE, IAE, NPE]

# The JSR 184 defaults of new objects (IDs 101 up), then the values M3gStateChecks sets (201 up).
NO_SCALE_BIAS = [0, 0, 0, 0]
STATE_VALUES = {
    101: ("Appearance", dict(refs=0, layer=0, compositing=0, fog=0, polygon=0, material=0, texture0=0,
                             texture1=0)),
    102: ("Background", dict(refs=0, color=0, image=0, modeX=32, modeY=32, crop=[0, 0, 0, 0], depthClear=1,
                             colorClear=1)),
    103: ("CompositingMode", dict(depthTest=1, depthWrite=1, colorWrite=1, alphaWrite=1, blending=68, threshold=0,
                                  offsetFactor=0, offsetUnits=0)),
    104: ("Fog", dict(mode=81, color=0, density=1, near=0, far=1)),
    105: ("PolygonMode", dict(culling=160, shading=165, winding=168, twoSided=0, localCamera=0, perspective=0)),
    106: ("Material", dict(ambient=0x333333, diffuse=signed(0xFFCCCCCC), emissive=0, specular=0, shininess=0,
                           tracking=0)),
    107: ("Texture2D", dict(refs=1, blendColor=0, blending=227, wrapS=241, wrapT=241, levelFilter=208,
                            imageFilter=210, translation=[0, 0, 0])),
    108: ("VertexBuffer", dict(refs=0, vertices=0, defaultColor=-1, positions=0, positionScaleBias=NO_SCALE_BIAS,
                               normals=0, colors=0, texCoords0=0, texCoords1=0)),
    109: ("Sprite3D", dict(refs=1, scaled=1, appearance=0, crop=[0, 0, 4, 2], parent=0)),
    201: ("Appearance", dict(refs=1, layer=7, fog=0, texture0=0, texture1=301)),
    202: ("Background", dict(refs=1, color=0x12345678, image=300, modeX=33, modeY=33, crop=[0, 0, 4, 2])),
    203: ("Material", dict(ambient=0xBBCCDD, specular=0xBBCCDD, diffuse=signed(0xFFCCCCCC), emissive=0,
                           shininess=64)),
    204: ("VertexArray", dict(vertices=2, components=2, size=1, values=[1, -2, 3, -4])),
    205: ("VertexBuffer", dict(refs=1, vertices=2, defaultColor=0x01020304, positions=0, texCoords0=0,
                               texCoords1=204, texScaleBias1=[0.5, 7, 8, 0])),
    206: ("Sprite3D", dict(refs=2, scaled=0, image=300, appearance=201, crop=[-1, 2, -3, 4])),
    207: ("MorphingMesh", dict(refs=5, submeshes=1, appearance0=201, targets=2, weights=[0.25, -1])),
}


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
    "/m3g/ext.m3g": "1 Group:40", "/m3g/all.m3g": "3 Image2D:7 Fog:11 World:30",
    "/m3g/all_z.m3g": "3 Image2D:7 Fog:11 World:30", "/m3g/image.png": "1 Image2D:0", "/m3g/grey.png": "1 Image2D:0",
    "/m3g/texture.png": "1 Image2D:0", "/m3g/ext_png.m3g": "1 Texture2D:3",
}
# What the loader says of files it refuses, where the cause is worth telling apart.
REFUSED = {
    "/m3g/claims_2147483632.m3g": "compressed section claims 2147483632 bytes from ",
    "/m3g/claims_20000000.m3g": "compressed section claims 20000000 bytes from ",
    "/m3g/claims_past_heap.m3g": "inflated section of 1000000 bytes is larger than the heap",
    "/m3g/texture_wide.m3g":
        "object 3 (Texture2D) refused: texture image 512x2 exceeds the maximum texture side 256",
    "/m3g/bad_checksum.m3g": "bad section checksum",
    "/m3g/inflates_short.m3g": "bad compressed section",
}
# The images that PNG files become, as M3gMilestone prints them.
PNG_IMAGES = ["obj 0 Image2D refs=0 tracks=0 format=100 width=2 height=2 mutable=0",
              "obj 0 Image2D refs=0 tracks=0 format=97 width=3 height=1 mutable=0",
              "obj 0 Image2D refs=0 tracks=0 format=99 width=4 height=2 mutable=0",
              "obj 1 Image2D refs=0 tracks=0 format=99 width=4 height=2 mutable=0"]


def parse_objects(dump):
    """Object lines ("obj ID Class key=v,v ...") by ID, and the animated line."""
    seen = {}
    for line in dump:
        words = line.split()
        if words[0] == "animated":
            seen["animated"] = words[1]
            continue
        props = {}
        for word in words[3:]:
            key, _, value = word.partition("=")
            props[key] = [float(v) for v in value.split(",") if v]
        seen[int(words[1])] = (words[2], props)
    return seen


def compare_objects(seen, expected, failures):
    for uid, (cls, props) in expected.items():
        if uid not in seen:
            failures.append("object %d (%s) not reached" % (uid, cls))
            continue
        got_cls, got = seen[uid]
        if got_cls != cls:
            failures.append("object %d: %s, not %s" % (uid, got_cls, cls))
        for key, value in props.items():
            want = [float(v) for v in value] if isinstance(value, list) else [float(value)]
            have = got.get(key)
            if have is None or len(have) != len(want) or any(
                    abs(h - w) > TOLERANCE * max(1.0, abs(w)) for h, w in zip(have, want)):
                failures.append("object %d %s %s: got %s, expected %s" % (uid, cls, key, have, want))


def object_dumps(lines):
    """The object lines that follow each heading line, by heading."""
    dumps, current = {}, None
    for line in lines:
        if line.startswith("obj ") or line.startswith("animated "):
            if current is not None:
                dumps[current].append(line)
        else:
            current = line if line.startswith("load /m3g/all") or line == "state objects" else None
            if current is not None:
                dumps[current] = []
    return dumps


def check_state(lines, failures):
    compare_objects(parse_objects(object_dumps(lines).get("state objects", [])), STATE_VALUES, failures)


def check_graph(lines, failures):
    """Each object line of the two every-chunk files against what all_types wrote."""
    _, expected = all_types()
    dumps = [d for heading, d in object_dumps(lines).items() if heading.startswith("load /m3g/all")]
    if len(dumps) != 2:
        failures.append("%d object dumps printed, 2 expected" % len(dumps))
    for dump in dumps:
        seen = parse_objects(dump)
        # The track sets the material's diffuse RGB to (0.2, 0.4, 0.6) and keeps its alpha.
        if seen.get("animated") != "diffuse=%d" % signed(0x80336699):
            failures.append("animated material: %s" % seen.get("animated"))
        compare_objects(seen, expected, failures)


FOUND = {2: "VertexArray", 3: "VertexBuffer", 4: "TriangleStripArray", 8: "Mesh", 5: "KeyframeSequence", 6: "AnimationController", 7: "AnimationTrack", 9: "Camera", 10: "Light",
         11: "Group", 12: "World"}
TEXTURE_REFUSALS = ["texture 512 2 texture image 512x2 exceeds the maximum texture side 256",
                    "texture 2 512 texture image 2x512 exceeds the maximum texture side 256",
                    "texture 3 2 texture image 3x2 has a side that is not a power of two",
                    "texture 0 0 image 0x0 has a side below 1", "texture -1 4 image -1x4 has a side below 1"]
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
        if name in LOADED:
            expect("load %s %s" % (name, LOADED[name]))
            continue
        refused = "load %s IOException: %s" % (name, REFUSED.get(name, ""))
        if not any(line.startswith(refused) for line in lines):
            failures.append("missing: " + refused)
    for uid in range(1, 13):
        expect("find %d %s" % (uid, FOUND.get(uid, "null")))
    for line in GRAPH + PNG_IMAGES + TEXTURE_REFUSALS:
        expect(line)
    check_graph(lines, failures)
    for i, name in enumerate(STATE_CHECKS):
        expect("state %d %s" % (i, name))
    check_state(lines, failures)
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
