package com.ombrel.wex;

/** The toolkit's label: a passive text component. */
public class WexLabel extends WexComponent {
    private static final boolean registered = nativeInit();
    public static final int LABEL_NO = nativeGetLabelNo();

    public WexLabel(int userData) {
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

    private static native int nativeGetLabelNo();
}
