package jp.co.dovra.cldc.nxcl12.io.j2me.storage;

import com.nuvix.io.RandomAccess;

import java.io.IOException;
import java.io.OutputStream;

/** A data-folder file open for writing: a stream that can also seek. */
class StorageOutputStream extends OutputStream implements RandomAccess {
    private int fd;

    StorageOutputStream(int fd) {
        this.fd = fd;
    }

    public void write(int b) throws IOException {
        write(new byte[] {(byte) b}, 0, 1);
    }

    public void write(byte[] buffer, int offset, int length) throws IOException {
        StorageInputStream.checkRange(buffer, offset, length);
        if (length > 0) {
            Protocol.write(descriptor(), buffer, offset, length);
        }
    }

    public int seek(int offset, int origin) throws IOException {
        return Protocol.seek(descriptor(), offset, origin);
    }

    public void flush() throws IOException {
        Protocol.flush(descriptor());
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
}
