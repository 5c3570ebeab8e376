package com.ombrel.graphics.m3g;

import java.io.IOException;

import javax.microedition.m3g.Image2D;

/** What the M3G loader reads of a PNG image before the image decoder sees it. */
public final class PngHeader {
    private static final byte[] SIGNATURE = {(byte) 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

    private PngHeader() {
    }

    /** Whether the bytes from at to end begin with the PNG signature. */
    public static boolean isPng(byte[] data, int at, int end) {
        return ChunkBytes.startsWith(data, at, end, SIGNATURE);
    }

    /**
     * The Image2D format that the colour type names: grey LUMINANCE, grey with alpha
     * LUMINANCE_ALPHA, colour RGB, colour with alpha (or a palette with transparency) RGBA.
     */
    public static int format(byte[] data, int at) throws IOException {
        // The signature, then IHDR: length, type, width, height, depth, colour type.
        if (data.length - at < 33) {
            throw new IOException("PNG cut short");
        }
        switch (data[at + 25]) {
        case 0:
            return Image2D.LUMINANCE;
        case 4:
            return Image2D.LUMINANCE_ALPHA;
        case 2:
            return Image2D.RGB;
        case 3:
            return hasChunk(data, at, "tRNS") ? Image2D.RGBA : Image2D.RGB;
        case 6:
            return Image2D.RGBA;
        default:
            throw new IOException("bad PNG colour type");
        }
    }

    /** Whether a PNG holds a chunk of the type before its image data. */
    private static boolean hasChunk(byte[] data, int at, String type) {
        byte[] name = type.getBytes();
        for (int c = at + 8; c <= data.length - 8;) {
            int length = (data[c] & 0xFF) << 24 | (data[c + 1] & 0xFF) << 16 | (data[c + 2] & 0xFF) << 8
                    | (data[c + 3] & 0xFF);
            boolean match = true;
            for (int i = 0; i < 4; i++) {
                match &= data[c + 4 + i] == name[i];
            }
            if (match) {
                return true;
            }
            if (length < 0 || length > data.length - c - 12 || data[c + 4] == 'I' && data[c + 5] == 'D') {
                return false;
            }
            c += 12 + length;
        }
        return false;
    }
}
