package com.ombrel.media.karaoke;

/** The reference events (times and values) of a part of SMAF content. */
public final class ReferenceEvent {
    private ReferenceEvent() {
    }

    /** The number of events, or a negative error; times and values hold at least n. */
    public static int getReferenceEvents(byte[] content, int part, int n, int[] times, short[] values) {
        if (times == null || values == null || n < 0 || times.length < n || values.length < n) {
            throw new IllegalArgumentException("arrays shorter than " + n);
        }
        return nativeGetReferenceEvents(content, part, n, times, values);
    }

    private static native int nativeGetReferenceEvents(byte[] content, int part, int n, int[] times, short[] values);
}
