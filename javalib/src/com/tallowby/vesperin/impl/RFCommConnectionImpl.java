package com.tallowby.vesperin.impl;

import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

import javax.microedition.io.StreamConnection;

/** An RFCOMM (serial port profile) connection: a byte stream each way. */
public class RFCommConnectionImpl extends BluetoothPeer implements StreamConnection {
    private RFCommConnectionImpl() {
    }

    /** Connects to the URL's device and channel. */
    public static RFCommConnectionImpl connect(BluetoothUrl url) throws IOException {
        RFCommConnectionImpl connection = new RFCommConnectionImpl();
        connection.connectTo(url);
        return connection;
    }

    /** A connection a notifier accepted into slot `socket`. */
    static RFCommConnectionImpl accepted(int socket, byte[] peer, int channel) {
        RFCommConnectionImpl connection = new RFCommConnectionImpl();
        connection.adopt(socket, peer, channel);
        return connection;
    }

    public int getKind() {
        return OmbrelConstants.RK_JABWT_PROTOCOL_SPP;
    }

    /** Up to `length` bytes: the count, -1 at the end of the stream. */
    int read(byte[] buffer, int offset, int length) throws IOException {
        checkOpen();
        if (length == 0) {
            return 0;
        }
        int id = Requests.newId();
        int[] event = Requests.completion(id, nativeReqRead(id, socket, buffer, offset, length));
        nativeUnlockBuffer(buffer);
        if (event == null || event[Requests.STATUS] < 0) {
            throw new IOException(isClosed() ? "connection closed" : "read failed");
        }
        return event[Requests.STATUS] == 0 ? -1 : event[Requests.STATUS];
    }

    void write(byte[] data, int offset, int length) throws IOException {
        while (length > 0) {
            checkOpen();
            int id = Requests.newId();
            int[] event = Requests.completion(id, nativeReqWrite(id, socket, data, offset, length));
            nativeUnlockBuffer(data);
            if (event == null || event[Requests.STATUS] <= 0) {
                throw new IOException("write failed");
            }
            offset += event[Requests.STATUS];
            length -= event[Requests.STATUS];
        }
    }

    int available() throws IOException {
        checkOpen();
        int count = nativeGetAvailable(socket);
        return count < 0 ? 0 : count;
    }

    public InputStream openInputStream() throws IOException {
        checkOpen();
        return new InputStream() {
            public int read() throws IOException {
                byte[] one = new byte[1];
                return RFCommConnectionImpl.this.read(one, 0, 1) < 0 ? -1 : one[0] & 0xFF;
            }

            public int read(byte[] b, int off, int len) throws IOException {
                if (off < 0 || len < 0 || off > b.length - len) {
                    throw new IndexOutOfBoundsException();
                }
                return RFCommConnectionImpl.this.read(b, off, len);
            }

            public int available() throws IOException {
                return RFCommConnectionImpl.this.available();
            }
        };
    }

    public DataInputStream openDataInputStream() throws IOException {
        return new DataInputStream(openInputStream());
    }

    public OutputStream openOutputStream() throws IOException {
        checkOpen();
        return new OutputStream() {
            public void write(int b) throws IOException {
                RFCommConnectionImpl.this.write(new byte[] {(byte) b}, 0, 1);
            }

            public void write(byte[] b, int off, int len) throws IOException {
                if (off < 0 || len < 0 || off > b.length - len) {
                    throw new IndexOutOfBoundsException();
                }
                RFCommConnectionImpl.this.write(b, off, len);
            }

            public void flush() throws IOException {
                checkOpen();
                nativeReqFlush(0, socket);
            }
        };
    }

    public DataOutputStream openDataOutputStream() throws IOException {
        return new DataOutputStream(openOutputStream());
    }

    int createSlot() {
        return nativeCreateSocket();
    }

    int requestConnect(int callerId, BluetoothUrl url) {
        return nativeReqConnect(callerId, socket, url.address, url.channelOrPsm, url.flags);
    }

    int requestClose(int callerId, int slot) {
        return nativeReqClose(callerId, slot);
    }

    private native int nativeCreateSocket();

    private static native int nativeReqConnect(int callerId, int socket, byte[] address, int channel, int flags);

    private static native int nativeReqWrite(int callerId, int socket, byte[] data, int offset, int length);

    private static native int nativeReqFlush(int callerId, int socket);

    private static native int nativeReqRead(int callerId, int socket, byte[] buffer, int offset, int length);

    private static native int nativeGetAvailable(int socket);

    private static native int nativeReqClose(int callerId, int socket);

    private static native void nativeUnlockBuffer(byte[] array);
}
