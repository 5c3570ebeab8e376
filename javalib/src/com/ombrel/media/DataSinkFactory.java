package com.ombrel.media;

/** The data sinks that the handset registers, by index. */
public final class DataSinkFactory {
    private DataSinkFactory() {
    }

    public static native int nativeGetCount();

    public static native String nativeGetScheme(int index);

    public static native String nativeGetCreator();
}
