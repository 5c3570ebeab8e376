package com.ombrel.wex;

/** The toolkit's implicit list, whose chosen item is the command itself (focus and choice agree). */
public class WexImplicitList extends WexListBox {
    private static final boolean registered = nativeInit();
    public static final int IMPLICIT_LIST_NO = nativeGetImplicitListNo();

    public WexImplicitList(int userData) {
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

    private static native int nativeGetImplicitListNo();
}
