package com.ombrel.media.core;

/** The volume functions of a handler: 0 to 127 per player. */
public final class MediaVolumeController {
    private MediaVolumeController() {
    }

    public static native int nativeGetFuncID(int handler);

    public static native int nativeSetVolume(int functions, int player, int volume);

    public static native int nativeGetVolume(int functions, int player);
}
