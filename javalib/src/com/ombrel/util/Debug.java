package com.ombrel.util;

/**
 * Debugging aids of the library: messages go to System.out only while enabled (off
 * by default), and check() reports a broken assumption as an IllegalStateException.
 */
public final class Debug {
    private static boolean enabled;

    private Debug() {
    }

    public static void setEnabled(boolean on) {
        enabled = on;
    }

    public static boolean isEnabled() {
        return enabled;
    }

    public static void print(String s) {
        if (enabled) {
            System.out.print(s);
        }
    }

    public static void println(String s) {
        if (enabled) {
            System.out.println(s);
        }
    }

    public static void check(boolean condition, String what) {
        if (!condition) {
            throw new IllegalStateException(what);
        }
    }
}
