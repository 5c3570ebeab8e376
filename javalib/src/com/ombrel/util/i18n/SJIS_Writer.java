package com.ombrel.util.i18n;

import java.io.IOException;
import com.sun.cldc.i18n.StreamWriter;

/** Encodes Shift_JIS with the handset's mapping; an unmappable character becomes '?'. */
public class SJIS_Writer extends StreamWriter {
    private static final int CHUNK = 256;

    private byte[] bytes;
    private final int[] written = new int[1];

    public SJIS_Writer() {
    }

    public void write(char[] cbuf, int off, int len) throws IOException {
        if (off < 0 || len < 0 || len > cbuf.length - off) {
            throw new IndexOutOfBoundsException();
        }
        synchronized (lock) {
            if (bytes == null) {
                bytes = new byte[CHUNK * 2];
            }
            int end = off + len;
            while (off < end) {
                int n = end - off < CHUNK ? end - off : CHUNK;
                // Two bytes per character at most: the chunk always fits.
                int used = convert(cbuf, off, off + n, bytes, 0, bytes.length, written);
                if (used <= 0) {
                    throw new IOException();
                }
                out.write(bytes, 0, written[0]);
                off += used;
            }
        }
    }

    /** The exact length of the conversion of the range; 0 for a bad range. */
    public native int sizeOf(char[] c, int off, int len);

    /**
     * Converts src[start..end) into dst[dstStart..dstEnd), never splitting a character;
     * written[0] gets the bytes stored. Answers the characters consumed, negated when
     * dst filled up first; 0 for bad arguments.
     */
    private native int convert(char[] src, int start, int end, byte[] dst, int dstStart, int dstEnd,
                                      int[] written);
}
