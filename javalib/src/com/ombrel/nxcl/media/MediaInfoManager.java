package com.ombrel.nxcl.media;

/** The handset's media types by information kind, and its extension media types. */
public final class MediaInfoManager {
    private MediaInfoManager() {
    }

    public static native int nativeGetMediaType(int kind);

    public static native int nativeGetExtMediaTypeCount();

    public static native int nativeGetExtMediaTypes(int[] types);

    public static native String nativeGetExtPlayerClassPath(int index);

    public static native String nativeGetExtDataClassPath(int index);
}
