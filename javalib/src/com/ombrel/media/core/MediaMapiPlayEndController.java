package com.ombrel.media.core;

import javax.microedition.media.Control;

/**
 * Where SMAF content ends, in ms from its start (-1: at its own end). The next prefetch
 * takes it; setting the content again clears it.
 */
public final class MediaMapiPlayEndController implements Control {
    private final int functions;
    private final int player;

    private MediaMapiPlayEndController(int functions, int player) {
        this.functions = functions;
        this.player = player;
    }

    /** The control of a player, or null when its handler has none. */
    public static MediaMapiPlayEndController forPlayer(int handler, int player) {
        nativeGetTypeID();
        int functions = nativeGetFuncID(handler);
        return functions == 0 ? null : new MediaMapiPlayEndController(functions, player);
    }

    public int getPlayEnd() {
        return nativeGetPlayEnd(functions, player);
    }

    public int setPlayEnd(int ms) {
        return nativeSetPlayEnd(functions, player, ms);
    }

    public static native int nativeGetTypeID();

    public static native int nativeGetFuncID(int handler);

    public static native int nativeGetPlayEnd(int functions, int player);

    public static native int nativeSetPlayEnd(int functions, int player, int ms);
}
