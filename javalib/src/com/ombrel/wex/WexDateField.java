package com.ombrel.wex;

/**
 * The toolkit's date field: a calendar value (months 0 to 11) or none, shown as a date
 * line and a time line. The select key opens the full-screen date and time editor;
 * saving there reports TIME_CHANGED with the year and the packed value
 * (month << 24 | day << 16 | hour << 8 | minute).
 */
public class WexDateField extends WexComponent {
    private static final boolean registered = nativeInit();
    public static final int DATE_FIELD_NO = nativeGetDateFieldNo();
    public static final int DATE = nativeGetDate();
    public static final int TIME = nativeGetTime();
    public static final int DATE_TIME = nativeGetDateTime();
    public static final int TIME_CHANGED = nativeGetTimeChanged();

    public WexDateField(int userData) {
        wexHandle = nativeCreate(userData);
    }

    /** Releases the engine component at once instead of at collection. */
    public void dispose() {
        if (wexHandle != -1) {
            nativeDelete(wexHandle);
            wexHandle = -1;
        }
    }

    public native void setInputMode(int mode);

    public native int getInputMode();

    public native void invalidate();

    public native boolean isValid();

    public native void setTime(int year, byte month, byte day, byte hour, byte minute);

    public native int getYear();

    public native byte getMonth();

    public native byte getDay();

    public native byte getHour();

    public native byte getMinute();

    public native void setTitle(String title);

    private static native boolean nativeInit();

    private static native int nativeCreate(int userData);

    private static native void nativeDelete(int handle);

    private static native int nativeGetDateFieldNo();

    private static native int nativeGetDate();

    private static native int nativeGetTime();

    private static native int nativeGetDateTime();

    private static native int nativeGetTimeChanged();
}
