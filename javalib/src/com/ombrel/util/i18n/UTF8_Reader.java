package com.ombrel.util.i18n;

import java.io.IOException;
import com.sun.cldc.i18n.StreamReader;

/**
 * Decodes UTF-8. Characters beyond U+FFFF come out as surrogate pairs; a malformed
 * sequence gives U+FFFD and decoding resumes at the byte that broke it.
 */
public class UTF8_Reader extends StreamReader {
    private int pushedByte = -1;
    private int pendingChar = -1;

    public UTF8_Reader() {
    }

    private int nextByte() throws IOException {
        if (pushedByte >= 0) {
            int b = pushedByte;
            pushedByte = -1;
            return b;
        }
        return in.read();
    }

    /** Reads a continuation byte's six bits, or -1 after pushing a wrong byte back. */
    private int continuation() throws IOException {
        int b = nextByte();
        if (b < 0) {
            return -1;
        }
        if ((b & 0xC0) != 0x80) {
            pushedByte = b;
            return -1;
        }
        return b & 0x3F;
    }

    /** The first continuation byte, also refusing the overlong and out-of-range leads. */
    private int second(int lead) throws IOException {
        int b = nextByte();
        if (b < 0) {
            return -1;
        }
        boolean bad = (b & 0xC0) != 0x80
            || (lead == 0xE0 && b < 0xA0)
            || (lead == 0xF0 && b < 0x90)
            || (lead == 0xF4 && b >= 0x90);
        if (bad) {
            pushedByte = b;
            return -1;
        }
        return b & 0x3F;
    }

    public int read() throws IOException {
        synchronized (lock) {
            if (pendingChar >= 0) {
                int c = pendingChar;
                pendingChar = -1;
                return c;
            }
            int b = nextByte();
            if (b < 0x80) {
                return b;
            }
            if (b >= 0xC2 && b <= 0xDF) {
                int c1 = continuation();
                return c1 < 0 ? 0xFFFD : ((b & 0x1F) << 6) | c1;
            }
            if (b >= 0xE0 && b <= 0xEF) {
                int c1 = second(b);
                if (c1 < 0) {
                    return 0xFFFD;
                }
                int c2 = continuation();
                if (c2 < 0) {
                    return 0xFFFD;
                }
                int c = ((b & 0x0F) << 12) | (c1 << 6) | c2;
                return c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) ? 0xFFFD : c;
            }
            if (b >= 0xF0 && b <= 0xF4) {
                int c1 = second(b);
                if (c1 < 0) {
                    return 0xFFFD;
                }
                int c2 = continuation();
                if (c2 < 0) {
                    return 0xFFFD;
                }
                int c3 = continuation();
                if (c3 < 0) {
                    return 0xFFFD;
                }
                int cp = ((b & 0x07) << 18) | (c1 << 12) | (c2 << 6) | c3;
                if (cp < 0x10000 || cp > 0x10FFFF) {
                    return 0xFFFD;
                }
                cp -= 0x10000;
                pendingChar = 0xDC00 | (cp & 0x3FF);
                return 0xD800 | (cp >> 10);
            }
            return 0xFFFD;
        }
    }

    public int read(char[] cbuf, int off, int len) throws IOException {
        if (off < 0 || len < 0 || len > cbuf.length - off) {
            throw new IndexOutOfBoundsException();
        }
        if (len == 0) {
            return 0;
        }
        synchronized (lock) {
            int n = 0;
            while (n < len) {
                if (n > 0 && pendingChar < 0 && pushedByte < 0 && in.available() <= 0) {
                    break;
                }
                int c = read();
                if (c < 0) {
                    break;
                }
                cbuf[off + n++] = (char) c;
            }
            return n == 0 ? -1 : n;
        }
    }

    public boolean ready() throws IOException {
        return pendingChar >= 0 || pushedByte >= 0 || in.available() > 0;
    }

    public int sizeOf(byte[] b, int off, int len) {
        int count = 0;
        int end = off + len;
        int i = off;
        while (i < end) {
            int lead = b[i] & 0xff;
            int extra = lead < 0xC2 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF5 ? 3 : 0;
            int j = 1;
            while (j <= extra && i + j < end && (b[i + j] & 0xC0) == 0x80) {
                j++;
            }
            count += (extra == 3 && j == 4) ? 2 : 1;
            i += j;
        }
        return count;
    }
}
