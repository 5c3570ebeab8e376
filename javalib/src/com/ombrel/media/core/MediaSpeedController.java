package com.ombrel.media.core;

/** The speed functions of a handler: playback rate in thousandths of a percent. */
public final class MediaSpeedController {
    private MediaSpeedController() {
    }

    public static native int nativeGetFuncID(int handler);

    public static native int nativeSetSpeed(int functions, int player, int speed);

    public static native int nativeGetSpeed(int functions, int player);

    public static native int nativeGetMinSpeed(int functions, int player);

    public static native int nativeGetMaxSpeed(int functions, int player);
}
