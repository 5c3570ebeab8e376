package com.ombrel.media.core;

import javax.microedition.media.control.PitchControl;

/** The pitch functions of a handler, as the PitchControl of one player (milli-semitones). */
public final class MediaPitchController implements PitchControl {
    private final int functions;
    private final int player;

    private MediaPitchController(int functions, int player) {
        this.functions = functions;
        this.player = player;
    }

    /** The control of a player, or null when its handler has no pitch functions. */
    public static MediaPitchController forPlayer(int handler, int player) {
        int functions = nativeGetFuncID(handler);
        return functions == 0 ? null : new MediaPitchController(functions, player);
    }

    public int setPitch(int millisemitones) {
        int min = getMinPitch();
        int max = getMaxPitch();
        int pitch = millisemitones < min ? min : millisemitones > max ? max : millisemitones;
        nativeSetPitch(functions, player, pitch);
        return getPitch();
    }

    public int getPitch() {
        return nativeGetPitch(functions, player);
    }

    public int getMaxPitch() {
        return nativeGetMaxPitch(functions, player);
    }

    public int getMinPitch() {
        return nativeGetMinPitch(functions, player);
    }

    public static native int nativeGetFuncID(int handler);

    public static native int nativeSetPitch(int functions, int player, int value);

    public static native int nativeGetPitch(int functions, int player);

    public static native int nativeGetMinPitch(int functions, int player);

    public static native int nativeGetMaxPitch(int functions, int player);
}
