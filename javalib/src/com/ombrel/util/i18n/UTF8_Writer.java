package com.ombrel.util.i18n;

import java.io.IOException;
import com.sun.cldc.i18n.StreamWriter;

/** Encodes UTF-8; a surrogate pair gives four bytes, a lone surrogate '?'. */
public class UTF8_Writer extends StreamWriter {
    private int highSurrogate = -1;

    public UTF8_Writer() {
    }

    public void write(char[] cbuf, int off, int len) throws IOException {
        if (off < 0 || len < 0 || len > cbuf.length - off) {
            throw new IndexOutOfBoundsException();
        }
        synchronized (lock) {
            byte[] bytes = new byte[len * 3 + 4];
            int n = 0;
            for (int i = 0; i < len; i++) {
                int c = cbuf[off + i];
                if (highSurrogate >= 0) {
                    int high = highSurrogate;
                    highSurrogate = -1;
                    if (c >= 0xDC00 && c <= 0xDFFF) {
                        int cp = 0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00);
                        bytes[n++] = (byte) (0xF0 | (cp >> 18));
                        bytes[n++] = (byte) (0x80 | ((cp >> 12) & 0x3F));
                        bytes[n++] = (byte) (0x80 | ((cp >> 6) & 0x3F));
                        bytes[n++] = (byte) (0x80 | (cp & 0x3F));
                        continue;
                    }
                    bytes[n++] = (byte) '?';
                }
                if (c < 0x80) {
                    bytes[n++] = (byte) c;
                } else if (c < 0x800) {
                    bytes[n++] = (byte) (0xC0 | (c >> 6));
                    bytes[n++] = (byte) (0x80 | (c & 0x3F));
                } else if (c >= 0xD800 && c <= 0xDBFF) {
                    highSurrogate = c;
                } else if (c >= 0xDC00 && c <= 0xDFFF) {
                    bytes[n++] = (byte) '?';
                } else {
                    bytes[n++] = (byte) (0xE0 | (c >> 12));
                    bytes[n++] = (byte) (0x80 | ((c >> 6) & 0x3F));
                    bytes[n++] = (byte) (0x80 | (c & 0x3F));
                }
            }
            out.write(bytes, 0, n);
        }
    }

    /** A high surrogate still waiting for its partner is written as '?'. */
    public void close() throws IOException {
        synchronized (lock) {
            if (highSurrogate >= 0) {
                highSurrogate = -1;
                out.write('?');
            }
        }
        super.close();
    }

    public int sizeOf(char[] c, int off, int len) {
        int size = 0;
        for (int i = off; i < off + len; i++) {
            int ch = c[i];
            if (ch < 0x80) {
                size += 1;
            } else if (ch < 0x800) {
                size += 2;
            } else if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < off + len
                       && c[i + 1] >= 0xDC00 && c[i + 1] <= 0xDFFF) {
                size += 4;
                i++;
            } else if (ch >= 0xD800 && ch <= 0xDFFF) {
                size += 1;
            } else {
                size += 3;
            }
        }
        return size;
    }
}
