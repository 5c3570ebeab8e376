package com.tallowby.vesperin.impl;

import java.io.IOException;

import javax.bluetooth.RemoteDevice;

/** A remote device made from an address, and the remote friendly-name request. */
public class RemoteDeviceImpl extends RemoteDevice {
    /** The longest friendly name Bluetooth allows, in UTF-8 bytes. */
    private static final int NAME_ROOM = 248;

    public RemoteDeviceImpl(String address) {
        super(address);
    }

    public static String getFriendlyName(byte[] address, boolean alwaysAsk) throws IOException {
        byte[] name = new byte[NAME_ROOM];
        int id = Requests.newId();
        int[] event = Requests.completion(id, nativeReqGetFriendlyName(id, address, alwaysAsk, name));
        nativeUnlockBuffer(name);
        if (event == null || event[Requests.STATUS] < 0) {
            throw new IOException("the device's name cannot be had");
        }
        int length = Math.min(event[Requests.STATUS], name.length);
        return new String(name, 0, length, "UTF-8");
    }

    private static native int nativeReqGetFriendlyName(int callerId, byte[] address, boolean alwaysAsk, byte[] name);

    private static native void nativeUnlockBuffer(byte[] name);
}
