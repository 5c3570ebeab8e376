package com.ombrel.media.cvcl;

/**
 * The one listener of the 3D sound field: position, velocity and orientation, the reverb
 * preset and time, the output device, and deferred commits of source changes.
 */
public final class Environment3DImpl {
    private Environment3DImpl() {
    }

    public static int getOutputDevice() {
        return nativeGetOutputDevice();
    }

    public static void setOutputDevice(int device) {
        nativeSetOutputDevice(device);
    }

    public static void commit() {
        nativeCommit();
    }

    public static void setDeferredCommit(boolean deferred) {
        nativeSetDeferredCommit(deferred);
    }

    public static int getAvailableSourceChannels() {
        return nativeGetAvailableSourceChannels();
    }

    public static int getMaxSourceChannels() {
        return nativeGetMaxSourceChannels();
    }

    /** Front x, y, z, then up x, y, z. */
    public static int[] getListenerOrientation() {
        return nativeGetListenerOrientation();
    }

    /** False when front and up are not perpendicular. */
    public static boolean setListenerOrientation(int frontX, int frontY, int frontZ, int upX, int upY, int upZ) {
        return nativeSetListenerOrientation(frontX, frontY, frontZ, upX, upY, upZ) == 0;
    }

    public static int[] getListenerPosition() {
        return nativeGetListenerPosition();
    }

    public static void setListenerPosition(int x, int y, int z) {
        nativeSetListenerPosition(x, y, z);
    }

    public static int[] getListenerVelocity() {
        return nativeGetListenerVelocity();
    }

    public static void setListenerVelocity(int x, int y, int z) {
        nativeSetListenerVelocity(x, y, z);
    }

    public static int getReverbTime() {
        return nativeGetReverbTime();
    }

    public static void setReverbTime(int ms) {
        nativeSetReverbTime(ms);
    }

    public static int getReverbPreset() {
        return nativeGetReverbPreset();
    }

    /** False for a preset the environment does not have. */
    public static boolean setReverbPreset(int preset) {
        return nativeSetReverbPreset(preset) == 0;
    }

    public static int getReverbPresetCount() {
        return nativeGetReverbPresetCount();
    }

    public static String getReverbPresetName(int index) {
        return nativeGetReverbPresetName(index);
    }

    private static native int nativeGetOutputDevice();

    private static native void nativeSetOutputDevice(int device);

    private static native void nativeCommit();

    private static native void nativeSetDeferredCommit(boolean deferred);

    private static native int nativeGetAvailableSourceChannels();

    private static native int nativeGetMaxSourceChannels();

    private static native int[] nativeGetListenerOrientation();

    private static native int nativeSetListenerOrientation(int a, int b, int c, int d, int e, int f);

    private static native int[] nativeGetListenerPosition();

    private static native int[] nativeGetListenerVelocity();

    private static native void nativeSetListenerPosition(int x, int y, int z);

    private static native void nativeSetListenerVelocity(int x, int y, int z);

    private static native int nativeGetReverbTime();

    private static native void nativeSetReverbTime(int ms);

    private static native int nativeGetReverbPreset();

    private static native int nativeSetReverbPreset(int preset);

    private static native int nativeGetReverbPresetCount();

    private static native String nativeGetReverbPresetName(int index);
}
