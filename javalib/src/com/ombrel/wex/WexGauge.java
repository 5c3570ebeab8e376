package com.ombrel.wex;

/**
 * The toolkit's gauge: a framed bar of a value between 0 and a maximum. Left and right
 * change it while it is active (event VALUE_CHANGED with the new and the old value);
 * an indefinite gauge is stepped by its owner with increment and decrement.
 */
public class WexGauge extends WexComponent {
    private static final boolean registered = nativeInit();
    public static final int GAUGE_NO = nativeGetGaugeNo();
    public static final int NORMAL = nativeGetNormal();
    public static final int INDEFINITE = nativeGetIndefinite();
    public static final int CONTINUOUS = nativeGetContinuous();
    public static final int INCREMENTAL = nativeGetIncremental();
    public static final int VALUE_CHANGED = nativeGetValueChanged();

    public WexGauge(int version) {
        wexHandle = nativeCreate(version);
    }

    /** Releases the engine component at once instead of at collection. */
    public void dispose() {
        if (wexHandle != -1) {
            nativeDelete(wexHandle);
            wexHandle = -1;
        }
    }

    public native void setMode(int mode);

    public native void setValue(int value);

    public native void setMaxValue(int maxValue);

    public native int getMode();

    public native int getValue();

    public native int getMaxValue();

    public native void increment(int kind);

    public native void decrement(int kind);

    public native void idle(int kind);

    private static native boolean nativeInit();

    private static native int nativeCreate(int version);

    private static native void nativeDelete(int handle);

    private static native int nativeGetGaugeNo();

    private static native int nativeGetNormal();

    private static native int nativeGetIndefinite();

    private static native int nativeGetContinuous();

    private static native int nativeGetIncremental();

    private static native int nativeGetValueChanged();
}
