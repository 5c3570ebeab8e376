package com.ombrel.media.core;

/** The stop-time functions of a handler: media times in microseconds. */
public final class MediaStopController {
    private MediaStopController() {
    }

    public static native int nativeGetFuncID(int handler);

    public static native int nativeSetStopTime(int functions, int player, long time);

    public static native long nativeGetStopTime(int functions, int player);
}
