package com.ombrel.util;

/** The library's diagnostic log; the handset keeps no log, so the text is dropped. */
public final class SystemLog {
    private SystemLog() {
    }

    public static native void print(String s);

    public static native void println(String s);
}
