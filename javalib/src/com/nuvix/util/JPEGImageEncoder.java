package com.nuvix.util;

/**
 * The JPEG encoder. It encodes at the handset's default quality; the quality setting 3
 * chooses its high quality and 4 the default again (0 to 2 are accepted and change nothing
 * on this handset).
 */
public class JPEGImageEncoder extends ImageEncoder {

    /** NullPointerException when the handset has no JPEG encoder. */
    public JPEGImageEncoder() {
        nativeInitInstance();
    }

    /** A quality setting from 0 to 4; IllegalArgumentException for others. */
    public void setQuality(int quality) {
        nativeSetJpegOption(quality);
    }

    private native void nativeInitInstance();

    private native void nativeSetJpegOption(int quality);
}
