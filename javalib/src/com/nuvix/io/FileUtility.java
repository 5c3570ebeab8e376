package com.nuvix.io;

import java.io.IOException;

import jp.co.dovra.cldc.nxcl12.io.j2me.storage.Protocol;

/**
 * Storage questions of the handset and the launch of its content viewer: free space, the
 * memory card, whether a file may be stored, and showing a data-folder file or bytes.
 */
public final class FileUtility {
    /** Stores of getFreeSpace. */
    public static final int STORAGE_INTERNAL = 0;
    public static final int STORAGE_EXTERNAL = 1;

    /** Answers of precheckStorable. */
    public static final int STORABLE = 0;
    public static final int ALREADY_EXISTS = 1;
    public static final int NO_SPACE = 2;
    public static final int TOO_MANY_FILES = 3;
    public static final int BAD_FILE_TYPE = 4;
    public static final int NOT_STORABLE = 5;
    public static final int FAILED = -1;

    /** Answer of the launches for an empty path. */
    public static final int NO_SUCH_FILE = -101;

    private FileUtility() {
    }

    /** Shows the data-folder file at the handset path in the handset's viewer; the viewer's answer. */
    public static int launchAppFromFile(String path) {
        if (path == null) {
            throw new NullPointerException();
        }
        return nativeLaunchAppFromFile(path);
    }

    /** Shows content given as bytes of the type code (StorageConnection.getType); the viewer's answer. */
    public static int launchAppFromByte(byte[] data, int type) {
        if (data == null) {
            throw new NullPointerException();
        }
        return nativeLaunchAppFromByte(data, type);
    }

    /** The free bytes of the store; IOException for the memory card while none is in. */
    public static int getFreeSpace(int kind) throws IOException {
        return nativeGetFreeSpace(kind);
    }

    /**
     * Whether a file of size bytes may be stored at the handset path (STORABLE...);
     * IllegalArgumentException for a path that names no place in the data folders.
     */
    public static int precheckStorable(String path, int size) {
        if (path == null) {
            throw new NullPointerException();
        }
        return nativePrecheckStorable(path, size);
    }

    /** Whether the handset has a memory-card slot. */
    public static boolean isExternalStorageSupported() {
        return Protocol.isExternalSupported();
    }

    /**
     * The memory card's state: 1 writable, 2 write-protected, 3 not writable; -1 when no
     * card is in (or the handset has no slot).
     */
    public static int getExternalStorageState() {
        return Protocol.getExternalState();
    }

    private static native int nativeLaunchAppFromFile(String path);

    private static native int nativeLaunchAppFromByte(byte[] data, int type);

    private static native int nativeGetFreeSpace(int kind) throws IOException;

    private static native int nativePrecheckStorable(String path, int size);
}
