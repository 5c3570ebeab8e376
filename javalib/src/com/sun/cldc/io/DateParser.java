package com.sun.cldc.io;

/** Header dates for the connection classes: see com.ombrel.util.DateParser. */
public final class DateParser {
    private DateParser() {
    }

    /** Milliseconds since 1970 UTC; IllegalArgumentException for a text that is no date. */
    public static long parse(String text) {
        return com.ombrel.util.DateParser.parse(text);
    }
}
