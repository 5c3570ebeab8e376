package com.tallowby.vesperin.impl;

import jp.co.dovra.cldc.jabwt.AsyncMethodHelper;

/**
 * The local device's side of the native Bluetooth stack. Requests complete through the
 * Bluetooth event queue: each waits for the completion that carries its caller id, so
 * that only the asking thread waits for the simulator. The name and the address are
 * those the start-up read.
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

    /** The discoverable mode, or -1 when the simulator gave none. */
    public static int getDiscoverable() {
        int id = Requests.newId();
        return Requests.status(id, nativeReqGetDiscoverable(id), -1);
    }

    private static native int nativeReqInitialize(int callerId);

    public static native String nativeGetFriendlyName();

    public static native byte[] nativeGetHostAddress();

    private static native int nativeReqGetDiscoverable(int callerId);

    private static native int nativeReqSetDiscoverable(int callerId, int mode);

    static native int nativeReqSetDeviceClass(int callerId, int classBits);

    private static native int nativeReqGetDeviceClass(int callerId);
}
