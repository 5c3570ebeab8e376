package com.ombrel.media;

/** The players of custom source schemes that the handset registers, by index. */
public final class CustomSourcePlayerFactory {
    private CustomSourcePlayerFactory() {
    }

    public static native int nativeGetCount();

    public static native String nativeGetScheme(int index);

    public static native String nativeGetCreator();
}
