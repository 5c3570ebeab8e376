package com.nuvix.io;

import java.io.IOException;

/**
 * A data-folder file opened for reading at any position (StorageConnection). Positions
 * are bytes from the start; a file never grows while it is read here.
 */
public interface InputRandomAccess {
    /** Seek origins: the start, the current position, the end. */
    int SEEK_SET = 0;
    int SEEK_CUR = 1;
    int SEEK_END = 2;

    /**
     * Reads up to length bytes into buffer from offset on: the count read, or -1 at the
     * end of the file.
     */
    int read(byte[] buffer, int offset, int length) throws IOException;

    /**
     * Moves to offset from the origin and answers the new position; IOException for a
     * position before the start or after the end.
     */
    int seek(int offset, int origin) throws IOException;

    void close() throws IOException;
}
