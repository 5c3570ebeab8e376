package com.ombrel.media.core;

import javax.microedition.media.Control;

/** The 3D source of one sequence player: position, velocity, rolloff, listener-relative. */
public final class MediaCvclAudio3DController implements Control {
    private final int functions;
    private final int player;

    private MediaCvclAudio3DController(int functions, int player) {
        this.functions = functions;
        this.player = player;
    }

    /** The control of a player, or null when its handler has no 3D sources. */
    public static MediaCvclAudio3DController forPlayer(int handler, int player) {
        nativeGetTypeID();
        int functions = nativeGetFuncID(handler);
        return functions == 0 ? null : new MediaCvclAudio3DController(functions, player);
    }

    public boolean isAvailable() {
        return nativeIsAvailable(functions, player);
    }

    public int[] getPosition() {
        return nativeGetPosition(functions, player);
    }

    public void setPosition(int x, int y, int z) {
        nativeSetPosition(functions, player, x, y, z);
    }

    public int[] getVelocity() {
        return nativeGetVelocity(functions, player);
    }

    public void setVelocity(int x, int y, int z) {
        nativeSetVelocity(functions, player, x, y, z);
    }

    public int[] getRolloff() {
        return nativeGetRolloff(functions, player);
    }

    public void setRolloff(int a, int b, int c) {
        nativeSetRolloff(functions, player, a, b, c);
    }

    public boolean isListenerRelative() {
        return nativeIsListenerRelative(functions, player);
    }

    public void setListenerRelative(boolean relative) {
        nativeSetListenerRelative(functions, player, relative);
    }

    public static native int nativeGetTypeID();

    public static native int nativeGetFuncID(int handler);

    public static native boolean nativeIsAvailable(int functions, int player);

    public static native int[] nativeGetPosition(int functions, int player);

    public static native int[] nativeGetVelocity(int functions, int player);

    public static native int[] nativeGetRolloff(int functions, int player);

    public static native boolean nativeIsListenerRelative(int functions, int player);

    public static native void nativeSetListenerRelative(int functions, int player, boolean relative);

    public static native void nativeSetPosition(int functions, int player, int x, int y, int z);

    public static native void nativeSetVelocity(int functions, int player, int x, int y, int z);

    public static native void nativeSetRolloff(int functions, int player, int a, int b, int c);
}
