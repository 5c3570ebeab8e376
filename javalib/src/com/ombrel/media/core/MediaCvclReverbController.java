package com.ombrel.media.core;

import javax.microedition.media.Control;

/** How much of one sequence player goes to the environment's reverb (0 is none). */
public final class MediaCvclReverbController implements Control {
    private final int functions;
    private final int player;

    private MediaCvclReverbController(int functions, int player) {
        this.functions = functions;
        this.player = player;
    }

    /** The control of a player, or null when its handler has none. */
    public static MediaCvclReverbController forPlayer(int handler, int player) {
        nativeGetTypeID();
        int functions = nativeGetFuncID(handler);
        return functions == 0 ? null : new MediaCvclReverbController(functions, player);
    }

    public int getLevel() {
        return nativeGetLevel(functions, player);
    }

    public void setLevel(int level) {
        nativeSetLevel(functions, player, level);
    }

    public static native int nativeGetTypeID();

    public static native int nativeGetFuncID(int handler);

    public static native int nativeGetLevel(int functions, int player);

    public static native void nativeSetLevel(int functions, int player, int level);
}
