package com.tallowby.vesperin.impl;

import java.io.IOException;

import javax.bluetooth.L2CAPConnection;

/** An L2CAP channel: packets up to the transmit MTU out, up to the receive MTU in. */
public class L2CAPConnectionImpl extends BluetoothPeer implements L2CAPConnection {
    private int transmitMtu = -1, receiveMtu = -1;

    private L2CAPConnectionImpl() {
    }

    public static L2CAPConnectionImpl connect(BluetoothUrl url) throws IOException {
        L2CAPConnectionImpl connection = new L2CAPConnectionImpl();
        connection.connectTo(url);
        return connection;
    }

    static L2CAPConnectionImpl accepted(int socket, byte[] peer, int psm) {
        L2CAPConnectionImpl connection = new L2CAPConnectionImpl();
        connection.adopt(socket, peer, psm);
        return connection;
    }

    public int getKind() {
        return OmbrelConstants.RK_JABWT_PROTOCOL_L2CAP;
    }

    public int getTransmitMTU() throws IOException {
        checkOpen();
        if (transmitMtu < 0) {
            int id = Requests.newId();
            transmitMtu = mtu(Requests.status(id, nativeReqGetTransmitMTU(id, socket), -1));
        }
        return transmitMtu;
    }

    public int getReceiveMTU() throws IOException {
        checkOpen();
        if (receiveMtu < 0) {
            int id = Requests.newId();
            receiveMtu = mtu(Requests.status(id, nativeReqGetReceiveMTU(id, socket), -1));
        }
        return receiveMtu;
    }

    private static int mtu(int answer) throws IOException {
        if (answer < 0) {
            throw new IOException("the MTU cannot be had");
        }
        return answer;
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
        checkOpen();
        int id = Requests.newId();
        int[] event = Requests.completion(id, nativeReqReceive(id, socket, inBuf));
        nativeUnlockBuffer(inBuf);
        if (event == null || event[Requests.STATUS] < 0) {
            throw new IOException(isClosed() ? "connection closed" : "receive failed");
        }
        return event[Requests.STATUS];
    }

    public boolean ready() throws IOException {
        checkOpen();
        return nativeIsReady(socket) == 1;
    }

    int createSlot() {
        return nativeCreateSocket();
    }

    int requestConnect(int callerId, BluetoothUrl url) {
        return nativeReqConnect(callerId, socket, url.address, url.channelOrPsm, url.receiveMtu, url.transmitMtu,
                url.flags);
    }

    int requestClose(int callerId, int slot) {
        return nativeReqClose(callerId, slot);
    }

    private native int nativeCreateSocket();

    private static native int nativeReqConnect(int callerId, int socket, byte[] address, int psm, int mtuA, int mtuB,
            int flags);

    private static native int nativeReqGetTransmitMTU(int callerId, int socket);

    private static native int nativeReqGetReceiveMTU(int callerId, int socket);

    private static native int nativeIsReady(int socket);

    private static native int nativeReqSend(int callerId, int socket, byte[] data, int length);

    private static native int nativeReqReceive(int callerId, int socket, byte[] buffer);

    private static native int nativeReqClose(int callerId, int socket);

    private static native void nativeUnlockBuffer(byte[] array);
}
