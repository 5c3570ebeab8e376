package com.sun.cldc.i18n.j2me;

import java.io.IOException;
import com.sun.cldc.i18n.StreamWriter;

/** Characters up to U+00FF as one byte each, '?' for the rest (one for a surrogate pair). */
public class ISO8859_1_Writer extends StreamWriter {
    public ISO8859_1_Writer() {
    }

    public void write(int c) throws IOException {
        out.write(c < 256 ? c : '?');
    }

    public void write(char[] cbuf, int off, int len) throws IOException {
        if (off < 0 || len < 0 || len > cbuf.length - off) {
            throw new IndexOutOfBoundsException();
        }
        byte[] bytes = new byte[len];
        int n = 0;
        for (int i = 0; i < len; i++) {
            char c = cbuf[off + i];
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < len && cbuf[off + i + 1] >= 0xDC00
                && cbuf[off + i + 1] <= 0xDFFF) {
                i++;
            }
            bytes[n++] = (byte) (c < 256 ? c : '?');
        }
        out.write(bytes, 0, n);
    }

    public int sizeOf(char[] c, int off, int len) {
        int size = 0;
        for (int i = off; i < off + len; i++) {
            if (c[i] >= 0xD800 && c[i] <= 0xDBFF && i + 1 < off + len && c[i + 1] >= 0xDC00 && c[i + 1] <= 0xDFFF) {
                i++;
            }
            size++;
        }
        return size;
    }
}
