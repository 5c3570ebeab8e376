package com.sun.cldc.i18n;

import java.io.IOException;
import java.io.OutputStream;
import java.io.Writer;

/** A Writer encoding characters into a byte stream; open() binds the stream. */
public abstract class StreamWriter extends Writer {
    protected OutputStream out;

    public StreamWriter() {
    }

    public Writer open(OutputStream out, String enc) throws java.io.UnsupportedEncodingException {
        this.out = out;
        return this;
    }

    public void flush() throws IOException {
        out.flush();
    }

    public void close() throws IOException {
        out.close();
    }

    /** The number of bytes that the characters c[off..off+len) encode to. */
    public abstract int sizeOf(char[] c, int off, int len);
}
