package com.tallowby.vesperin.impl;

import javax.bluetooth.RemoteDevice;

/** The devices the simulator says this handset knows beforehand. */
public final class DeviceManagerImpl {
    private DeviceManagerImpl() {
    }

    /** The pre-known devices, or null when there are none. */
    public static RemoteDevice[] preknownDevices() {
        int id = Requests.newId();
        int count = Requests.status(id, nativeReqGetPreknownDeviceCount(id), 0);
        if (count <= 0) {
            return null;
        }
        byte[] buffer = new byte[6 * count];
        id = Requests.newId();
        int[] event = Requests.completion(id, nativeReqGetPreknownDevices(id, buffer));
        nativeUnlockBuffer(buffer);
        if (event == null || event[Requests.STATUS] != 0) {
            return null;
        }
        RemoteDevice[] devices = new RemoteDevice[count];
        for (int i = 0; i < count; i++) {
            devices[i] = new RemoteDeviceImpl(BluetoothAddress.toText(buffer, 6 * i, 6));
        }
        return devices;
    }

    private static native int nativeReqGetPreknownDeviceCount(int callerId);

    private static native int nativeReqGetPreknownDevices(int callerId, byte[] buffer);

    private static native void nativeUnlockBuffer(byte[] buffer);
}
