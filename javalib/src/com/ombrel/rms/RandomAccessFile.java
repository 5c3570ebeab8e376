package com.ombrel.rms;

import java.io.IOException;

/**
 * A file of the record-store file layer, named by the layer's handle. Also the record
 * stores' side of a temporary suspension: the VM may be held only between two changes
 * of the record stores, never inside one.
 */
public final class RandomAccessFile {
    public static final byte MODE_READ = 0;
    public static final byte MODE_CREATE = 1;
    public static final byte MODE_READ_WRITE = 2;
    /** nativeOpen's answers for a file that is there but refused, a damaged list of files and a refused journal. */
    private static final int REFUSED = -2;
    private static final int LIST_DAMAGED = -3;
    private static final int JOURNAL_REFUSED = -4;

    /** Record-store changes (commits of the file layer) under way in this VM. */
    private static int changesOpen;
    /** A temporary suspension was asked for while a change was under way. */
    private static boolean suspensionWaits;

    private int handle;

    private RandomAccessFile(int handle) {
        this.handle = handle;
    }

    /**
     * Opens a record-store file: FileNotFoundException when it is missing (or cannot be
     * made), IOException when a file is there that is refused (not a regular file, or
     * larger than the stores may hold; also the suite's journal), or when the list of the
     * record-store files is damaged.
     */
    public static RandomAccessFile open(String name, byte mode) throws IOException {
        int handle = nativeOpen(name, mode);
        if (handle == REFUSED) {
            throw new IOException("the record-store file " + name + " cannot be read");
        }
        if (handle == JOURNAL_REFUSED) {
            throw new IOException("the record-store journal " + name.substring(0, name.length() - 2)
                    + "~j cannot be read");
        }
        if (handle == LIST_DAMAGED) {
            throw new IOException("the list of record-store files rms_filelist is damaged");
        }
        if (handle == -1) {
            throw new FileNotFoundException(name);
        }
        return new RandomAccessFile(handle);
    }

    public void close() {
        if (handle != -1) {
            nativeClose(handle);
            handle = -1;
        }
    }

    public int length() throws IOException {
        int length = nativeLength(handle);
        if (length < 0) {
            throw new IOException("length");
        }
        return length;
    }

    public void seek(int position) throws IOException {
        if (nativeSeek(handle, position, (byte) 0) != position) {
            throw new IOException("seek");
        }
    }

    /** Reads exactly count bytes at position. */
    public void readFully(int position, byte[] buffer, int offset, int count) throws IOException {
        seek(position);
        int done = 0;
        while (done < count) {
            int n = nativeRead(handle, buffer, offset + done, count - done);
            if (n <= 0) {
                throw new IOException("read");
            }
            done += n;
        }
    }

    /** Writes all bytes at position. */
    public void write(int position, byte[] buffer, int offset, int count) throws IOException {
        seek(position);
        int result = nativeWrite(handle, buffer, offset, count);
        if (result == -1) {
            throw new StrageFullException("write");
        }
        if (result != 0) {
            throw new IOException("write");
        }
    }

    public void truncate(int length) throws IOException {
        if (nativeTruncate(handle, length) == -2) {
            throw new IOException("truncate");
        }
    }

    public void reserve(int count) throws IOException {
        if (count <= 0) {
            return;
        }
        int result = nativeReserveSpace(handle, count);
        if (result == -1) {
            throw new StrageFullException("reserve");
        }
        if (result != 0) {
            throw new IOException("reserve");
        }
    }

    public void free(int count) {
        nativeFreeSpace(handle, count);
    }

    /**
     * The VM host asks for a temporary suspension: the VM is held now when no record-store
     * change is under way, else as soon as the last one has ended.
     */
    public static synchronized void suspendTemporarilyAtSafePoint() {
        if (changesOpen > 0) {
            suspensionWaits = true;
            return;
        }
        suspendTemporarily();
    }

    /** A change of a suite's files begins (before its first write). */
    static synchronized void changeBegins() {
        ++changesOpen;
    }

    /** A change has ended, committed or rolled back: a waiting suspension happens here. */
    static synchronized void changeEnds() {
        if (--changesOpen > 0 || !suspensionWaits) {
            return;
        }
        suspensionWaits = false;
        suspendTemporarily();
    }

    // Returns once the host releases the VM. A request that a stop has overtaken, or that
    // the host no longer holds, is dropped.
    private static void suspendTemporarily() {
        if (nativeIsInterruption() && !nativeIsRequestedSuspendTemprary()) {
            nativeNotifySuspendedTemporary();
        }
    }

    public static int getPreferredReadSize() {
        return nativeGetPreferredReadSize();
    }

    public static int getPreferredWriteSize() {
        return nativeGetPreferredWriteSize();
    }

    static native int nativeOpen(String name, byte mode);

    static native byte nativeClose(int handle);

    static native int nativeRead(int handle, byte[] buffer, int offset, int count);

    static native int nativeWrite(int handle, byte[] buffer, int offset, int count);

    static native int nativeSeek(int handle, int position, byte whence);

    static native int nativeLength(int handle);

    static native byte nativeTruncate(int handle, int length);

    static native int nativeReserveSpace(int handle, int count);

    static native void nativeFreeSpace(int handle, int count);

    static native int nativeGetPreferredReadSize();

    static native int nativeGetPreferredWriteSize();

    static native int nativeGetDivideReserveFlag();

    static native boolean nativeIsInterruption();

    static native boolean nativeIsRequestedSuspendTemprary();

    static native void nativeNotifySuspendedTemporary();
}
