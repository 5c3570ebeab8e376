package com.ombrel.wex;

/**
 * An editable text of the toolkit: the text with its optional maximum size and the
 * editing attributes. It is edited in the emulator's input-method window, which opens
 * when the component becomes active and gives the text back (event TEXT_CHANGED) when
 * it stops being active.
 */
public abstract class WexTextInput extends WexComponent {
    public static final int ANY = nativeGetAny();
    public static final int EMAILADDR = nativeGetEmailaddr();
    public static final int NUMERIC = nativeGetNumeric();
    public static final int PHONENUMBER = nativeGetPhonenumber();
    public static final int URL = nativeGetUrl();
    public static final int DECIMAL = nativeGetDecimal();
    public static final int CAPS_UNDEFINE = nativeGetCapsUndefine();
    public static final int CAPS_WORD = nativeGetCapsWord();
    public static final int CAPS_SENTENCE = nativeGetCapsSentence();
    public static final int TEXT_CHANGED = nativeGetTextChanged();

    public native void setText(String text);

    public native void insertText(String text, int position);

    public native void deleteText(int offset, int length);

    /** The text, null while none was ever set. */
    public native String getText();

    public native int getTextLength();

    public native int setMaxSize(int maxSize);

    public native int getMaxSize();

    public native int getCaretPosition();

    public native void setCaretPosition(int position);

    public native void setConstraints(int constraints);

    public native int getConstraints();

    public native void setPassword(boolean password);

    public native boolean isPassword();

    public native void setPredictive(boolean predictive);

    public native boolean isPredictive();

    public native void setSensitive(boolean sensitive);

    public native boolean isSensitive();

    public native void setEditable(boolean editable);

    public native boolean isEditable();

    public native void setCapitalMode(int mode);

    public native int getCapitalMode();

    public native void setInputModeText(String text);

    public native void setAllowedLineBreak(boolean allowed);

    public native boolean isAllowedLineBreak();

    public native void setTitle(String title);

    public native boolean verifyString(String text, int constraints);

    private static native int nativeGetAny();

    private static native int nativeGetEmailaddr();

    private static native int nativeGetNumeric();

    private static native int nativeGetPhonenumber();

    private static native int nativeGetUrl();

    private static native int nativeGetDecimal();

    private static native int nativeGetCapsUndefine();

    private static native int nativeGetCapsWord();

    private static native int nativeGetCapsSentence();

    private static native int nativeGetTextChanged();
}
