package jp.co.dovra.cldc.nxcl12.io.j2me.storage;

import com.nuvix.io.InputRandomAccess;

import java.io.IOException;
import java.io.InputStream;

/** A data-folder file open for reading: a stream that can also seek. */
class StorageInputStream extends InputStream implements InputRandomAccess {
    private final StorageFile file;

    StorageInputStream(int fd) {
        file = new StorageFile(fd);
    }

    public int read() throws IOException {
        byte[] one = new byte[1];
        return read(one, 0, 1) == 1 ? one[0] & 0xFF : -1;
    }

    public int read(byte[] buffer, int offset, int length) throws IOException {
        StorageFile.checkRange(buffer, offset, length);
        if (length == 0) {
            return 0;
        }
        return Protocol.read(file.descriptor(), buffer, offset, length);
    }

    public int seek(int offset, int origin) throws IOException {
        return file.seek(offset, origin);
    }

    public void close() throws IOException {
        file.close();
    }
}
