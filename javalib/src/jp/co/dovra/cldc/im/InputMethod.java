package jp.co.dovra.cldc.im;

/**
 * The handset's input method: text entry in the emulator's input-method window, which
 * lies over the screen while the developer types with the PC keyboard (Ctrl confirms,
 * Escape cancels). show() opens an entry; when it ends, the listener set here hears of
 * it on the input-method event thread, and getTextAndHide() takes the text.
 */
public final class InputMethod {
    public static final int FROM_NXCL_FEPCONTROL = _get_FROM_NXCL_FEPCONTROL();
    public static final int FROM_NXCL_ENHANCEDFEPCONTROL = _get_FROM_NXCL_ENHANCEDFEPCONTROL();
    public static final int ANY = _get_ANY();
    public static final int MIDP_EMAILADDR = _get_MIDP_EMAILADDR();
    public static final int MIDP_NUMERIC = _get_MIDP_NUMERIC();
    public static final int MIDP_PHONENUMBER = _get_MIDP_PHONENUMBER();
    public static final int MIDP_URL = _get_MIDP_URL();
    public static final int MIDP_DECIMAL = _get_MIDP_DECIMAL();
    public static final int NXCL_INTERNET = _get_NXCL_INTERNET();
    public static final int NXCL_HANKAKU = _get_NXCL_HANKAKU();
    public static final int CAPS_UNDEFINE = _get_CAPS_UNDEFINE();
    public static final int CAPS_WORD = _get_CAPS_WORD();
    public static final int CAPS_SENTENCE = _get_CAPS_SENTENCE();
    public static final int INPUTMODE_REF_TEXT = _get_INPUTMODE_REF_TEXT();
    public static final int INPUTMODE_NUMBER = _get_INPUTMODE_NUMBER();
    public static final int INPUTMODE_ALPHA = _get_INPUTMODE_ALPHA();
    public static final int INPUTMODE_KANA_KANJI = _get_INPUTMODE_KANA_KANJI();
    public static final int INPUTMODE_TRADITIONAL_HANJI = _get_INPUTMODE_TRADITIONAL_HANJI();
    public static final int INPUTMODE_SIMPLIFIED_HANJI = _get_INPUTMODE_SIMPLIFIED_HANJI();
    public static final int INPUTMODE_HEBREW = _get_INPUTMODE_HEBREW();
    public static final int SHOWMODE_NORMAL = _get_SHOWMODE_NORMAL();
    public static final int SHOWMODE_HALF_SCREEN = _get_SHOWMODE_HALF_SCREEN();

    private static InputMethodEventThread eventThread;
    private static InputMethodEventListener listener;

    private InputMethod() {
    }

    /** The listener told when an entry ends (confirmed, cancelled or interrupted); null for none. */
    public static synchronized void setEventListener(InputMethodEventListener l) {
        listener = l;
        if (eventThread == null) {
            eventThread = new InputMethodEventThread();
            eventThread.startAndWait();
        }
    }

    static synchronized InputMethodEventListener getEventListener() {
        return listener;
    }

    /**
     * Opens an entry: origin, initial text (null: none), maximum size (-1: none), constraint
     * kind, whether line breaks, a password, sensitive and predictive entry, the capital
     * mode, an unused int, the input-mode text and the show mode.
     * RuntimeException "input method is already shown." while an entry is open.
     */
    public static native void show(int origin, String text, int maxSize, int constraints, boolean lineBreaks,
            boolean password, boolean sensitive, boolean predictive, int capitalMode, int unused, String inputMode,
            int showMode);

    /** Lays the window out again for the LCD window's current size. */
    public static native void paint();

    /** Closes the entry: its text when confirmed, null when cancelled. */
    public static native String getTextAndHide();

    public static native int getMaxSize();

    public static native boolean verifyText(String text, int constraints);

    private static native int _get_FROM_NXCL_FEPCONTROL();

    private static native int _get_FROM_NXCL_ENHANCEDFEPCONTROL();

    private static native int _get_ANY();

    private static native int _get_MIDP_EMAILADDR();

    private static native int _get_MIDP_NUMERIC();

    private static native int _get_MIDP_PHONENUMBER();

    private static native int _get_MIDP_URL();

    private static native int _get_MIDP_DECIMAL();

    private static native int _get_NXCL_INTERNET();

    private static native int _get_NXCL_HANKAKU();

    private static native int _get_CAPS_UNDEFINE();

    private static native int _get_CAPS_WORD();

    private static native int _get_CAPS_SENTENCE();

    private static native int _get_INPUTMODE_REF_TEXT();

    private static native int _get_INPUTMODE_NUMBER();

    private static native int _get_INPUTMODE_ALPHA();

    private static native int _get_INPUTMODE_KANA_KANJI();

    private static native int _get_INPUTMODE_TRADITIONAL_HANJI();

    private static native int _get_INPUTMODE_SIMPLIFIED_HANJI();

    private static native int _get_INPUTMODE_HEBREW();

    private static native int _get_SHOWMODE_NORMAL();

    private static native int _get_SHOWMODE_HALF_SCREEN();
}
