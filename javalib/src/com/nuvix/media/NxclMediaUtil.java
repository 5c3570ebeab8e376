package com.nuvix.media;

/** Switches of the handset's media players. */
public final class NxclMediaUtil {
    private NxclMediaUtil() {
    }

    /** Switches the CRC check of the PNG image player of a handler; -1 when it has none. */
    public static int pngDisableCrcCheck(int handler, int flag) {
        return nativePngDisableCrcCheck(handler, flag);
    }

    private static native int nativePngDisableCrcCheck(int handler, int flag);
}
