package com.sun.cldc.io;

import java.io.IOException;
import java.io.InputStream;

/**
 * A resource file of the class path (an entry of the application's archive) as an
 * input stream; Class.getResourceAsStream opens it. Supports mark and reset.
 */
public class ResourceInputStream extends InputStream {
    /** The VM's open stream; null once closed. */
    private Object stream;
    /** The reader's position, and where the VM's stream stands (they differ after skip and reset). */
    private int position;
    private int streamPosition;
    private int markPosition = -1;

    /** Opens the resource of the class path with this name (no leading '/'). */
    public ResourceInputStream(String name) throws IOException {
        if (name == null) {
            throw new NullPointerException();
        }
        stream = open(name);
    }

    private Object ensureOpen() throws IOException {
        if (stream == null) {
            throw new IOException("Stream closed");
        }
        return stream;
    }

    public synchronized int read() throws IOException {
        Object s = ensureOpen();
        int c;
        if (position != streamPosition) {
            byte[] one = new byte[1];
            c = readBytes(s, one, 0, position, 1) == 1 ? one[0] & 0xff : -1;
            streamPosition = position;
        } else {
            c = read(s);
        }
        if (c >= 0) {
            position++;
            streamPosition = position;
        }
        return c;
    }

    public synchronized int read(byte[] b, int off, int len) throws IOException {
        if (b == null) {
            throw new NullPointerException();
        }
        if (off < 0 || len < 0 || len > b.length - off) {
            throw new IndexOutOfBoundsException();
        }
        Object s = ensureOpen();
        if (len == 0) {
            return 0;
        }
        int n = readBytes(s, b, off, position == streamPosition ? -1 : position, len);
        streamPosition = position;
        if (n <= 0) {
            return -1;
        }
        position += n;
        streamPosition = position;
        return n;
    }

    public synchronized int available() throws IOException {
        int left = streamPosition + size(ensureOpen()) - position;
        return left > 0 ? left : 0;
    }

    public synchronized long skip(long n) throws IOException {
        if (n <= 0) {
            return 0;
        }
        int left = available();
        int step = n < left ? (int) n : left;
        position += step;
        return step;
    }

    public synchronized void close() throws IOException {
        if (stream != null) {
            close(stream);
            stream = null;
        }
    }

    public boolean markSupported() {
        return true;
    }

    public synchronized void mark(int readLimit) {
        markPosition = position;
    }

    public synchronized void reset() throws IOException {
        ensureOpen();
        if (markPosition < 0) {
            throw new IOException("Stream not marked");
        }
        position = markPosition;
    }

    private static native Object open(String name) throws IOException;

    private static native void close(Object stream);

    private static native int read(Object stream) throws IOException;

    /** position -1 reads from the current position. */
    private static native int readBytes(Object stream, byte[] b, int offset, int position, int length)
        throws IOException;

    private static native int size(Object stream) throws IOException;
}
