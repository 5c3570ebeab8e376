package jp.co.dovra.cldc.extlib;

/** Start-up of the extension libraries the platform registers (none on this handset). */
public final class ExtLibInitializer {
    private ExtLibInitializer() {
    }

    public static native boolean needToInitialize();

    /** The classes to initialise, separated by spaces; null when there are none. */
    public static native String getClassNames();
}
