package com.nuvix.system;

/**
 * The handset's live state as an application sees it (battery, field intensity, keys held,
 * vibrator, backlight, fold, speaker), its vibrator and backlight switches and the per-key
 * repeat switches, and its position. Kinds and key indexes the handset does not have answer
 * 0 or false.
 */
public final class DeviceControl {
    public static final int BATTERY = 1;
    public static final int FIELD_INTENSITY = 2;
    public static final int KEY_STATE = 3;
    public static final int VIBRATION = 4;
    public static final int BACKLIGHT = 5;
    public static final int FOLD = 7;
    public static final int SPEAKER = 9;
    public static final int EXTRA_KEY_STATE = 10;

    private static final int FIRST_KIND = 1;
    private static final int LAST_KIND = 10;
    // Platform key indexes: the keypad's slots and the extra keys after them.
    private static final int LAST_KEY_SLOT = 26;
    private static final int FIRST_EXTRA_KEY = 256;
    private static final int LAST_EXTRA_KEY = 257;

    private static DeviceControl defaultControl;

    private DeviceControl() {
    }

    public static synchronized DeviceControl getDefaultDeviceControl() {
        if (defaultControl == null) {
            defaultControl = new DeviceControl();
        }
        return defaultControl;
    }

    /** The state of one kind; 0 for a kind the handset does not report. */
    public int getDeviceState(int kind) {
        if (kind < FIRST_KIND || kind > LAST_KIND) {
            return 0;
        }
        return nativeGetDeviceState(kind);
    }

    /** Switches the vibrator (until switched off) or the backlight; false for other kinds. */
    public boolean setDeviceActive(int kind, boolean on) {
        if (kind != VIBRATION && kind != BACKLIGHT) {
            return false;
        }
        return nativeSetDeviceActive(kind, on);
    }

    /**
     * Whether a key repeats while held. key is a platform key index or a negative key code
     * as Canvas gives it; false when the key is unknown or the application may not choose.
     */
    public boolean setKeyRepeatState(int key, boolean on) {
        return isKeyOrCode(key) && nativeSetKeyRepeatState(key, on);
    }

    public boolean getKeyRepeatState(int key) {
        return isKeyOrCode(key) && nativeGetKeyRepeatState(key);
    }

    /**
     * The position's latitude and longitude (in hundredths of a second of arc, so within
     * +-32,400,000 and +-64,800,000); IllegalStateException when the one kept is outside.
     */
    public int getLatitude() {
        return nativeGetLatitude();
    }

    public int getLongitude() {
        return nativeGetLongitude();
    }

    private static boolean isKeyOrCode(int key) {
        return key < 0 || key <= LAST_KEY_SLOT || (key >= FIRST_EXTRA_KEY && key <= LAST_EXTRA_KEY);
    }

    private static native int nativeGetDeviceState(int kind);

    private static native boolean nativeSetDeviceActive(int kind, boolean on);

    private static native boolean nativeSetKeyRepeatState(int key, boolean on);

    private static native boolean nativeGetKeyRepeatState(int key);

    private static native int nativeGetLatitude();

    private static native int nativeGetLongitude();
}
