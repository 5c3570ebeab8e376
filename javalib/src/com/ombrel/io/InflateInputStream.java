package com.ombrel.io;

import java.io.IOException;
import java.io.InputStream;

/**
 * Reads zlib-format data (RFC 1950: header, deflate data, Adler-32) from another stream
 * and gives the inflated bytes. The data must end where the zlib stream ends; input
 * that stops before is an IOException, as is data that zlib refuses.
 */
public class InflateInputStream extends InputStream {
    private static final int Z_STREAM_END = 1;
    private static final int Z_BUF_ERROR = -5;

    private InputStream in;
    private int handle;
    private final byte[] input = new byte[1024];
    private final byte[] output = new byte[4096];
    private int outputPosition, outputEnd;
    private boolean finished;

    public InflateInputStream(InputStream in) throws IOException {
        if (in == null) {
            throw new NullPointerException();
        }
        this.in = in;
        handle = nativeInflateInit();
        if (handle == 0) {
            throw new IOException("Cannot start the inflater");
        }
    }

    public int read() throws IOException {
        byte[] one = new byte[1];
        return read(one, 0, 1) <= 0 ? -1 : one[0] & 0xFF;
    }

    public int read(byte[] b, int off, int len) throws IOException {
        if (off < 0 || len < 0 || off > b.length - len) {
            throw new IndexOutOfBoundsException();
        }
        if (len == 0) {
            return 0;
        }
        while (outputPosition == outputEnd) {
            if (!fill()) {
                return -1;
            }
        }
        int n = outputEnd - outputPosition < len ? outputEnd - outputPosition : len;
        System.arraycopy(output, outputPosition, b, off, n);
        outputPosition += n;
        return n;
    }

    /** Inflates the next piece into the output buffer; false at the end of the data. */
    private boolean fill() throws IOException {
        checkOpen();
        if (finished) {
            return false;
        }
        int inLength = -1;
        if (nativeGetAvailIn(handle) == 0) {
            inLength = in.read(input, 0, input.length);
            if (inLength < 0) {
                throw new IOException("Unexpected end of the compressed data");
            }
        }
        int result = nativeInflateMkII(handle, input, inLength, output, output.length);
        outputPosition = 0;
        outputEnd = output.length - nativeGetAvailOut(handle);
        if (result == Z_STREAM_END) {
            finished = true;
        } else if (result < 0 && result != Z_BUF_ERROR) {
            throw new IOException("Bad compressed data (" + result + ")");
        }
        return outputEnd > 0 || !finished;
    }

    private void checkOpen() throws IOException {
        if (in == null) {
            throw new IOException("Stream closed");
        }
    }

    public int available() throws IOException {
        checkOpen();
        return outputEnd - outputPosition;
    }

    public void close() throws IOException {
        if (in == null) {
            return;
        }
        InputStream source = in;
        in = null;
        nativeInflateEnd(handle);
        handle = 0;
        source.close();
    }

    private static native int nativeInflateInit();

    private static native int nativeInflateMkII(int handle, byte[] in, int inLength, byte[] out, int outLength);

    private static native int nativeInflateEnd(int handle);

    private static native int nativeGetAvailIn(int handle);

    private static native int nativeGetAvailOut(int handle);
}
