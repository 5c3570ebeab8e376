package com.ombrel.media.karaoke;

/** The karaoke information of SMAF content. */
public final class ReferenceScore {
    private ReferenceScore() {
    }

    /** The information's length (copied into out up to its size), or a negative error. */
    public static int getKaraokeInfo(byte[] content, byte[] out) {
        return nativeGetKaraokeInfo(content, out);
    }

    private static native int nativeGetKaraokeInfo(byte[] content, byte[] out);
}
