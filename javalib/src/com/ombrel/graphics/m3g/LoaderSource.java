package com.ombrel.graphics.m3g;

import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.InputStream;

/** The bytes of the stream an M3G load reads, read as asked, with the count left when it is known. */
public final class LoaderSource {
    private InputStream in;
    /** Bytes left; -1 when the stream's length is not known. */
    private int left;
    /** Whether the stream's bytes lie in the heap already (a resource). */
    private boolean inHeap;

    public LoaderSource(InputStream in, int length, boolean inHeap) {
        this.in = in;
        left = length;
        this.inHeap = inHeap;
    }

    /** Bytes left; -1 when the stream's length is not known. */
    public int left() {
        return left;
    }

    /** Up to length bytes; fewer only at the end of the stream. */
    public int readUpTo(byte[] b, int off, int length) throws IOException {
        int done = 0;
        for (int n; done < length && (n = in.read(b, off + done, length - done)) > 0;) {
            done += n;
        }
        if (left >= 0) {
            left = Math.max(left - done, 0);
        }
        return done;
    }

    public void readFully(byte[] b, int off, int length, String shortMessage) throws IOException {
        if (readUpTo(b, off, length) != length) {
            throw new IOException(shortMessage);
        }
    }

    /**
     * Lets a stream whose bytes lie in the heap go: the bytes left are read into an array
     * of their own and the stream is closed, so that the heap holds them once.
     */
    public void letGoOfTheHeldStream() throws IOException {
        if (!inHeap) {
            return;
        }
        byte[] rest = HeapArrays.allocate(left, "rest of the file");
        readFully(rest, 0, rest.length, "file cut short");
        in.close();
        in = new ByteArrayInputStream(rest);
        left = rest.length;
        inHeap = false;
    }

    /** The whole of the stream whose first bytes were read: a PNG image. */
    public byte[] readAll(byte[] head, int headLength) throws IOException {
        byte[] buffer = HeapArrays.allocate(headLength + (left >= 0 ? left : 1024), "PNG image");
        System.arraycopy(head, 0, buffer, 0, headLength);
        int length = headLength;
        for (int n; (n = readUpTo(buffer, length, buffer.length - length)) > 0;) {
            length += n;
            if (length == buffer.length) {
                byte[] grown = HeapArrays.allocate(buffer.length * 2, "PNG image");
                System.arraycopy(buffer, 0, grown, 0, length);
                buffer = grown;
            }
        }
        if (length == buffer.length) {
            return buffer;
        }
        byte[] data = new byte[length];
        System.arraycopy(buffer, 0, data, 0, length);
        return data;
    }
}
