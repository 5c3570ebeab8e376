package com.ombrel.wex;

/** A plain container component; the classes built on containers hold their children. */
public class WexContainer extends WexComponent {
    private static final boolean registered = nativeInit();

    public WexContainer(int userData) {
        wexHandle = nativeCreate(userData);
    }

    /** Releases the engine component at once instead of at collection. */
    public void dispose() {
        if (wexHandle != -1) {
            nativeDelete(wexHandle);
            wexHandle = -1;
        }
    }

    private static native boolean nativeInit();

    private static native int nativeCreate(int userData);

    private static native void nativeDelete(int handle);
}
