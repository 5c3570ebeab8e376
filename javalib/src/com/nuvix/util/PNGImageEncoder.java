package com.nuvix.util;

/** The PNG encoder: NullPointerException from the constructor when the handset has none. */
public class PNGImageEncoder extends ImageEncoder {
    public PNGImageEncoder() {
        nativeInitInstance();
    }

    private native void nativeInitInstance();
}
