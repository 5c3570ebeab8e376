package com.corvane.util;

/** The PNG encoder: this handset offers none, so making one throws IllegalStateException. */
public class PNGImageEncoder extends ImageEncoder {

    public PNGImageEncoder() {
        super(nativeCreateEncoder());
    }

    private static native int nativeCreateEncoder();
}
