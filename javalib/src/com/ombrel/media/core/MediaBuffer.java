package com.ombrel.media.core;

/**
 * Content bytes of one media type, checked by its handler before a player takes them. The
 * handler may keep extra data for the buffer (a content record, named by extraDataID);
 * when the buffer is collected a native finalizer drops that record and lets go of the
 * bytes if they are still pinned.
 */
public class MediaBuffer {
    int mediaType;
    int extraDataID;
    byte[] data;
    int lockCount;

    static {
        nativeInitialize();
    }

    public MediaBuffer(int mediaType, byte[] data) {
        this.mediaType = mediaType;
        this.data = data;
    }

    public byte[] getData() {
        return data;
    }

    public int getExtraDataID() {
        return extraDataID;
    }

    /** The handler's record for these bytes, dropped with the buffer or by the next call. */
    public synchronized void setExtraDataID(int id) {
        if (extraDataID > 0 && extraDataID != id) {
            nativeReleaseContentInfo(mediaType, extraDataID);
        }
        extraDataID = id;
    }

    /** Pins the bytes until as many unlocks follow (or the buffer is collected). */
    public synchronized void lock() {
        if (data != null) {
            nativeLock(data);
            lockCount++;
        }
    }

    public synchronized void unlock() {
        if (lockCount > 0) {
            nativeUnlock(data);
            lockCount--;
        }
    }

    // Reached only through lock and unlock, which count this buffer's own pins: no caller
    // can release a pin that someone else holds on the same array.
    private static native void nativeLock(byte[] data);

    private static native void nativeUnlock(byte[] data);

    public static native boolean nativeCanStream(String contentType);

    public static native int nativeGetMediaSize(int handler, int check, int[] size);

    public static native boolean nativeIsSupportedMetaData(int handler);

    public static native int nativeCheckOpen(int handler, byte[] data);

    public static native int nativeCheck(int handler, int check, int[] io);

    public static native int nativeCheckClose(int handler, int check);

    public static native long nativeGetDuration(int handler, int id);

    public static native int nativeReleaseContentInfo(int mediaType, int contentInfo);

    private static native void nativeInitialize();
}
