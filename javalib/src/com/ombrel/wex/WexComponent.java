package com.ombrel.wex;

/**
 * The base of every toolkit component: the Java object holds its engine component's
 * handle in wexHandle (-1 when it has none). Toolkit misuse ends the VM run, so the
 * callers check their arguments before they reach these natives.
 */
public abstract class WexComponent {
    public static final int DISABLED;
    public static final int ENABLED;
    public static final int FOCUSED;
    public static final int ACTIVE;
    public static final int FOCUS_POLICY_OCCUPY;
    public static final int FOCUS_POLICY_SMOOTH;
    public static final int INVALID_HANDLE;
    public static final int ALIGN_X_CENTER;
    public static final int ALIGN_X_LEFT;
    public static final int ALIGN_X_RIGHT;
    public static final int DIR_LTR;
    public static final int DIR_RTL;
    public static final int COLOR_BACKGROUND;
    public static final int COLOR_FOREGROUND;
    public static final int COLOR_FOCUSED_BACKGROUND;
    public static final int COLOR_FOCUSED_FOREGROUND;
    public static final int COLOR_BORDER;
    public static final int COLOR_FOCUSED_BORDER;
    private static final boolean started;

    static {
        started = nativeInit();
        DISABLED = nativeGetDisabled();
        ENABLED = nativeGetEnabled();
        FOCUSED = nativeGetFocused();
        ACTIVE = nativeGetActive();
        FOCUS_POLICY_OCCUPY = nativeGetFocusPolicyOccupy();
        FOCUS_POLICY_SMOOTH = nativeGetFocusPolicySmooth();
        INVALID_HANDLE = nativeGetInvalidHandle();
        ALIGN_X_CENTER = nativeGetAlignXCenter();
        ALIGN_X_LEFT = nativeGetAlignXLeft();
        ALIGN_X_RIGHT = nativeGetAlignXRight();
        DIR_LTR = nativeGetDirLtr();
        DIR_RTL = nativeGetDirRtl();
        COLOR_BACKGROUND = nativeGetPrefGlobalColorBackground();
        COLOR_FOREGROUND = nativeGetPrefGlobalColorForeground();
        COLOR_FOCUSED_BACKGROUND = nativeGetPrefGlobalColorFocusedBackground();
        COLOR_FOCUSED_FOREGROUND = nativeGetPrefGlobalColorFocusedForeground();
        COLOR_BORDER = nativeGetPrefGlobalColorBorder();
        COLOR_FOCUSED_BORDER = nativeGetPrefGlobalColorFocusedBorder();
    }

    protected int wexHandle = -1;

    /** Whether the toolkit runs in this VM run. */
    public static boolean isStarted() {
        return started;
    }

    public int getHandle() {
        return wexHandle;
    }

    private static native boolean nativeInit();

    public static native boolean nativeUIGraphicsInit();

    private static native int nativeGetDisabled();

    private static native int nativeGetEnabled();

    private static native int nativeGetFocused();

    private static native int nativeGetActive();

    private static native int nativeGetFocusPolicyOccupy();

    private static native int nativeGetFocusPolicySmooth();

    private static native int nativeGetInvalidHandle();

    private static native int nativeGetTrue();

    private static native int nativeGetFalse();

    private static native int nativeGetPrefGlobalColorBackground();

    private static native int nativeGetPrefGlobalColorForeground();

    private static native int nativeGetPrefGlobalColorFocusedBackground();

    private static native int nativeGetPrefGlobalColorFocusedForeground();

    private static native int nativeGetPrefGlobalColorBorder();

    private static native int nativeGetPrefGlobalColorFocusedBorder();

    private static native int nativeGetAlignXCenter();

    private static native int nativeGetAlignXLeft();

    private static native int nativeGetAlignXRight();

    private static native int nativeGetDirLtr();

    private static native int nativeGetDirRtl();

    public static native int getPrefGlobalColor(int index);

    public static native int getGraphics();

    public static native void relayoutAll();

    public static native void setGrobalLanguageDirection(int direction);

    public native int getType();

    public native void setFocusPolicy(int policy);

    public native int getFocusPolicy();

    public native void setState(int state);

    public native int getState();

    public native void setAlignmentX(int alignment);

    public native void setLocation(int x, int y);

    public native int getX();

    public native int getY();

    public native void setSize(int width, int height);

    public native int getWidth();

    public native int getHeight();

    public native void setScreenRotation();

    public native int getPreferredWidth();

    public native int getPreferredHeight();

    public native int getPreferredWidthWithRespectToHeight(int height);

    public native int getPreferredHeightWithRespectToWidth(int width);

    public native int getMinimumWidth();

    public native int getMinimumHeight();

    public native int getInsetTop();

    public native int getInsetLeft();

    public native int getInsetRight();

    public native int getInsetBottom();

    public native void setFont(int font);

    public native void setTruncateMode(boolean truncate);

    public native void show(int graphics);

    public native void paint(int graphics);

    public native void hide();

    public native int processKeyEvent(int kind, int keyCode, char character);

    public native int processPointerEvent(int kind, int qualifier, int x, int y);
}
