package com.ombrel.media.core;

/** The metadata functions of a handler: keys and values by index. */
public final class MediaMetaDataController {
    private MediaMetaDataController() {
    }

    public static native int nativeGetFuncID(int handler);

    public static native int nativeGetCount(int functions, int player);

    public static native String nativeGetKey(int functions, int player, int index);

    public static native String nativeGetValue(int functions, int player, int index);
}
