package jp.co.dovra.cldc.nxcl12.nxcl;

/** Optional features the application's descriptor enables, and the text checks of NXCL. */
public final class Utility {
    /** The e-mail address rule of text fields. */
    public static final int VERIFY_MAIL_ADDRESS = 1;
    /** The phone-number rule of text fields. */
    public static final int VERIFY_PHONE_NUMBER = 3;

    private Utility() {
    }

    /** Whether the application may use the OpenGL ES binding ("MIDqlet-OPGL"). */
    public static native boolean nativeGetOpglSupport();

    /** Whether the application may turn the display ("MIDqlet-Rotate" is "Y"). */
    public static native boolean nativeGetDrsSupport();

    /** Whether the text fits the rule of kind; a null text fits, an unknown kind never does. */
    public static native boolean nativeVerifyText(String text, int kind);
}
