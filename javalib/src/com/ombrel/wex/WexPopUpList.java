package com.ombrel.wex;

/**
 * The toolkit's pop-up choice: a closed box with the selected item and a down arrow
 * that opens a drop-down list over the screen. Opening asks for the screen with the
 * occupy-screen event; a choice posts SELECTION_CHANGED with (index, 1, earlier
 * selected flag).
 */
public class WexPopUpList extends WexList {
    private static final boolean registered = nativeInit();
    public static final int POP_UP_LIST_NO = nativeGetPopUpListNo();

    public WexPopUpList(int version) {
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

    private static native int nativeGetPopUpListNo();
}
