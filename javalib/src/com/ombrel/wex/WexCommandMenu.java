package com.ombrel.wex;

/**
 * The toolkit's command menu: the full-screen list of the commands that got no soft
 * key. A choice posts WexList.SELECTION_CHANGED with (command index, 1, earlier
 * selected flag); closing it without a choice posts CANCELED.
 */
public class WexCommandMenu extends WexListBox {
    private static final boolean registered = nativeInit();
    public static final int COMMAND_MENU_NO = nativeGetCommandMenuNo();
    public static final int CANCELED = nativeGetCanceled();

    public WexCommandMenu(int version) {
        wexHandle = nativeCreate(version);
    }

    /** Releases the engine component at once instead of at collection. */
    public void dispose() {
        if (wexHandle != -1) {
            nativeDelete(wexHandle);
            wexHandle = -1;
        }
    }

    private static native boolean nativeInit();

    private static native int nativeCreate(int version);

    private static native void nativeDelete(int handle);

    private static native int nativeGetCommandMenuNo();

    private static native int nativeGetCanceled();
}
