package com.ombrel.media.core;

import javax.microedition.media.Control;

/** The volume of the voice part (the HV script) of SMAF content, 0 to 127. */
public final class MediaHVVolumeController implements Control {
    private final int functions;
    private final int player;

    private MediaHVVolumeController(int functions, int player) {
        this.functions = functions;
        this.player = player;
    }

    /** The control of a player, or null when its handler has none. */
    public static MediaHVVolumeController forPlayer(int handler, int player) {
        nativeGetTypeID();
        int functions = nativeGetFuncID(handler);
        return functions == 0 ? null : new MediaHVVolumeController(functions, player);
    }

    public int getVolume() {
        return nativeGetHVVolume(functions, player);
    }

    /** The volume set; a playing stream follows at once, else the next prefetch takes it. */
    public int setVolume(int volume) {
        if (volume < 0 || volume > 127) {
            throw new IllegalArgumentException("volume " + volume);
        }
        return nativeSetHVVolume(functions, player, volume);
    }

    public static native int nativeGetTypeID();

    public static native int nativeGetFuncID(int handler);

    public static native int nativeGetHVVolume(int functions, int player);

    public static native int nativeSetHVVolume(int functions, int player, int volume);
}
