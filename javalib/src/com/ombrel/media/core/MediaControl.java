package com.ombrel.media.core;

/**
 * One player of a media handler. destroy() takes its player out of the player registry,
 * which has the handler destroy it; a control the application dropped without that is
 * destroyed the same way when it is collected.
 */
public final class MediaControl {
    int mediaType;
    int playerID;

    static {
        nativeInitialize();
    }

    public MediaControl(int mediaType, int playerID) {
        this.mediaType = mediaType;
        this.playerID = playerID;
    }

    public int getPlayerID() {
        return playerID;
    }

    /** The player leaves the registry and its handler frees it now; then this control holds none. */
    public synchronized void destroy() {
        if (playerID != 0) {
            nativeDestroy(mediaType, playerID);
            playerID = 0;
        }
    }

    private static native int nativeDestroy(int mediaType, int player);

    public static native int nativeCreate(int mediaType, int handler);

    public static native int nativeSet(int handler, int player, byte[] data, int contentInfo);

    public static native int nativeLoad(int handler, int player);

    public static native int nativeStart(int handler, int player, int repeat);

    public static native int nativeStop(int handler, int player);

    public static native int nativePause(int handler, int player);

    public static native int nativeRestart(int handler, int player);

    public static native int nativeUnload(int handler, int player);

    public static native int nativeGetState(int handler, int player);

    /** The name of a control type the handler offers ("Volume", "CvclAudio3D"...); null when it has none. */
    public static native String nativeGetControlName(int handler, int type);

    public static native int nativeGetIncludedContents(int handler, int player);

    /** The handler's user classes: how many, and each one's name with its id into id[0]. */
    public static native int nativeGetUserClassCount(int handler);

    public static native String nativeGetUserClass(int handler, int index, int[] id);

    public static native int nativeSetTime(int handler, int player, long micros);

    public static native long nativeGetTime(int handler, int player);

    public static native int nativeFlushEvents(int player, int mediaType);

    /** Ends the sound-device hand-over of the platform (true: the device was taken). */
    public static native void nativeNotifyBlockingComplete(boolean taken);

    public static native void nativeNotifyDeviceRelased(int resource);

    public static native void nativeNotifyDeviceAcquired(int resource);

    private static native void nativeInitialize();
}
