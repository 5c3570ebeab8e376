package com.ombrel.media.core;

import javax.microedition.media.Control;

/**
 * The volumes of the 16 channels of SMAF content, 0 to 127: each scales the volume the
 * content gives its channel.
 */
public final class MediaCHVolumeController implements Control {
    private final int functions;
    private final int player;

    private MediaCHVolumeController(int functions, int player) {
        this.functions = functions;
        this.player = player;
    }

    /** The control of a player, or null when its handler has none. */
    public static MediaCHVolumeController forPlayer(int handler, int player) {
        nativeGetTypeID();
        int functions = nativeGetFuncID(handler);
        return functions == 0 ? null : new MediaCHVolumeController(functions, player);
    }

    public int getVolume(int channel) {
        checkChannel(channel);
        return nativeGetCHVolume(functions, player, channel);
    }

    /** The volume set; a playing stream follows at once, else the next prefetch takes it. */
    public int setVolume(int channel, int volume) {
        checkChannel(channel);
        if (volume < 0 || volume > 127) {
            throw new IllegalArgumentException("volume " + volume);
        }
        return nativeSetCHVolume(functions, player, channel, volume);
    }

    private static void checkChannel(int channel) {
        if (channel < 0 || channel > 15) {
            throw new IllegalArgumentException("channel " + channel);
        }
    }

    public static native int nativeGetTypeID();

    public static native int nativeGetFuncID(int handler);

    public static native int nativeGetCHVolume(int functions, int player, int channel);

    public static native int nativeSetCHVolume(int functions, int player, int channel, int volume);
}
