package com.ombrel.media.core;

import javax.microedition.media.Control;

/** The source mode of one sequence player: 0 normal, 2 in the 3D sound field. */
public final class MediaCvclExtendedAudioController implements Control {
    public static final int MODE_NORMAL = 0;
    public static final int MODE_3D = 2;

    private final int functions;
    private final int player;

    private MediaCvclExtendedAudioController(int functions, int player) {
        this.functions = functions;
        this.player = player;
    }

    /** The control of a player, or null when its handler has none. */
    public static MediaCvclExtendedAudioController forPlayer(int handler, int player) {
        nativeGetTypeID();
        int functions = nativeGetFuncID(handler);
        return functions == 0 ? null : new MediaCvclExtendedAudioController(functions, player);
    }

    public int getMode() {
        return nativeGetMode(functions, player);
    }

    /** False when the mode cannot be taken (3D before the player is prefetched only). */
    public boolean setMode(int mode) {
        return nativeSetMode(functions, player, mode) == 0;
    }

    public static native int nativeGetTypeID();

    public static native int nativeGetFuncID(int handler);

    public static native int nativeGetMode(int functions, int player);

    public static native int nativeSetMode(int functions, int player, int mode);
}
