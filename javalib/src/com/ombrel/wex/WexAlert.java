package com.ombrel.wex;

/**
 * The toolkit's alert: a full-screen column of ticker, title, image, message and
 * gauge that scrolls with up and down while it is active. The ticker and the gauge
 * stay owned by their objects; the alert only shows them.
 */
public class WexAlert extends WexComponent {
    private static final boolean registered = nativeInit();
    public static final int ALERT_NO = nativeGetAlertNo();
    public static final int TYPE_NULL = nativeGetTypeNull();
    public static final int TYPE_INFO = nativeGetTypeInfo();
    public static final int TYPE_WARNING = nativeGetTypeWarning();
    public static final int TYPE_ERROR = nativeGetTypeError();
    public static final int TYPE_ALARM = nativeGetTypeAlarm();
    public static final int TYPE_CONFIRMATION = nativeGetTypeConfirmation();

    private WexTicker ticker;
    private WexGauge gauge;

    public WexAlert(int version) {
        wexHandle = nativeCreate(version);
    }

    /** Releases the engine component at once instead of at collection. */
    public void dispose() {
        if (wexHandle != -1) {
            nativeDelete(wexHandle);
            wexHandle = -1;
        }
    }

    public native void setAlertType(int type);

    public native int getAlertType();

    /** null shows no title. */
    public native void setTitle(String title);

    /** null shows no message. */
    public native void setMessage(String message);

    public void setTicker(WexTicker ticker) {
        setTicker0(ticker);
        this.ticker = ticker;
    }

    public WexTicker getTicker() {
        return ticker;
    }

    public void setGauge(WexGauge gauge) {
        setGauge0(gauge);
        this.gauge = gauge;
    }

    public WexGauge getGauge() {
        return gauge;
    }

    public native void setImage(int image);

    public native void setOffScreen(int image);

    public native int getViewPortWidth();

    public native int getViewPortHeight();

    public native int getClientWidth();

    public native int getClientHeight();

    public native int getViewX();

    public native int getViewY();

    private native void setTicker0(WexTicker ticker);

    private native void setGauge0(WexGauge gauge);

    private static native boolean nativeInit();

    private static native int nativeCreate(int version);

    private static native void nativeDelete(int handle);

    private static native int nativeGetAlertNo();

    private static native int nativeGetTypeNull();

    private static native int nativeGetTypeInfo();

    private static native int nativeGetTypeWarning();

    private static native int nativeGetTypeError();

    private static native int nativeGetTypeAlarm();

    private static native int nativeGetTypeConfirmation();
}
