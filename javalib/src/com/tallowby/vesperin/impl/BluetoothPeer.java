package com.tallowby.vesperin.impl;

import java.io.IOException;

/**
 * What an L2CAP channel and an RFCOMM stream share: the connection slot, the device at
 * the other end with the PSM or channel (what the security questions need), connecting
 * and closing. The slot's natives are each kind's own; the subclasses name them.
 */
public abstract class BluetoothPeer {
    /** The connection slot; the kind's nativeCreateSocket writes it by name. */
    int socket = -1;
    private byte[] remote;
    private int psmOrChannel;
    private boolean closed;

    BluetoothPeer() {
    }

    /** A connection a notifier accepted into its own slot. */
    final void adopt(int acceptedSocket, byte[] peer, int acceptedPsmOrChannel) {
        socket = acceptedSocket;
        remote = peer;
        psmOrChannel = acceptedPsmOrChannel;
    }

    /** Takes a slot and connects it to the URL's device; a failed connect closes the slot. */
    final void connectTo(BluetoothUrl url) throws IOException {
        if (createSlot() != 0) {
            throw Connections.noSlot();
        }
        remote = url.address;
        psmOrChannel = url.channelOrPsm;
        int id = Requests.newId();
        int status = Requests.status(id, requestConnect(id, url), -1);
        if (status != 0) {
            close();
            throw Connections.connectFailure(status);
        }
    }

    public byte[] getRemoteAddress() {
        return remote;
    }

    /** OmbrelConstants.RK_JABWT_PROTOCOL_L2CAP or RK_JABWT_PROTOCOL_SPP. */
    public abstract int getKind();

    public int getPsmOrChannel() {
        return psmOrChannel;
    }

    public synchronized boolean isClosed() {
        return closed;
    }

    final void checkOpen() throws IOException {
        Connections.checkOpen(isClosed());
    }

    /** Closes the slot once; a later close does nothing. */
    public void close() throws IOException {
        synchronized (this) {
            if (closed) {
                return;
            }
            closed = true;
        }
        int id = Requests.newId();
        Requests.completion(id, requestClose(id, socket));
    }

    /** The kind's nativeCreateSocket: 0 with `socket` set, or -1 when no slot is free. */
    abstract int createSlot();

    /** Queues the kind's connect request for the slot, with the URL's parameters. */
    abstract int requestConnect(int callerId, BluetoothUrl url);

    abstract int requestClose(int callerId, int slot);
}
