package com.tallowby.vesperin.impl;

/** The link manager: authentication, encryption and the state of the link to a device. */
public final class AclLinkImpl {
    public static final int QUERY_AUTHENTICATED = 1;
    public static final int QUERY_ENCRYPTED = 2;

    private AclLinkImpl() {
    }

    /** The simulator's answer (1 authenticated), -1 when the request could not be made. */
    public static int authenticate(byte[] address) {
        int id = Requests.newId();
        return Requests.status(id, nativeReqAuthenticate(id, address), -1);
    }

    public static int setEncrypt(byte[] address, boolean on) {
        int id = Requests.newId();
        return Requests.status(id, nativeReqSetEncrypt(id, address, on), -1);
    }

    /** 0 when the link is not in the state asked about. */
    public static int getState(byte[] address, int query) {
        int id = Requests.newId();
        return Requests.status(id, nativeReqGetState(id, address, query), 0);
    }

    private static native int nativeReqAuthenticate(int callerId, byte[] address);

    private static native int nativeReqSetEncrypt(int callerId, byte[] address, boolean on);

    private static native int nativeReqGetState(int callerId, byte[] address, int query);
}
