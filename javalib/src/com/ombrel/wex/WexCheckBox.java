package com.ombrel.wex;

/** The toolkit's check box, several items of which may be checked. */
public class WexCheckBox extends WexListBox {
    private static final boolean registered = nativeInit();
    public static final int CHECK_BOX_NO = nativeGetCheckBoxNo();

    public WexCheckBox(int userData) {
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

    private static native int nativeGetCheckBoxNo();
}
