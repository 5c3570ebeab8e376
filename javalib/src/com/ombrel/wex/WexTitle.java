package com.ombrel.wex;

/** The toolkit's title: a passive text component. */
public class WexTitle extends WexComponent {
    private static final boolean registered = nativeInit();
    public static final int TITLE_NO = nativeGetTitleNo();

    public WexTitle(int userData) {
        wexHandle = nativeCreate(userData);
    }

    /** Releases the engine component at once instead of at collection. */
    public void dispose() {
        if (wexHandle != -1) {
            nativeDelete(wexHandle);
            wexHandle = -1;
        }
    }

    public native void setText(String text);


    private static native boolean nativeInit();

    private static native int nativeCreate(int userData);

    private static native void nativeDelete(int handle);

    private static native int nativeGetTitleNo();
}
