package com.nuvix.system;

/**
 * The handset's motion (posture) sensor. The emulator replays the samples of the project's
 * motion-sensor file, read again at every start; in the key-sensor modes the handset's
 * keys stand in for motion.
 */
public final class MotionDetectiveSensor {
    public static final int STATE_STOPPED = 0;
    public static final int STATE_DETECTING = 1;
    public static final int KEY_SENSOR_MODE_1 = 2;
    public static final int KEY_SENSOR_MODE_2 = 3;

    private MotionDetectiveSensor() {
    }

    /** True when the application declares the sensor ("MIDqlet-MSensor: Y"). */
    public static boolean isAvailable() {
        return initializeFieldIndex();
    }

    /** Starts the sensor on the recorded samples; 0. */
    public static int start(int mode) {
        return nativeStartSensor(mode);
    }

    /** Starts a key-sensor mode (2 or 3): 0, or -1 when the handset has no motion sensor. */
    public static int startKeySensor(int mode) {
        if (mode != KEY_SENSOR_MODE_1 && mode != KEY_SENSOR_MODE_2) {
            throw new IllegalArgumentException("key sensor mode");
        }
        return nativeStartKeySensor(mode);
    }

    public static void stop() {
        nativeStopSensor();
    }

    /** The number of samples the sensor holds. */
    public static int getStackCount() {
        return nativeGetStackCount();
    }

    public static int getState() {
        return nativeGetState();
    }

    public static void setNeutralPosition(boolean neutral) {
        nativeSetNeutralPosition(neutral);
    }

    private static native boolean initializeFieldIndex();

    private static native int nativeStartSensor(int mode);

    private static native int nativeStartKeySensor(int mode);

    private static native void nativeStopSensor();

    private static native int nativeGetStackCount();

    private static native int nativeGetState();

    private static native void nativeSetNeutralPosition(boolean neutral);
}
