#!/usr/bin/env python3
"""Writes an 8-bit BMP (grey palette, pixels counting up) of the given size.

usage: bmp_file.py FILE WIDTH HEIGHT
"""
import struct
import sys


def bmp(width, height):
    row = (width + 3) // 4 * 4
    palette = b"".join(bytes((i, i, i, 0)) for i in range(256))
    pixels = b"".join(bytes((x + y) & 255 for x in range(width)) + bytes(row - width) for y in range(height))
    offset = 14 + 40 + len(palette)
    return (b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
            + struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
            + palette + pixels)


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as f:
        f.write(bmp(int(sys.argv[2]), int(sys.argv[3])))
