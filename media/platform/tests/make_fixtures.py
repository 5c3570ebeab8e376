#!/usr/bin/env python3
"""Writes the MNG fixtures of the platform player tests, the MNG fuzzer's seeds and the
MIDlet resource: four solid-colour frames, built chunk by chunk from the MNG and PNG rules."""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
COLOURS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_chunks(width, height, colour, rows=None):
    row = b"\0" + bytes(colour) * min(width, 64)
    rows = height if rows is None else rows
    return (chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(row * rows)) + chunk(b"IEND", b""))


def solid_image(side, colour):
    """A PNG image of side x side pixels of one colour, every row whole."""
    row = b"\0" + bytes(colour) * side
    return (chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(row * side)) + chunk(b"IEND", b""))


def mng(width, height, ticks, colours, frames=None, rows=None):
    frames = len(colours) if frames is None else frames
    head = chunk(b"MHDR", struct.pack(">IIIIIII", width, height, ticks, len(colours), frames, len(colours), 1))
    # An empty FRAM starts each frame in the default framing mode.
    body = b"".join(chunk(b"FRAM", b"") + png_chunks(width, height, c, rows) for c in colours)
    return b"\x8aMNG\r\n\x1a\n" + head + body + chunk(b"MEND", b"")


def looped(loops, frames, count, ticks=30, side=4):
    """An animation of `frames` frames of side x side pixels inside `loops` nested LOOP and
    ENDL pairs of `count` passes each (no frame: an empty loop)."""
    head = chunk(b"MHDR", struct.pack(">IIIIIII", side, side, ticks, 0, 0, 0, 1))
    body = b"".join(chunk(b"FRAM", b"") + solid_image(side, c) for c in COLOURS[:frames])
    for level in reversed(range(loops)):
        body = chunk(b"LOOP", struct.pack(">BI", level, count)) + body + chunk(b"ENDL", struct.pack(">B", level))
    return b"\x8aMNG\r\n\x1a\n" + head + body + chunk(b"MEND", b"")


def fast_frames():
    """Four 8 x 8 frames of 1 ms, then a TERM that repeats for ever with 20 ms after the
    last frame (the player shows the last frame that long)."""
    plain = mng(8, 8, 1000, COLOURS)
    term = chunk(b"TERM", struct.pack(">BBII", 3, 0, 20, 0x7FFFFFFF))
    head_end = 8 + 12 + 28
    return plain[:head_end] + term + plain[head_end:]


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    four = mng(32, 24, 5, COLOURS)
    write(os.path.join(HERE, "fixtures", "four_colours.mng"), four)
    seeds = os.path.join(HERE, "..", "fuzz", "seeds")
    write(os.path.join(seeds, "four_colours.mng"), four)
    write(os.path.join(seeds, "truncated.mng"), four[: len(four) // 2])
    write(os.path.join(seeds, "huge_canvas.mng"), mng(60000, 60000, 5, COLOURS[:1], rows=1))
    write(os.path.join(seeds, "many_frames_claimed.mng"), mng(8, 8, 1000, COLOURS[:2], frames=0x7FFFFFFF))
    write(os.path.join(seeds, "signature_only.mng"), b"\x8aMNG\r\n\x1a\n")
    # Loops libmng would replay without returning: an endless empty one (90 bytes), a long
    # one around a frame, and deep nesting around a frame.
    endless_empty = looped(1, 0, 0x7FFFFFFF)
    write(os.path.join(seeds, "loop_endless_empty.mng"), endless_empty)
    write(os.path.join(HERE, "..", "..", "tests", "resources", "loop_endless_empty.mng"), endless_empty)
    write(os.path.join(seeds, "loop_long_count.mng"), looped(1, 1, 10000000))
    write(os.path.join(seeds, "loop_nested_deep.mng"), looped(200, 1, 1000))
    write(os.path.join(seeds, "loop_large_frame.mng"), looped(1, 1, 2000, side=1024))
    write(os.path.join(HERE, "fixtures", "loop_three_passes.mng"), looped(1, 2, 3))
    write(os.path.join(HERE, "..", "..", "tests", "resources", "fast_frames.mng"), fast_frames())
    bad_crc = bytearray(four)
    bad_crc[40] ^= 0xFF
    write(os.path.join(seeds, "bad_crc.mng"), bytes(bad_crc))
    if len(sys.argv) > 1:
        write(sys.argv[1], four)


if __name__ == "__main__":
    main()
