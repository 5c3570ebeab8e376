package jp.co.dovra.cldc.nxcl12.io.j2me.storage;

import com.nuvix.io.InputRandomAccess;

import java.io.IOException;
import java.io.InputStream;

/** A data-folder file open for reading: a stream that can also seek. */
class StorageInputStream extends InputStream implements InputRandomAccess {
    private int fd;

    StorageInputStream(int fd) {
        this.fd = fd;
    }

    public int read() throws IOException {
        byte[] one = new byte[1];
        return read(one, 0, 1) == 1 ? one[0] & 0xFF : -1;
    }

    public int read(byte[] buffer, int offset, int length) throws IOException {
        checkRange(buffer, offset, length);
        if (length == 0) {
            return 0;
        }
        return Protocol.read(descriptor(), buffer, offset, length);
    }

    public int seek(int offset, int origin) throws IOException {
        return Protocol.seek(descriptor(), offset, origin);
    }

    public synchronized void close() throws IOException {
        if (fd < 0) {
            return;
        }
        int closing = fd;
        fd = -1;
        Protocol.close(closing);
    }

    private synchronized int descriptor() throws IOException {
        if (fd < 0) {
            throw new IOException("Stream closed");
        }
        return fd;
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
