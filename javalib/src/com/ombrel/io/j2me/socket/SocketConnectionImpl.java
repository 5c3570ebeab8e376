package com.ombrel.io.j2me.socket;

import java.io.IOException;

import javax.microedition.io.ConnectionNotFoundException;
import javax.microedition.io.SocketConnection;

import com.ombrel.io.ConnectionMailbox;
import com.ombrel.io.StreamConnectionBase;

/**
 * A TCP connection over the handset's socket workers: every step is queued by a native
 * and its outcome taken from the connection's events (codes 0 connect, 1 send, 2
 * receive, 3 shutdown, 4 close). Closing the output stream half-closes the connection;
 * the socket closes once the connection and both of its streams are closed.
 */
public class SocketConnectionImpl extends StreamConnectionBase implements SocketConnection {
    static final int EVENT_KIND = 1;
    private static final int CONNECTED = 0, SENT = 1, RECEIVED = 2, SHUT = 3, CLOSED = 4;
    /** The most bytes one receive or send carries (the natives' transfer buffers). */
    private static final int TRANSFER = 8192;

    private int connection;
    private final ConnectionMailbox mailbox;
    private final Object readLock = new Object();
    private final Object writeLock = new Object();

    private SocketConnectionImpl(int connection) {
        this.connection = connection;
        this.mailbox = new ConnectionMailbox(EVENT_KIND, nativeGetId(connection));
    }

    static SocketConnectionImpl connect(String host, int port) throws IOException {
        int connection = nativeOpen(host.getBytes(), port);
        if (connection == -1) {
            throw new IOException("No free socket connection");
        }
        SocketConnectionImpl socket = new SocketConnectionImpl(connection);
        if (nativeConnect(connection) != 0 || socket.mailbox.await(CONNECTED)[3] != 0) {
            socket.finish();
            throw new ConnectionNotFoundException("Cannot connect to " + host + ":" + port);
        }
        return socket;
    }

    static SocketConnectionImpl accepted(int handle) throws IOException {
        int connection = nativeOpenAccepted(handle);
        if (connection == -1) {
            nativeCloseByHandle(handle);
            throw new IOException("No free socket connection");
        }
        return new SocketConnectionImpl(connection);
    }

    private int live() throws IOException {
        checkOpen();
        synchronized (this) {
            if (connection == 0) {
                throw new IOException("Connection closed");
            }
            return connection;
        }
    }

    public void setSocketOption(byte option, int value) throws IOException {
        checkOption(option, value);
        if (nativeSetOption(live(), option, value) != 0) {
            throw new IOException("Cannot set socket option " + option);
        }
    }

    public int getSocketOption(byte option) throws IOException {
        checkOption(option, 0);
        int value = nativeGetOption(live(), option);
        return value < 0 ? -1 : value;
    }

    private static void checkOption(byte option, int value) {
        if (option < DELAY || option > SNDBUF || value < 0) {
            throw new IllegalArgumentException("Invalid socket option");
        }
    }

    public String getLocalAddress() throws IOException {
        byte[] text = new byte[16];
        return addressText(text, nativeGetLocalAddr(live(), text));
    }

    public int getLocalPort() throws IOException {
        return nativeGetLocalPort(live());
    }

    public String getAddress() throws IOException {
        byte[] text = new byte[16];
        return addressText(text, nativeGetAddr(live(), text));
    }

    public int getPort() throws IOException {
        return nativeGetPort(live());
    }

    static String addressText(byte[] text, int length) throws IOException {
        if (length < 0) {
            throw new IOException("No address");
        }
        return new String(text, 0, length);
    }

    protected void closeTransport() throws IOException {
        int c;
        synchronized (this) {
            c = connection;
            connection = 0;
        }
        if (c != 0) {
            mailbox.closeWith(nativeClose(c) == 0, CLOSED);
        }
    }

    protected int availableBytes() throws IOException {
        int n = nativeAvailable(live());
        return n < 0 ? 0 : n;
    }

    protected int readBytes(byte[] b, int off, int len) throws IOException {
        if (len == 0) {
            return 0;
        }
        synchronized (readLock) {
            int c = live();
            int size = len < TRANSFER ? len : TRANSFER;
            if (nativeStartRead(c, size) != 0) {
                throw new IOException("Cannot read");
            }
            int count = mailbox.await(RECEIVED)[3];
            if (count < 0) {
                throw new IOException("Read failed");
            }
            if (count == 0) {
                return -1;
            }
            nativeTakeRead(c, b, off, count);
            return count;
        }
    }

    protected void writeBytes(byte[] b, int off, int len) throws IOException {
        synchronized (writeLock) {
            while (len > 0) {
                int c = live();
                int size = len < TRANSFER ? len : TRANSFER;
                if (nativeWrite(c, b, off, size) != 0) {
                    throw new IOException("Cannot write");
                }
                int sent = mailbox.await(SENT)[3];
                if (sent <= 0) {
                    throw new IOException("Write failed");
                }
                off += sent;
                len -= sent;
            }
        }
    }

    protected void outputClosing() throws IOException {
        int c = live();
        if (nativeShutdown(c, 2) == 0) {
            mailbox.await(SHUT);
        }
    }

    private static native int nativeOpen(byte[] host, int port);

    private static native int nativeOpenAccepted(int handle);

    private static native int nativeCloseByHandle(int handle);

    private static native int nativeGetId(int connection);

    private static native int nativeConnect(int connection);

    private static native int nativeClose(int connection);

    private static native int nativeAvailable(int connection);

    private static native int nativeStartRead(int connection, int size);

    private static native int nativeTakeRead(int connection, byte[] buffer, int offset, int count);

    private static native int nativeWrite(int connection, byte[] buffer, int offset, int length);

    private static native int nativeShutdown(int connection, int how);

    private static native int nativeSetOption(int connection, int option, int value);

    private static native int nativeGetOption(int connection, int option);

    private static native int nativeGetLocalAddr(int connection, byte[] buffer);

    private static native int nativeGetLocalPort(int connection);

    private static native int nativeGetAddr(int connection, byte[] buffer);

    private static native int nativeGetPort(int connection);
}
