package com.tallowby.vesperin.impl;

import java.io.IOException;

import javax.microedition.io.StreamConnection;
import javax.microedition.io.StreamConnectionNotifier;

/** An RFCOMM service: a server channel and its record in the service database. */
public class RFCommConnectionNotifierImpl extends ServiceNotifier implements StreamConnectionNotifier {
    private RFCommConnectionNotifierImpl() {
    }

    public static RFCommConnectionNotifierImpl open(BluetoothUrl url) throws IOException {
        RFCommConnectionNotifierImpl notifier = new RFCommConnectionNotifierImpl();
        notifier.listen(url);
        return notifier;
    }

    public StreamConnection acceptAndOpen() throws IOException {
        int accepted = acceptSlot();
        return RFCommConnectionImpl.accepted(accepted, nativeGetPeerAddress(accepted), getPsmOrChannel());
    }

    int kind() {
        return OmbrelConstants.RK_JABWT_PROTOCOL_SPP;
    }

    int createSlot() {
        return nativeCreateSocket();
    }

    int requestListen(int callerId, BluetoothUrl url) {
        return nativeListen(callerId, socket, url.flags);
    }

    int requestAccept(int callerId, int slot) {
        return nativeReqAccept(callerId, slot);
    }

    int requestClose(int callerId, int slot) {
        return nativeReqClose(callerId, slot);
    }

    private native int nativeCreateSocket();

    private static native int nativeListen(int callerId, int socket, int flags);

    private static native int nativeReqAccept(int callerId, int socket);

    private static native byte[] nativeGetPeerAddress(int socket);

    private static native int nativeReqClose(int callerId, int socket);
}
