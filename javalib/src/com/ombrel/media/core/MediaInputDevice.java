package com.ombrel.media.core;

/** The input device of a capture player's handler (camera, barcode reader). */
public final class MediaInputDevice {
    private MediaInputDevice() {
    }

    public static native boolean nativeIsSupportedSetParam();

    public static native String nativeGetMIMEType(int handler);

    public static native int nativeSetParams(int handler, String[] keys, String[] values);

    public static native int nativeOpenDevice(int handler);

    public static native int nativeCloseDevice(int handler);

    public static native String nativeGetEncoderType(int handler);
}
