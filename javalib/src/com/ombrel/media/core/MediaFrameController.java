package com.ombrel.media.core;

/** The frame functions of an animation player's handler. */
public final class MediaFrameController {
    private MediaFrameController() {
    }

    public static native int nativeGetFuncID(int handler);

    public static native int nativeGetCurFrame(int functions, int player);

    public static native long nativeFrameToTime(int functions, int player, int frame);

    public static native int nativeTimeToFrame(int functions, int player, long micros);
}
