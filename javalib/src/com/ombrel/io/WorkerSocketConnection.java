package com.ombrel.io;

import java.io.IOException;

import javax.microedition.io.SocketConnection;

/**
 * What the socket connections over the handset's worker tasks share (plain TCP and TLS):
 * every step is queued by a native and its outcome taken from the connection's events
 * (codes 0 connect, 1 send, 2 receive, 3 shutdown, 4 close); reads and writes go through
 * the natives' transfer buffers, one step at a time. Each subclass names its natives.
 */
public abstract class WorkerSocketConnection extends StreamConnectionBase implements SocketConnection {
    protected static final int CONNECTED = 0, SENT = 1, RECEIVED = 2, SHUT = 3, CLOSED = 4;
    /** The most bytes one receive or send carries (the natives' transfer buffers). */
    private static final int TRANSFER = 8192;

    /** The natives' connection number; 0 once closed. */
    protected int connection;
    protected ConnectionMailbox mailbox;
    private final Object readLock = new Object();
    private final Object writeLock = new Object();

    protected abstract int transportClose(int c);

    protected abstract int transportAvailable(int c);

    protected abstract int transportStartRead(int c, int size);

    protected abstract int transportTakeRead(int c, byte[] b, int off, int count);

    protected abstract int transportWrite(int c, byte[] b, int off, int len);

    protected abstract int transportShutdown(int c, int how);

    protected abstract int transportSetOption(int c, int option, int value);

    protected abstract int transportGetOption(int c, int option);

    protected abstract int transportLocalAddress(int c, byte[] text);

    protected abstract int transportLocalPort(int c);

    protected abstract int transportAddress(int c, byte[] text);

    protected abstract int transportPort(int c);

    /** The open connection's number; IOException once it is closed. */
    protected int live() throws IOException {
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
        if (transportSetOption(live(), option, value) != 0) {
            throw new IOException("Cannot set socket option " + option);
        }
    }

    public int getSocketOption(byte option) throws IOException {
        checkOption(option, 0);
        int value = transportGetOption(live(), option);
        return value < 0 ? -1 : value;
    }

    private static void checkOption(byte option, int value) {
        if (option < DELAY || option > SNDBUF || value < 0) {
            throw new IllegalArgumentException("Invalid socket option");
        }
    }

    public String getLocalAddress() throws IOException {
        byte[] text = new byte[16];
        return addressText(text, transportLocalAddress(live(), text));
    }

    public int getLocalPort() throws IOException {
        return transportLocalPort(live());
    }

    public String getAddress() throws IOException {
        byte[] text = new byte[16];
        return addressText(text, transportAddress(live(), text));
    }

    public int getPort() throws IOException {
        return transportPort(live());
    }

    /** The dotted address the natives wrote (its length), or IOException without one. */
    public static String addressText(byte[] text, int length) throws IOException {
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
            mailbox.closeWith(transportClose(c) == 0, CLOSED);
        }
    }

    protected int availableBytes() throws IOException {
        int n = transportAvailable(live());
        return n < 0 ? 0 : n;
    }

    protected int readBytes(byte[] b, int off, int len) throws IOException {
        if (len == 0) {
            return 0;
        }
        synchronized (readLock) {
            int c = live();
            int size = len < TRANSFER ? len : TRANSFER;
            if (transportStartRead(c, size) != 0) {
                throw new IOException("Cannot read");
            }
            int count = mailbox.await(RECEIVED)[3];
            if (count < 0) {
                throw new IOException("Read failed");
            }
            if (count == 0) {
                return -1;
            }
            transportTakeRead(c, b, off, count);
            return count;
        }
    }

    protected void writeBytes(byte[] b, int off, int len) throws IOException {
        synchronized (writeLock) {
            while (len > 0) {
                int c = live();
                int size = len < TRANSFER ? len : TRANSFER;
                if (transportWrite(c, b, off, size) != 0) {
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
        if (transportShutdown(c, 2) == 0) {
            mailbox.await(SHUT);
        }
    }
}
