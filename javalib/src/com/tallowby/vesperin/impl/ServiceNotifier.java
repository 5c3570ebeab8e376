package com.tallowby.vesperin.impl;

import java.io.IOException;

import javax.bluetooth.BluetoothStateException;
import javax.bluetooth.ServiceRecord;

/**
 * What an L2CAP and an RFCOMM service share: a listening slot, its PSM or channel, its
 * record in the service database while the service is open (for LocalDevice.getRecord),
 * accepting and withdrawing. The slot's natives are each kind's own.
 */
public abstract class ServiceNotifier {
    /** The listening slot; the kind's nativeCreateSocket writes it by name. */
    int socket = -1;
    private int psmOrChannel;
    private ServiceDatabaseImpl.LocalServiceRecordImpl record;
    private boolean closed;

    ServiceNotifier() {
    }

    /** Takes a slot, listens and registers the record of the URL's service. */
    final void listen(BluetoothUrl url) throws IOException {
        if (createSlot() != 0) {
            throw Connections.noSlot();
        }
        int id = Requests.newId();
        psmOrChannel = Requests.status(id, requestListen(id, url), -1);
        if (psmOrChannel < 0) {
            close();
            throw new BluetoothStateException("the service cannot listen");
        }
        record = ServiceDatabaseImpl.newRecord(url.uuid, url.name, kind(), psmOrChannel);
        try {
            ServiceDatabaseImpl.register(record);
        } catch (IOException e) {
            close();
            throw e;
        }
    }

    public ServiceRecord getRecord() {
        return record;
    }

    final int getPsmOrChannel() {
        return psmOrChannel;
    }

    /** Waits for the next client: the slot of its connection. */
    final int acceptSlot() throws IOException {
        synchronized (this) {
            Connections.checkOpen(closed);
        }
        int id = Requests.newId();
        return Connections.accepted(Requests.completion(id, requestAccept(id, socket)));
    }

    /** Withdraws the record and closes the slot once; an accept waiting ends. */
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
        Requests.completion(id, requestClose(id, socket));
    }

    /** OmbrelConstants.RK_JABWT_PROTOCOL_L2CAP or RK_JABWT_PROTOCOL_SPP. */
    abstract int kind();

    /** The kind's nativeCreateSocket: 0 with `socket` set, or -1 when no slot is free. */
    abstract int createSlot();

    /** The kind's listen request on the slot; it completes with the PSM or channel, or -1. */
    abstract int requestListen(int callerId, BluetoothUrl url);

    abstract int requestAccept(int callerId, int slot);

    abstract int requestClose(int callerId, int slot);
}
