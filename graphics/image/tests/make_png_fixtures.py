#!/usr/bin/env python3
"""Writes small PNG files in the manner of the PngSuite, built from the PNG rules alone
(zlib for the image data): every colour type and bit depth, both interlace methods, all
five filters, palettes with and without tRNS, split IDAT runs, and broken files (bad
CRCs, missing IEND, truncated data, bad zlib, bad filter bytes, wrong palettes). They
seed the decoder fuzzers and are replayed by gfx_image_fuzz_replay_test.

    python3 make_png_fixtures.py FIXTURES_FOLDER

PNG files go to FIXTURES_FOLDER/png, and a few 24-bit BMP files for the JPEG encoder's
fuzzer (good ones and ones whose header lies) to FIXTURES_FOLDER/bmp.
"""
import os
import struct
import sys
import zlib

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]  # x0, y0, dx, dy
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunk(kind, data, crc=None):
    body = kind + data
    value = zlib.crc32(body) if crc is None else crc
    return struct.pack(">I", len(data)) + body + struct.pack(">I", value & 0xFFFFFFFF)


def sample(x, y, c, depth):
    return (x * 7 + y * 13 + c * 29 + (x ^ y)) % (1 << depth)


def pack_row(values, depth):
    if depth == 16:
        return b"".join(struct.pack(">H", v) for v in values)
    if depth == 8:
        return bytes(values)
    out, acc, bits = bytearray(), 0, 0
    for v in values:
        acc = acc << depth | v
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def filter_row(kind, row, previous, bpp):
    out = bytearray([kind])
    for i, x in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = previous[i] if previous else 0
        c = previous[i - bpp] if previous and i >= bpp else 0
        predictor = [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]
        out.append((x - predictor) & 0xFF)
    return bytes(out)


def image_data(width, height, colour, depth, interlace, palette_size):
    channels = CHANNELS[colour]
    bpp = max(1, channels * depth // 8)
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    raw, n = bytearray(), 0
    for x0, y0, dx, dy in passes:
        columns = list(range(x0, width, dx))
        if not columns:
            continue
        previous = None
        for y in range(y0, height, dy):
            values = []
            for x in columns:
                for c in range(channels):
                    v = sample(x, y, c, depth)
                    values.append(v % palette_size if colour == 3 else v)
            row = pack_row(values, depth)
            raw += filter_row(n % 5, row, previous, bpp)
            previous = row
            n += 1
    return bytes(raw)


def png(width, height, colour, depth, interlace=0, palette=0, trns=None, idat_pieces=1, extra=b"", end=True):
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra
    if palette:
        out += chunk(b"PLTE", bytes((i * 37 + k * 90) & 0xFF for i in range(palette) for k in range(3)))
    if trns is not None:
        out += chunk(b"tRNS", trns)
    data = zlib.compress(image_data(width, height, colour, depth, interlace, max(palette, 1)))
    step = max(1, len(data) // idat_pieces)
    for i in range(0, len(data), step):
        out += chunk(b"IDAT", data[i:i + step])
    return out + (chunk(b"IEND", b"") if end else b"")


def bmp(width, height, size_delta=0, stored_height=None):
    row = (width * 3 + 3) // 4 * 4
    pixels = b"".join(bytes((x * 40 + y * 9 + k * 70) & 0xFF for x in range(width) for k in range(3)).ljust(row, b"\0")
                      for y in range(height))
    size = 54 + len(pixels)
    header = b"BM" + struct.pack("<IHHI", size + size_delta, 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height if stored_height is None else stored_height, 1, 24, 0, 0, 0, 0, 0, 0)
    return header + info + pixels


def write_bmps(folder):
    os.makedirs(folder, exist_ok=True)
    for name, data in (("1x1", bmp(1, 1)), ("5x3", bmp(5, 3)), ("17x9", bmp(17, 9)), ("size_off", bmp(4, 4, 1)),
                       ("top_down", bmp(4, 4, 0, -4)), ("taller", bmp(4, 4, 0, 40))):
        with open(os.path.join(folder, "bmp_" + name + ".bmp"), "wb") as out:
            out.write(data)


def main(fixtures):
    write_bmps(os.path.join(fixtures, "bmp"))
    folder = os.path.join(fixtures, "png")
    os.makedirs(folder, exist_ok=True)
    files = {}
    for colour, depths in ((0, (1, 2, 4, 8, 16)), (2, (8, 16)), (3, (1, 2, 4, 8)), (4, (8, 16)), (6, (8, 16))):
        for depth in depths:
            for interlace in (0, 1):
                palette = min(256, 1 << depth) if colour == 3 else 0
                name = "bas%s%d%02d%s" % ("n" if not interlace else "i", colour, depth, "")
                files[name] = png(11, 9, colour, depth, interlace, palette)
    files["tbgn0g04"] = png(8, 8, 0, 4, trns=struct.pack(">H", 3))
    files["tbrn2c08"] = png(8, 8, 2, 8, trns=struct.pack(">HHH", 7, 13, 29))
    files["tbbn3p08"] = png(8, 8, 3, 8, palette=16, trns=bytes([0, 128, 255]))
    files["s01i3p01"] = png(1, 1, 3, 1, interlace=1, palette=2)
    files["s03n3p02"] = png(3, 8, 3, 2, interlace=1, palette=4)
    files["oi9n2c16"] = png(9, 7, 2, 16, idat_pieces=9)
    files["ccwn2c08"] = png(6, 6, 2, 8, extra=chunk(b"gAMA", struct.pack(">I", 45455)) + chunk(b"tEXt", b"a\0b"))
    good = png(8, 8, 2, 8)
    files["cucn0g04"] = png(8, 8, 0, 4, extra=chunk(b"zzZz", b"junk", crc=1))  # unknown chunk, bad CRC: accepted
    files["xhdn0g08"] = good[:29] + b"\0\0\0\0" + good[33:]  # bad IHDR CRC
    files["xnen2c08"] = png(8, 8, 2, 8, end=False)  # libpng's simplified reader takes it; the walk needs IEND
    files["xtrn2c08"] = good[:len(good) // 2]
    files["xzln2c08"] = good.replace(b"IDAT\x78", b"IDAT\x79")  # zlib header check fails
    files["xpdn2c08"] = png(8, 8, 2, 8).replace(b"IDAT\x78\x9c", b"IDAT\x78\xbc")  # preset dictionary bit
    files["xplt3p04"] = png(8, 8, 3, 4, palette=17)  # more entries than the depth allows (libpng only warns)
    files["xd3n0g03"] = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 3, 0, 0, 0, 0)) + good[33:]
    files["xhgn2c08"] = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 0x7FFFFFFF, 0x7FFFFFFF, 8, 2, 0, 0, 0)) + good[33:]
    files["xlnn2c08"] = good[:33] + struct.pack(">I", 0xFFFFFFF0) + good[37:]  # chunk length beyond any file
    files["cidn2c08"] = good[:33] + chunk(b"IDAT", b"") + good[33:]
    files["cafn2c08"] = good + chunk(b"IDAT", b"\x78\x9c")  # IDAT after IEND
    for name, data in files.items():
        with open(os.path.join(folder, "png_" + name + ".png"), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
