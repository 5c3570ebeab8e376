package com.ombrel.media.core;

import javax.microedition.media.Control;

/**
 * The barcode reader's decoding of one player ("CvclBarcode"): prepare, capture, then the
 * data and the code type it read.
 */
public final class MediaCvclBarcodeController implements Control {
    private final int functions;
    private final int player;
    int codeDataAddress;
    String codeType;

    public MediaCvclBarcodeController(int functions, int player) {
        this.functions = functions;
        this.player = player;
    }

    public int prepare() {
        return nativePrepare(functions, player);
    }

    public int unprepare() {
        return nativeUnprepare(functions, player);
    }

    /** 0 read now, 1 read later (the media event tells), negative on failure. */
    public int capture() {
        return nativeCapture(functions, player);
    }

    public int setDecodeParams(String[] keys, String[] values) {
        return nativeSetDecodeParams(functions, player, keys, values);
    }

    public boolean isSupportedParams(String[] keys, String[] values) {
        return nativeIsSupportedParams(functions, player, keys, values);
    }

    /** The data read, or null when the reader gave none. */
    public synchronized byte[] getData() {
        codeType = null;
        int size = nativeGetDataSize(functions, player);
        if (size < 0) {
            return null;
        }
        byte[] data = new byte[size];
        if (nativeGetData(functions, player, data, codeDataAddress) != 0) {
            return null;
        }
        return data;
    }

    /** The code type of the last getData, or null. */
    public synchronized String getCodeType() {
        return codeType;
    }

    public static native int nativeGetFuncID(int handler);

    public static native int nativeGetTypeID();

    private static native int nativePrepare(int functions, int player);

    private static native int nativeUnprepare(int functions, int player);

    private static native int nativeCapture(int functions, int player);

    private static native int nativeSetDecodeParams(int functions, int player, String[] keys, String[] values);

    private static native boolean nativeIsSupportedParams(int functions, int player, String[] keys, String[] values);

    private native int nativeGetDataSize(int functions, int player);

    private native int nativeGetData(int functions, int player, byte[] data, int address);
}
