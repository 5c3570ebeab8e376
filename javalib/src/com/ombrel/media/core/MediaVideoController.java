package com.ombrel.media.core;

/** The video functions of a picture player's handler: its preview rectangle on the display. */
public final class MediaVideoController {
    private MediaVideoController() {
    }

    public static native int nativeGetFuncID(int handler);

    public static native int nativeGetScalingMode(int functions, int player);

    public static native int nativeSetBounds(int functions, int player, int x, int y, int width, int height,
            int zoomX, int zoomY);

    public static native int nativeSetOffset(int functions, int player, int x, int y);

    public static native int nativeRepaint(int functions, int player);

    public static native int nativeStartUpdate(int functions, int player);

    public static native int nativeStopUpdate(int functions, int player);
}
