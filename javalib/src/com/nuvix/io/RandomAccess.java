package com.nuvix.io;

import java.io.IOException;

/**
 * A data-folder file opened for writing at any position (StorageConnection). Writing
 * past the end makes the file longer.
 */
public interface RandomAccess {
    /** Seek origins: the start, the current position, the end. */
    int SEEK_SET = 0;
    int SEEK_CUR = 1;
    int SEEK_END = 2;

    /** Writes length bytes of buffer from offset on; IOException when the storage is full. */
    void write(byte[] buffer, int offset, int length) throws IOException;

    /** As InputRandomAccess.seek. */
    int seek(int offset, int origin) throws IOException;

    /** Writes what is held back to the storage. */
    void flush() throws IOException;

    void close() throws IOException;
}
