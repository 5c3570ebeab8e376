package com.ombrel.wex;

/** The toolkit's radio button list, exactly one item of which is chosen. */
public class WexRadioButton extends WexListBox {
    private static final boolean registered = nativeInit();
    public static final int RADIO_BUTTON_NO = nativeGetRadioButtonNo();

    public WexRadioButton(int userData) {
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

    private static native int nativeGetRadioButtonNo();
}
