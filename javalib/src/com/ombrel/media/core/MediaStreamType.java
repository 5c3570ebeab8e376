package com.ombrel.media.core;

/** The stream protocols of the handset and their stream controls. */
public final class MediaStreamType {
    private MediaStreamType() {
    }

    public static native int nativeGetCount();

    public static native int nativeGetControl(int index);

    public static native String nativeGetProtocolName(int control);
}
