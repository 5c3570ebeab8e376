package com.corvane.system;

/**
 * The handset's state as an application of the second class library sees it: battery,
 * field intensity and fold, and the wake-up parameters it was started with.
 */
public final class DeviceControl {
    public static final int BATTERY = 1;
    public static final int FIELD_INTENSITY = 2;
    public static final int FOLD = 7;

    private static DeviceControl defaultControl;

    private DeviceControl() {
    }

    public static synchronized DeviceControl getDefaultDeviceControl() {
        if (defaultControl == null) {
            defaultControl = new DeviceControl();
        }
        return defaultControl;
    }

    /** The state of one kind; -1 for a kind the handset does not report. */
    public int getDeviceState(int kind) {
        return nativeGetDeviceState(kind);
    }

    /** The wake-up parameter of the key; null when there is none. */
    public String getWakeupParameter(String key) {
        return key == null ? null : nativeGetWakeupParam(key);
    }

    private static native int nativeGetDeviceState(int kind);

    private static native String nativeGetWakeupParam(String key);
}
