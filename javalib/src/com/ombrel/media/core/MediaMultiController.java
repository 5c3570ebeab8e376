package com.ombrel.media.core;

import javax.microedition.media.Control;

/**
 * Players that play together (phrases): a player linked to a master starts, pauses and
 * stops with it.
 */
public final class MediaMultiController implements Control {
    private final int functions;
    private final int player;

    private MediaMultiController(int functions, int player) {
        this.functions = functions;
        this.player = player;
    }

    /** The control of a player, or null when its handler has no multi functions. */
    public static MediaMultiController forPlayer(int handler, int player) {
        int functions = nativeGetFuncID(handler);
        return functions == 0 ? null : new MediaMultiController(functions, player);
    }

    public int getTrackCount() {
        return nativeGetTrackCount(functions);
    }

    /** Links this player to the master's; false when either is not prefetched or it is started. */
    public boolean setMaster(MediaMultiController master) {
        return nativeSetSlave(functions, player, master.player) == 0;
    }

    public boolean resetMaster() {
        return nativeResetSlave(functions, player) == 0;
    }

    /** The master's player id, -1 when not linked. */
    public int getMaster() {
        return nativeGetMaster(functions, player);
    }

    public boolean setPanpot(int panpot) {
        return nativeSetPanpot(functions, player, panpot) == 0;
    }

    public int getPanpot() {
        return nativeGetPanpot(functions, player);
    }

    public static native int nativeGetFuncID(int handler);

    public static native int nativeGetTrackCount(int functions);

    public static native int nativeSetSlave(int functions, int a, int b);

    public static native int nativeSetPanpot(int functions, int a, int panpot);

    public static native int nativeResetSlave(int functions, int a);

    public static native int nativeGetMaster(int functions, int a);

    public static native int nativeGetPanpot(int functions, int a);
}
