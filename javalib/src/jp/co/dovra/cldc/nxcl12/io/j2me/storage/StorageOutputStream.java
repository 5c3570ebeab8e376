package jp.co.dovra.cldc.nxcl12.io.j2me.storage;

import com.nuvix.io.RandomAccess;

import java.io.IOException;
import java.io.OutputStream;

/** A data-folder file open for writing: a stream that can also seek. */
class StorageOutputStream extends OutputStream implements RandomAccess {
    private final StorageFile file;

    StorageOutputStream(int fd) {
        file = new StorageFile(fd);
    }

    public void write(int b) throws IOException {
        write(new byte[] {(byte) b}, 0, 1);
    }

    public void write(byte[] buffer, int offset, int length) throws IOException {
        StorageFile.checkRange(buffer, offset, length);
        if (length > 0) {
            Protocol.write(file.descriptor(), buffer, offset, length);
        }
    }

    public int seek(int offset, int origin) throws IOException {
        return file.seek(offset, origin);
    }

    public void flush() throws IOException {
        Protocol.flush(file.descriptor());
    }

    public void close() throws IOException {
        file.close();
    }
}
