package com.ombrel.io.j2me.socket;

import java.io.IOException;

import javax.microedition.io.ServerSocketConnection;
import javax.microedition.io.StreamConnection;

import com.ombrel.io.ConnectionMailbox;

/**
 * A listening TCP socket over the handset's accept workers (event codes 0 listen,
 * 1 close, 2 accept with the new connection's handle).
 */
public class ServerSocketConnectionImpl implements ServerSocketConnection {
    static final int EVENT_KIND = 2;
    private static final int LISTENING = 0, CLOSED = 1, ACCEPTED = 2;

    private int connection;
    private final ConnectionMailbox mailbox;

    private ServerSocketConnectionImpl(int connection) {
        this.connection = connection;
        this.mailbox = new ConnectionMailbox(EVENT_KIND, nativeGetId(connection));
    }

    static ServerSocketConnectionImpl open(int port) throws IOException {
        int connection = nativeOpen(port);
        if (connection == -1) {
            throw new IOException("No free server socket connection");
        }
        ServerSocketConnectionImpl server = new ServerSocketConnectionImpl(connection);
        if (nativeListen(connection) != 0 || server.mailbox.await(LISTENING)[3] != 0) {
            server.close();
            throw new IOException("Cannot listen on port " + port);
        }
        return server;
    }

    private synchronized int live() throws IOException {
        if (connection == 0) {
            throw new IOException("Connection closed");
        }
        return connection;
    }

    public StreamConnection acceptAndOpen() throws IOException {
        if (nativeAccept(live()) != 0) {
            throw new IOException("Cannot accept");
        }
        int[] event = mailbox.await(ACCEPTED);
        if (event[3] != 0) {
            throw new IOException("Accept failed");
        }
        return SocketConnectionImpl.accepted(event[4]);
    }

    public String getLocalAddress() throws IOException {
        byte[] text = new byte[16];
        return com.ombrel.io.WorkerSocketConnection.addressText(text, nativeGetLocalAddress(live(), text));
    }

    public int getLocalPort() throws IOException {
        return nativeGetLocalPort(live());
    }

    public void close() throws IOException {
        int c;
        synchronized (this) {
            c = connection;
            connection = 0;
        }
        if (c != 0) {
            mailbox.closeWith(nativeClose(c) == 0, CLOSED);
        }
    }

    private static native int nativeOpen(int port);

    private static native int nativeGetId(int connection);

    private static native int nativeListen(int connection);

    private static native int nativeAccept(int connection);

    private static native int nativeClose(int connection);

    private static native int nativeGetLocalAddress(int connection, byte[] buffer);

    private static native int nativeGetLocalPort(int connection);
}
