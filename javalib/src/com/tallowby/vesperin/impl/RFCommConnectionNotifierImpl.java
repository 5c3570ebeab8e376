package com.tallowby.vesperin.impl;

import java.io.IOException;

import javax.bluetooth.BluetoothStateException;
import javax.bluetooth.ServiceRecord;
import javax.microedition.io.StreamConnection;
import javax.microedition.io.StreamConnectionNotifier;

/** An RFCOMM service: a server channel and its record in the service database. */
public class RFCommConnectionNotifierImpl implements StreamConnectionNotifier, ServiceNotifier {
    private int socket = -1;
    private int channel;
    private ServiceDatabaseImpl.LocalServiceRecordImpl record;
    private boolean closed;

    private RFCommConnectionNotifierImpl() {
    }

    public static RFCommConnectionNotifierImpl open(BluetoothUrl url) throws IOException {
        RFCommConnectionNotifierImpl notifier = new RFCommConnectionNotifierImpl();
        if (notifier.nativeCreateSocket() != 0) {
            throw Connections.noSlot();
        }
        notifier.channel = nativeListen(0, notifier.socket, url.flags);
        if (notifier.channel < 0) {
            notifier.close();
            throw new BluetoothStateException("the service cannot listen");
        }
        notifier.record = ServiceDatabaseImpl.newRecord(url.uuid, url.name, OmbrelConstants.RK_JABWT_PROTOCOL_SPP,
                notifier.channel);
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

    public StreamConnection acceptAndOpen() throws IOException {
        synchronized (this) {
            Connections.checkOpen(closed);
        }
        int id = Requests.newId();
        int accepted = Connections.accepted(Requests.completion(id, nativeReqAccept(id, socket)));
        return RFCommConnectionImpl.accepted(accepted, nativeGetPeerAddress(accepted), channel);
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

    private static native int nativeListen(int ignored, int socket, int flags);

    private static native int nativeReqAccept(int callerId, int socket);

    private static native byte[] nativeGetPeerAddress(int socket);

    private static native int nativeReqClose(int callerId, int socket);
}
