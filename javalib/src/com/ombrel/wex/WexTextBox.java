package com.ombrel.wex;

/** The toolkit's text box: a sunken frame with the text wrapped inside. */
public class WexTextBox extends WexTextInput {
    private static final boolean registered = nativeInit();
    public static final int TEXT_BOX_NO = nativeGetTextBoxNo();

    public WexTextBox(int userData) {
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

    private static native int nativeGetTextBoxNo();
}
