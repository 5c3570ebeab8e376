package com.tallowby.vesperin.impl;

import jp.co.dovra.cldc.jabwt.AsyncMethodHelper;

/**
 * The local device's side of the native Bluetooth stack. Requests complete through the
 * Bluetooth event queue: each waits for the completion that carries its caller id.
 */
public final class LocalDeviceImpl {
    /** The result of a request that could not be queued. */
    public static final int NOT_QUEUED = Integer.MIN_VALUE;

    private LocalDeviceImpl() {
    }

    /** Starts the stack: 0, or the failure's code. */
    public static int initialize() {
        AsyncMethodHelper helper = AsyncMethodHelper.getInstance();
        int id = AsyncMethodHelper.newCallerId();
        if (nativeReqInitialize(id) != 0) {
            return -1;
        }
        return helper.waitFor(id)[2];
    }

    /** 0 when the simulator took the mode, -1 when it refused, NOT_QUEUED. */
    public static int setDiscoverable(int mode) {
        AsyncMethodHelper helper = AsyncMethodHelper.getInstance();
        int id = AsyncMethodHelper.newCallerId();
        if (nativeReqSetDiscoverable(id, mode) != 0) {
            return NOT_QUEUED;
        }
        return helper.waitFor(id)[2];
    }

    /** The class of device bits, or a negative code. */
    public static int getDeviceClass() {
        AsyncMethodHelper helper = AsyncMethodHelper.getInstance();
        int id = AsyncMethodHelper.newCallerId();
        if (nativeReqGetDeviceClass(id) != 0) {
            return -1;
        }
        return helper.waitFor(id)[2];
    }

    private static native int nativeReqInitialize(int callerId);

    public static native String nativeGetFriendlyName();

    public static native byte[] nativeGetHostAddress();

    public static native int nativeGetDiscoverable();

    private static native int nativeReqSetDiscoverable(int callerId, int mode);

    static native int nativeReqSetDeviceClass(int callerId, int classBits);

    private static native int nativeReqGetDeviceClass(int callerId);
}
