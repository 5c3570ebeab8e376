package com.ombrel.media.core;

/** Hands a registered media resource to a player. */
public final class MediaResourceControl {
    private MediaResourceControl() {
    }

    public static native int nativeSet(int handler, int player, int resource, int contentInfo);
}
