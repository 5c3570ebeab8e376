package com.ombrel.micro;

/**
 * The handset's options for the library: the porting layer answers first, then the
 * VM's built-in defaults; null for an option nobody knows.
 */
public final class SystemOption {
    private SystemOption() {
    }

    public static String getOption(String name) {
        return nativeGetOption(name);
    }

    private static native String nativeGetOption(String name);
}
