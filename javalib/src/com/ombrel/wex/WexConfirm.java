package com.ombrel.wex;

/**
 * The toolkit's permission confirmation dialog: a full-screen component with a title,
 * the question, a list of answers and two soft-key commands. The user's answer comes
 * back as a toolkit event: RESPONSE (allowed 1 or 0, interaction mode) on a normal
 * dialog, CHOICE (the exclusive choice) or CANCEL on an alert or exclusive dialog.
 */
public class WexConfirm extends WexComponent {
    private static final boolean registered = nativeInit();
    public static final int CONFIRM_NO = nativeGetConfirmNo();
    public static final int TYPE_HTTP = nativeGetTypeHttp();
    public static final int RESPONSE = nativeGetResponse();
    public static final int CHOICE = nativeGetChoice();
    public static final int CANCEL_RESPONSE = nativeGetCancelResponse();
    public static final int BLANKET = nativeGetBlanket();
    public static final int SESSION = nativeGetSession();
    public static final int ONESHOT = nativeGetOneShot();
    public static final int NO = nativeGetNo();
    public static final int DIALOG_TYPE_NORMAL = nativeGetDialogTypeNormal();
    public static final int DIALOG_TYPE_ALERT = nativeGetDialogTypeAlert();
    public static final int DIALOG_TYPE_EXCLUSIVE = nativeGetDialogTypeExclusive();
    /** The only version the toolkit makes. */
    public static final int VERSION = 276;

    public WexConfirm() {
        wexHandle = nativeCreate(VERSION);
    }

    /** Releases the engine component at once instead of at collection. */
    public void dispose() {
        if (wexHandle != -1) {
            nativeDelete(wexHandle);
            wexHandle = -1;
        }
    }

    public native void setPermissionIndex(int index);

    public native void setInitialInteractionMode(int mode);

    public native void setOkKeyPos(int position);

    public native void setCancelKeyPos(int position);

    public native void setDialogType(int type);

    public native void setBackgroundColor(int color);

    public native void setForegroundColor(int color);

    public native void setInteractionModes(int modes);

    public native void setMessage(String message);

    public native void setTextOk(String text);

    public native void setTextCancel(String text);

    public native void setTitle(String title);

    /** The six answer texts; with rebuild the shown answers take them at once. */
    public native void setTextChoices(boolean rebuild, String allowAlways, String allowSession, String denySession,
            String allowOnce, String denyOnce, String never);

    public native void setTextExclusiveChoices(String first, String second);

    /** Paints the dialog into the graphics and shows it on the LCD. */
    public static native void paintToRealScreen(int graphics, int dialog);

    /** Every dialog from now on is the host's two-answer box. */
    public static native void setNativeDialogEvtHandler();

    public static native void setClientInsets(int top, int left, int right, int bottom);

    private static native boolean nativeInit();

    private static native int nativeCreate(int version);

    private static native void nativeDelete(int handle);

    private static native int nativeGetConfirmNo();

    private static native int nativeGetTypeHttp();

    private static native int nativeGetResponse();

    private static native int nativeGetChoice();

    private static native int nativeGetCancelResponse();

    private static native int nativeGetBlanket();

    private static native int nativeGetSession();

    private static native int nativeGetOneShot();

    private static native int nativeGetNo();

    private static native int nativeGetDialogTypeNormal();

    private static native int nativeGetDialogTypeAlert();

    private static native int nativeGetDialogTypeExclusive();
}
