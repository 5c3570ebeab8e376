package com.ombrel.media.core;

/** Hands a stream to a player whose handler can stream. */
public final class MediaStreamControl {
    private MediaStreamControl() {
    }

    public static native boolean nativeCanStream(int handler);

    public static native int nativeSet(int handler, int a, int b, int c);
}
