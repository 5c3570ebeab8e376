package com.ombrel.media.core;

/** The tempo functions of a handler: tempo in milli-beats per minute. */
public final class MediaTempoController {
    private MediaTempoController() {
    }

    public static native int nativeGetFuncID(int handler);

    public static native int nativeSetTempo(int functions, int player, int tempo);

    public static native int nativeGetTempo(int functions, int player);
}
