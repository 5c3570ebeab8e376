package com.ombrel.wex;

/** The toolkit's key kinds and codes, and the processKeyEvent answer that keeps the focus. */
public final class WexKeyEvent {
    public static final int PRESSED = 0;
    public static final int RELEASED = 1;
    public static final int REPEATED = 2;
    public static final int CLICKED = 3;
    public static final int KEY_UP = 17;
    public static final int KEY_DOWN = 19;
    public static final int KEY_LEFT = 16;
    public static final int KEY_RIGHT = 18;
    public static final int KEY_SELECT = 20;
    public static final int KEY_SOFT1 = 21;
    public static final int KEY_SOFT2 = 22;
    public static final int KEY_SOFT3 = 23;
    public static final int KEEP_FOCUS_NO = nativeGetKeepFocusNo();

    private WexKeyEvent() {
    }

    private static native int nativeGetKeepFocusNo();
}
