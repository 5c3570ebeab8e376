package jp.co.dovra.cldc.io.j2me;

/** The push registry and the alarm table of the handset, as the Java PushRegistry reaches them. */
public final class PushRegistryStorage {
    /** Registration results. */
    public static final int OK = 0;
    public static final int BAD_CONNECTION = -1;
    public static final int BAD_FILTER = -2;
    public static final int NO_HANDLER = -3;
    public static final int NO_RESOURCES = -5;
    public static final int NOT_REGISTERED = -6;
    public static final int NO_STRING = -8;
    public static final int FAILED = -100;

    private PushRegistryStorage() {
    }

    public static native int nativeRegisterConnection(String suite, String vendor, String connection, String midlet,
            String filter);

    public static native int nativeUnregisterConnection(String connection);

    public static native int nativeOpenList(String suite, String vendor, boolean available);

    public static native String nativePullupElementOfList();

    public static native void nativeCloseList();

    public static native long nativeRegisterAlarm(String suite, String vendor, String midlet, long time,
            PushNativeError error);

    public static native String nativeGetAppProperty(String name);
}
