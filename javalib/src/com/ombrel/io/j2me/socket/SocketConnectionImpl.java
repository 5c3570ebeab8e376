package com.ombrel.io.j2me.socket;

import java.io.IOException;

import javax.microedition.io.ConnectionNotFoundException;

import com.ombrel.io.ConnectionMailbox;
import com.ombrel.io.WorkerSocketConnection;

/**
 * A TCP connection over the handset's socket workers. Closing the output stream
 * half-closes the connection; the socket closes once the connection and both of its
 * streams are closed.
 */
public class SocketConnectionImpl extends WorkerSocketConnection {
    static final int EVENT_KIND = 1;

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

    protected int transportClose(int c) {
        return nativeClose(c);
    }

    protected int transportAvailable(int c) {
        return nativeAvailable(c);
    }

    protected int transportStartRead(int c, int size) {
        return nativeStartRead(c, size);
    }

    protected int transportTakeRead(int c, byte[] b, int off, int count) {
        return nativeTakeRead(c, b, off, count);
    }

    protected int transportWrite(int c, byte[] b, int off, int len) {
        return nativeWrite(c, b, off, len);
    }

    protected int transportShutdown(int c, int how) {
        return nativeShutdown(c, how);
    }

    protected int transportSetOption(int c, int option, int value) {
        return nativeSetOption(c, option, value);
    }

    protected int transportGetOption(int c, int option) {
        return nativeGetOption(c, option);
    }

    protected int transportLocalAddress(int c, byte[] text) {
        return nativeGetLocalAddr(c, text);
    }

    protected int transportLocalPort(int c) {
        return nativeGetLocalPort(c);
    }

    protected int transportAddress(int c, byte[] text) {
        return nativeGetAddr(c, text);
    }

    protected int transportPort(int c) {
        return nativeGetPort(c);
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
