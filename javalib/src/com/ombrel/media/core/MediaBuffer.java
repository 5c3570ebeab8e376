package com.ombrel.media.core;

/** Content bytes checked by a handler before a player takes them. */
public final class MediaBuffer {
    static {
        nativeInitialize();
    }

    private MediaBuffer() {
    }

    public static native int nativeCheckOpen(int handler, byte[] data);

    public static native int nativeCheck(int handler, int check, int[] io);

    public static native int nativeCheckClose(int handler, int check);

    public static native long nativeGetDuration(int handler, int id);

    public static native int nativeReleaseContentInfo(int mediaType, int contentInfo);

    private static native void nativeInitialize();
}
