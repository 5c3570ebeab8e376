package com.ombrel.wex;

/** The toolkit's ticker: a passive text component. */
public class WexTicker extends WexComponent {
    private static final boolean registered = nativeInit();
    public static final int TICKER_NO = nativeGetTickerNo();

    public WexTicker(int userData) {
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

    /** One scroll step: half a line height. */
    public native void update();

    private static native boolean nativeInit();

    private static native int nativeCreate(int userData);

    private static native void nativeDelete(int handle);

    private static native int nativeGetTickerNo();
}
