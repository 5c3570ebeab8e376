package com.tallowby.vesperin.impl;

import java.io.IOException;

import javax.bluetooth.L2CAPConnection;

/** An L2CAP channel: packets up to the transmit MTU out, up to the receive MTU in. */
public class L2CAPConnectionImpl implements L2CAPConnection, BluetoothPeer {
    private int socket = -1;
    private byte[] remote;
    private int psm;
    private int transmitMtu = -1, receiveMtu = -1;
    private boolean closed;

    private L2CAPConnectionImpl() {
    }

    public static L2CAPConnectionImpl connect(BluetoothUrl url) throws IOException {
        L2CAPConnectionImpl connection = new L2CAPConnectionImpl();
        if (connection.nativeCreateSocket() != 0) {
            throw Connections.noSlot();
        }
        connection.remote = url.address;
        connection.psm = url.channelOrPsm;
        int id = Requests.newId();
        int status = Requests.status(id, nativeReqConnect(id, connection.socket, url.address, url.channelOrPsm,
                url.receiveMtu, url.transmitMtu, url.flags), -1);
        if (status != 0) {
            connection.close();
            throw Connections.connectFailure(status);
        }
        return connection;
    }

    static L2CAPConnectionImpl accepted(int socket, byte[] peer, int psm) {
        L2CAPConnectionImpl connection = new L2CAPConnectionImpl();
        connection.socket = socket;
        connection.remote = peer;
        connection.psm = psm;
        return connection;
    }

    public byte[] getRemoteAddress() {
        return remote;
    }

    public int getKind() {
        return OmbrelConstants.RK_JABWT_PROTOCOL_L2CAP;
    }

    public int getPsmOrChannel() {
        return psm;
    }

    public synchronized boolean isClosed() {
        return closed;
    }

    public int getTransmitMTU() throws IOException {
        Connections.checkOpen(isClosed());
        if (transmitMtu < 0) {
            transmitMtu = nativeGetTransmitMTU(socket);
            if (transmitMtu < 0) {
                throw new IOException("the MTU cannot be had");
            }
        }
        return transmitMtu;
    }

    public int getReceiveMTU() throws IOException {
        Connections.checkOpen(isClosed());
        if (receiveMtu < 0) {
            receiveMtu = nativeGetReceiveMTU(socket);
            if (receiveMtu < 0) {
                throw new IOException("the MTU cannot be had");
            }
        }
        return receiveMtu;
    }

    /** One packet; bytes beyond the transmit MTU are not sent. */
    public void send(byte[] data) throws IOException {
        if (data == null) {
            throw new NullPointerException("data");
        }
        int length = Math.min(data.length, getTransmitMTU());
        int id = Requests.newId();
        int[] event = Requests.completion(id, nativeReqSend(id, socket, data, length));
        nativeUnlockBuffer(data);
        if (event == null || event[Requests.STATUS] != length) {
            throw new IOException("send failed");
        }
    }

    /** One packet into the buffer (a longer one is cut): its length. */
    public int receive(byte[] inBuf) throws IOException {
        if (inBuf == null) {
            throw new NullPointerException("inBuf");
        }
        Connections.checkOpen(isClosed());
        int id = Requests.newId();
        int[] event = Requests.completion(id, nativeReqReceive(id, socket, inBuf));
        nativeUnlockBuffer(inBuf);
        if (event == null || event[Requests.STATUS] < 0) {
            throw new IOException(isClosed() ? "connection closed" : "receive failed");
        }
        return event[Requests.STATUS];
    }

    public boolean ready() throws IOException {
        Connections.checkOpen(isClosed());
        return nativeIsReady(socket) == 1;
    }

    public void close() throws IOException {
        synchronized (this) {
            if (closed) {
                return;
            }
            closed = true;
        }
        int id = Requests.newId();
        Requests.completion(id, nativeReqClose(id, socket));
    }

    private native int nativeCreateSocket();

    private static native int nativeReqConnect(int callerId, int socket, byte[] address, int psm, int mtuA, int mtuB,
            int flags);

    private static native int nativeGetTransmitMTU(int socket);

    private static native int nativeGetReceiveMTU(int socket);

    private static native int nativeIsReady(int socket);

    private static native int nativeReqSend(int callerId, int socket, byte[] data, int length);

    private static native int nativeReqReceive(int callerId, int socket, byte[] buffer);

    private static native int nativeReqClose(int callerId, int socket);

    private static native void nativeUnlockBuffer(byte[] array);
}
