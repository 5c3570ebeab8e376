package com.ombrel.util;

/**
 * What the platform tells about its screen, its input abilities and its software: the
 * screen's sizes in the current and the full-screen layout, colours, key repeat, pointer,
 * soft keys, and the vendor, profile and VM texts.
 */
public final class SystemProperties {
    static {
        initializeFieldIndex();
    }

    private SystemProperties() {
    }

    private static native void initializeFieldIndex();

    public static native int nativeGetVirtualWidth();

    public static native int nativeGetVirtualHeight();

    public static native int nativeGetFullScreenWidth();

    public static native int nativeGetFullScreenHeight();

    public static native boolean nativeIsColor();

    public static native int nativeNumColors();

    public static native boolean hasRepeatEvents();

    public static native boolean hasPointerEvents();

    public static native boolean hasPointerMotionEvents();

    public static native int nativeGetSoftkeyCount();

    public static native String nativeGetVendorName();

    public static native String nativeGetVendorVersion();

    public static native int nativeGetProfileType();

    public static native int nativeGetStartupType();

    /** Profile version text i (0 to 8); an empty String for any other i. */
    public static native String nativeGetProfileVersion(int i);

    public static native String nativeGetVMVersion();

    public static native String nativeGetVMInformation();

    public static native String nativeGetVMDetail();
}
