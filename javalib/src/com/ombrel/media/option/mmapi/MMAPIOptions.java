package com.ombrel.media.option.mmapi;

/** What this handset's Mobile Media API offers beyond the standard. */
public final class MMAPIOptions {
    private MMAPIOptions() {
    }

    public static boolean supportsHttps() {
        return nativeGetOption_MEDIA_MMAPI_SUPPORTS_HTTPS() != 0;
    }

    public static boolean videoControlAlwaysCanCreate() {
        return nativeGetOption_MEDIA_MMAPI_VIDEOCONTROL_ALWAYS_CANCREATE() != 0;
    }

    public static boolean notKeepConnection() {
        return nativeGetOption_MEDIA_MMAPI_NOT_KEEP_CONNECTION() != 0;
    }

    private static native int nativeGetOption_MEDIA_MMAPI_SUPPORTS_HTTPS();

    private static native int nativeGetOption_MEDIA_MMAPI_VIDEOCONTROL_ALWAYS_CANCREATE();

    private static native int nativeGetOption_MEDIA_MMAPI_NOT_KEEP_CONNECTION();
}
