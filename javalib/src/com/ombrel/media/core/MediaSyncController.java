package com.ombrel.media.core;

/** The sync functions of a handler: a player that follows another player's clock. */
public final class MediaSyncController {
    private MediaSyncController() {
    }

    public static native int nativeGetFuncID(int handler);

    public static native int nativeUseClockOf(int functions, int player, int a, int b);

    public static native int nativeUseOwnClock(int functions, int player);

    public static native long nativeGetClock(int functions, int player);
}
