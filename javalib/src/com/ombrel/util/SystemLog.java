package com.ombrel.util;

/** The library's diagnostic log; the handset keeps no log, so the text is dropped. */
public final class SystemLog {
    private SystemLog() {
    }

    public static void print(String s) {
    }

    public static void println(String s) {
    }
}
