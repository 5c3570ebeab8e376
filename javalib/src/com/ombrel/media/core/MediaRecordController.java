package com.ombrel.media.core;

/** The record functions of a capture player's handler; the handler fills Java buffers. */
public final class MediaRecordController {
    private MediaRecordController() {
    }

    public static native int nativeGetFuncID(int handler);

    public static native String nativeSetEncodeParams(int functions, int player, String[] keys, String[] values);

    public static native boolean nativeUsePlatformBuffer(int functions, int player);

    public static native int nativeGetBufferUnitSize(int functions, int player);

    public static native int nativeAddBuffer(int functions, int player, byte[] data);

    public static native void nativeUnlockBuffer(byte[] data);

    public static native int nativeSetBufferLimit(int functions, int player, int limit);

    public static native int nativeInitRecordBuffer(int functions, int player);

    public static native int nativeGetBufferCount(int functions, int player);

    public static native byte[] nativeGetBuffer(int functions, int player, int index);

    public static native int nativeStartRecord(int functions, int player);

    public static native int nativeStopRecord(int functions, int player);

    public static native int nativeGetRecordedSize(int functions, int player);

    public static native int nativeCompleteRecord(int functions, int player);

    public static native int nativeRemoveBuffer(int functions, int player);
}
