package jp.co.dovra.cldc.nxcl12.io.j2me.obex;

import java.io.ByteArrayOutputStream;
import java.io.IOException;

/** Collects the body of the next request or response. */
class ObexOutputStream extends ByteArrayOutputStream {
    private boolean closed;

    public synchronized void write(int b) {
        if (!closed) {
            super.write(b);
        }
    }

    public synchronized void write(byte[] b, int off, int len) {
        if (!closed) {
            super.write(b, off, len);
        }
    }

    public synchronized void close() throws IOException {
        closed = true;
    }

    /**
     * Closes the stream and gives the collected bytes in place (the first size() of
     * them), not copied: the session sends from them, and later writes are dropped.
     */
    synchronized byte[] take() {
        closed = true;
        return buf;
    }
}
