package com.ombrel.util.i18n;

import java.io.IOException;
import com.sun.cldc.i18n.StreamReader;

/**
 * Decodes Shift_JIS with the handset's mapping. A byte or pair that is not a character
 * becomes U+FFFD (a lead byte takes the byte after it along); a lead byte left at the
 * end of the stream gives U+FFFD.
 */
public class SJIS_Reader extends StreamReader {
    private static final int CHUNK = 256;

    private byte[] bytes;
    private final int[] written = new int[1];
    /** A lead byte read without its trail byte yet. */
    private final byte[] pending = new byte[1];
    private boolean atEnd;

    public SJIS_Reader() {
    }

    public int read() throws IOException {
        char[] one = new char[1];
        return read(one, 0, 1) < 0 ? -1 : one[0];
    }

    public int read(char[] cbuf, int off, int len) throws IOException {
        if (off < 0 || len < 0 || len > cbuf.length - off) {
            throw new IndexOutOfBoundsException();
        }
        if (len == 0) {
            return 0;
        }
        synchronized (lock) {
            if (bytes == null) {
                bytes = new byte[CHUNK];
            }
            while (true) {
                if (atEnd) {
                    if (pending[0] != 0) {
                        pending[0] = 0;
                        cbuf[off] = '\uFFFD';
                        return 1;
                    }
                    return -1;
                }
                // Each byte gives at most one character, so len bytes always fit.
                int want = len < CHUNK ? len : CHUNK;
                int available = in.available();
                if (available > 0 && available < want) {
                    want = available;
                }
                int got = in.read(bytes, 0, want);
                if (got < 0) {
                    atEnd = true;
                    continue;
                }
                if (got == 0) {
                    continue;
                }
                convert(bytes, 0, got, cbuf, off, off + len, written, pending);
                if (written[0] > 0) {
                    return written[0];
                }
            }
        }
    }

    public boolean ready() throws IOException {
        return in.available() > 0;
    }

    /** The exact length of the conversion of the range; 0 for a bad range. */
    public native int sizeOf(byte[] b, int off, int len);

    /**
     * Converts src[start..end) into dst[dstStart..dstEnd); written[0] gets the
     * characters stored and pending[0] carries a lead byte split from its trail byte.
     * Answers the bytes consumed, negated when dst filled up first; 0 for bad arguments.
     */
    private native int convert(byte[] src, int start, int end, char[] dst, int dstStart, int dstEnd,
                                      int[] written, byte[] pending);
}
