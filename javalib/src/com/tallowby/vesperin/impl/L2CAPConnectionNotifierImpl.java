package com.tallowby.vesperin.impl;

import java.io.IOException;

import javax.bluetooth.L2CAPConnection;
import javax.bluetooth.L2CAPConnectionNotifier;

/** An L2CAP service: a PSM and its record in the service database. */
public class L2CAPConnectionNotifierImpl extends ServiceNotifier implements L2CAPConnectionNotifier {
    private L2CAPConnectionNotifierImpl() {
    }

    public static L2CAPConnectionNotifierImpl open(BluetoothUrl url) throws IOException {
        L2CAPConnectionNotifierImpl notifier = new L2CAPConnectionNotifierImpl();
        notifier.listen(url);
        return notifier;
    }

    public L2CAPConnection acceptAndOpen() throws IOException {
        int accepted = acceptSlot();
        return L2CAPConnectionImpl.accepted(accepted, nativeGetPeerAddress(accepted), getPsmOrChannel());
    }

    int kind() {
        return OmbrelConstants.RK_JABWT_PROTOCOL_L2CAP;
    }

    int createSlot() {
        return nativeCreateSocket();
    }

    int requestListen(int callerId, BluetoothUrl url) {
        return nativeListen(callerId, socket, url.receiveMtu, url.transmitMtu, url.flags);
    }

    int requestAccept(int callerId, int slot) {
        return nativeReqAccept(callerId, slot);
    }

    int requestClose(int callerId, int slot) {
        return nativeReqClose(callerId, slot);
    }

    private native int nativeCreateSocket();

    private static native int nativeListen(int callerId, int socket, int mtuA, int mtuB, int flags);

    private static native int nativeReqAccept(int callerId, int socket);

    private static native byte[] nativeGetPeerAddress(int socket);

    private static native int nativeReqClose(int callerId, int socket);
}
