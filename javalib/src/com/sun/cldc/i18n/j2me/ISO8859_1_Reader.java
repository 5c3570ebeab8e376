package com.sun.cldc.i18n.j2me;

import java.io.IOException;
import com.sun.cldc.i18n.StreamReader;

/** Each byte is the character of the same value. */
public class ISO8859_1_Reader extends StreamReader {
    public ISO8859_1_Reader() {
    }

    public int read() throws IOException {
        return in.read();
    }

    public int read(char[] cbuf, int off, int len) throws IOException {
        if (off < 0 || len < 0 || len > cbuf.length - off) {
            throw new IndexOutOfBoundsException();
        }
        if (len == 0) {
            return 0;
        }
        byte[] bytes = new byte[len];
        int got = in.read(bytes, 0, len);
        for (int i = 0; i < got; i++) {
            cbuf[off + i] = (char) (bytes[i] & 0xff);
        }
        return got;
    }

    public int sizeOf(byte[] b, int off, int len) {
        return len;
    }
}
