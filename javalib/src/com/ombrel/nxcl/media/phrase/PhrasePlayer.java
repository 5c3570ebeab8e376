package com.ombrel.nxcl.media.phrase;

/** The phrase players of the handset: how many tracks a kind of content plays at once. */
public final class PhrasePlayer {
    public static final int KIND_PHRASE = 5;
    public static final int KIND_AUDIO = 6;

    private PhrasePlayer() {
    }

    public static int getTrackCount(int kind) {
        return nativeGetTrackCount(kind);
    }

    private static native int nativeGetTrackCount(int kind);
}
