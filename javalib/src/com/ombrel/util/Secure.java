package com.ombrel.util;

/**
 * The library's package rule: a library method calls checkPackage to refuse (with a
 * SecurityException) a caller whose class lies outside the system packages and, in the
 * forms with names, outside the packages those names begin.
 */
public final class Secure {
    private Secure() {
    }

    public static native void checkPackage();

    public static native void checkPackage(String packageName);

    public static native void checkPackage(String[] packageNames);
}
