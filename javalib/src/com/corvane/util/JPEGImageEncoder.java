package com.corvane.util;

/** The handset's JPEG encoder. */
public class JPEGImageEncoder extends ImageEncoder {

    /** IllegalStateException when the handset cannot make an encoder. */
    public JPEGImageEncoder() {
        super(nativeCreateEncoder());
    }

    private static native int nativeCreateEncoder();
}
