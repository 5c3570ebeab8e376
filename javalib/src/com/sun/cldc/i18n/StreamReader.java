package com.sun.cldc.i18n;

import java.io.IOException;
import java.io.InputStream;
import java.io.Reader;

/** A Reader decoding one encoding from a byte stream; open() binds the stream. */
public abstract class StreamReader extends Reader {
    protected InputStream in;

    public StreamReader() {
    }

    public Reader open(InputStream in, String enc) throws java.io.UnsupportedEncodingException {
        this.in = in;
        return this;
    }

    public boolean ready() throws IOException {
        return in.available() > 0;
    }

    public boolean markSupported() {
        return false;
    }

    public void close() throws IOException {
        in.close();
    }

    /** The number of characters that the bytes b[off..off+len) decode to. */
    public abstract int sizeOf(byte[] b, int off, int len);
}
