package com.ombrel.media.core;

/** Single tones: a note for a duration in milliseconds at a volume from 0 to 127. */
public final class MediaToneSeqController {
    private MediaToneSeqController() {
    }

    public static native int nativePlaySingleTone(int note, int duration, int volume);
}
