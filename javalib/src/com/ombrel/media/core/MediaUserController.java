package com.ombrel.media.core;

/** A handler's user classes: parameters and texts addressed by three ints. */
public final class MediaUserController {
    private MediaUserController() {
    }

    /** The handler's user functions, 0 when it has none. */
    public static native int nativeGetFuncID(int handler);

    /** -1 for an empty array. */
    public static native int nativeSetParam(int functions, int a, int b, int c, int[] values);

    /** Fills the array with what the handler answers, even when it fails. */
    public static native int nativeGetParam(int functions, int a, int b, int c, int[] values);

    public static native String nativeGetString(int functions, int a, int b, int c);

    public static native int nativeSetString(int functions, int a, int b, int c, String text);
}
