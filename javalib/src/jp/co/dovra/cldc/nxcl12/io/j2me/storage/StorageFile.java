package jp.co.dovra.cldc.nxcl12.io.j2me.storage;

import java.io.IOException;

/**
 * The descriptor of a data-folder file that a stream has open, as the input and the output
 * stream use it: refused once closed, and closed once.
 */
final class StorageFile {
    private int fd;

    StorageFile(int fd) {
        this.fd = fd;
    }

    synchronized int descriptor() throws IOException {
        if (fd < 0) {
            throw new IOException("Stream closed");
        }
        return fd;
    }

    int seek(int offset, int origin) throws IOException {
        return Protocol.seek(descriptor(), offset, origin);
    }

    synchronized void close() throws IOException {
        if (fd < 0) {
            return;
        }
        int closing = fd;
        fd = -1;
        Protocol.close(closing);
    }

    static void checkRange(byte[] buffer, int offset, int length) {
        if (buffer == null) {
            throw new NullPointerException();
        }
        if (offset < 0 || length < 0 || offset > buffer.length - length) {
            throw new IndexOutOfBoundsException();
        }
    }
}
