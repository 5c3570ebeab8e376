package com.ombrel.media.core;

/** The snapshot functions of a picture player's handler: encode parameters, capture, encode, image. */
public final class MediaSnapshotController {
    private MediaSnapshotController() {
    }

    public static native int nativeGetFuncID(int handler);

    public static native int nativePrepare(int functions, int player);

    public static native int nativeUnprepare(int functions, int player);

    public static native String nativeSetEncodeParams(int functions, int player, String[] keys, String[] values);

    public static native int nativeCapture(int functions, int player);

    public static native int nativeEncode(int functions, int player);

    public static native byte[] nativeGetImage(int functions, int player);
}
