package com.sun.cldc.i18n.j2me;

import java.io.IOException;
import com.sun.cldc.i18n.StreamWriter;

/** Characters up to U+00FF as one byte each, '?' for the rest. */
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
        for (int i = 0; i < len; i++) {
            char c = cbuf[off + i];
            bytes[i] = (byte) (c < 256 ? c : '?');
        }
        out.write(bytes, 0, len);
    }

    public int sizeOf(char[] c, int off, int len) {
        return len;
    }
}
