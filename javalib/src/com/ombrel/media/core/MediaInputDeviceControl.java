package com.ombrel.media.core;

/** Makes a player take its content from its handler's input device. */
public final class MediaInputDeviceControl {
    private MediaInputDeviceControl() {
    }

    public static native int nativeSet(int handler, int player);
}
