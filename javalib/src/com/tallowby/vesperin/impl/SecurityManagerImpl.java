package com.tallowby.vesperin.impl;

/** The security questions about a device and its connections, answered by the simulator. */
public final class SecurityManagerImpl {
    private SecurityManagerImpl() {
    }

    public static int isTrusted(byte[] address) {
        int id = Requests.newId();
        return Requests.status(id, nativeReqIsTrusted(id, address), 0);
    }

    public static int authorize(byte[] address, int kind, int psmOrChannel) {
        int id = Requests.newId();
        return Requests.status(id, nativeReqAuthorize(id, address, kind, psmOrChannel), 0);
    }

    public static int isAuthorized(byte[] address, int kind, int psmOrChannel) {
        int id = Requests.newId();
        return Requests.status(id, nativeReqIsAuthorized(id, address, kind, psmOrChannel), 0);
    }

    /** The simulator's security mode, or -1. */
    public static int getSecurityMode() {
        int id = Requests.newId();
        return Requests.status(id, nativeReqGetSecurityMode(id), -1);
    }

    private static native int nativeReqGetSecurityMode(int callerId);

    private static native int nativeReqIsTrusted(int callerId, byte[] address);

    private static native int nativeReqIsAuthorized(int callerId, byte[] address, int kind, int psmOrChannel);

    private static native int nativeReqAuthorize(int callerId, byte[] address, int kind, int psmOrChannel);
}
