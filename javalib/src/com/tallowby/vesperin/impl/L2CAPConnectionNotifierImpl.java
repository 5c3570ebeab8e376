package com.tallowby.vesperin.impl;

import java.io.IOException;

import javax.bluetooth.BluetoothStateException;
import javax.bluetooth.L2CAPConnection;
import javax.bluetooth.L2CAPConnectionNotifier;
import javax.bluetooth.ServiceRecord;

/** An L2CAP service: a PSM and its record in the service database. */
public class L2CAPConnectionNotifierImpl implements L2CAPConnectionNotifier, ServiceNotifier {
    private int socket = -1;
    private int psm;
    private ServiceDatabaseImpl.LocalServiceRecordImpl record;
    private boolean closed;

    private L2CAPConnectionNotifierImpl() {
    }

    public static L2CAPConnectionNotifierImpl open(BluetoothUrl url) throws IOException {
        L2CAPConnectionNotifierImpl notifier = new L2CAPConnectionNotifierImpl();
        if (notifier.nativeCreateSocket() != 0) {
            throw Connections.noSlot();
        }
        notifier.psm = nativeListen(0, notifier.socket, url.receiveMtu, url.transmitMtu, url.flags);
        if (notifier.psm < 0) {
            notifier.close();
            throw new BluetoothStateException("the service cannot listen");
        }
        notifier.record = ServiceDatabaseImpl.newRecord(url.uuid, url.name, OmbrelConstants.RK_JABWT_PROTOCOL_L2CAP,
                notifier.psm);
        try {
            ServiceDatabaseImpl.register(notifier.record);
        } catch (IOException e) {
            notifier.close();
            throw e;
        }
        return notifier;
    }

    public ServiceRecord getRecord() {
        return record;
    }

    public L2CAPConnection acceptAndOpen() throws IOException {
        synchronized (this) {
            Connections.checkOpen(closed);
        }
        int id = Requests.newId();
        int accepted = Connections.accepted(Requests.completion(id, nativeReqAccept(id, socket)));
        return L2CAPConnectionImpl.accepted(accepted, nativeGetPeerAddress(accepted), psm);
    }

    public void close() throws IOException {
        synchronized (this) {
            if (closed) {
                return;
            }
            closed = true;
        }
        if (record != null) {
            ServiceDatabaseImpl.remove(record);
        }
        int id = Requests.newId();
        Requests.completion(id, nativeReqClose(id, socket));
    }

    private native int nativeCreateSocket();

    private static native int nativeListen(int ignored, int socket, int mtuA, int mtuB, int flags);

    private static native int nativeReqAccept(int callerId, int socket);

    private static native byte[] nativeGetPeerAddress(int socket);

    private static native int nativeReqClose(int callerId, int socket);
}
