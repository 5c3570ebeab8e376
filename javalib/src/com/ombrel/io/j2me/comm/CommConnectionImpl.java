package com.ombrel.io.j2me.comm;

import java.io.IOException;

import javax.microedition.io.CommConnection;
import javax.microedition.io.ConnectionNotFoundException;

import com.ombrel.io.ConnectionMailbox;
import com.ombrel.io.StreamConnectionBase;

/**
 * A serial port over the handset's port tasks (events 1 connect, 2 read, 3 write, 4
 * disconnect). With blocking on (the default) a read waits until its whole count has
 * arrived; with blocking off it gives what was waiting.
 */
public class CommConnectionImpl extends StreamConnectionBase implements CommConnection {
    static final int EVENT_KIND = 5;
    private static final int CONNECT = 1, READ = 2, WRITE = 3, DISCONNECT = 4;
    private static final int PARAM_TIMEOUT = 0, PARAM_BAUDRATE = 1, PARAM_BITSPERCHAR = 2, PARAM_STOPBITS = 3,
            PARAM_PARITY = 4, PARAM_RXBLOCKING = 5, PARAM_AUTOCTS = 6, PARAM_AUTORTS = 7;
    private static final int TRANSFER = 8192;

    private int connection;
    private final ConnectionMailbox mailbox;
    private final Object readLock = new Object();
    private final Object writeLock = new Object();

    private CommConnectionImpl(int connection) {
        this.connection = connection;
        this.mailbox = new ConnectionMailbox(EVENT_KIND, nativeGetId(connection));
    }

    static CommConnectionImpl open(String name, boolean timeouts) throws IOException {
        int semicolon = name.indexOf(';');
        String port = semicolon < 0 ? name : name.substring(0, semicolon);
        int connection = nativeOpen(port.getBytes());
        if (connection == -1) {
            throw new ConnectionNotFoundException("No serial port " + port);
        }
        CommConnectionImpl comm = new CommConnectionImpl(connection);
        try {
            if (timeouts) {
                nativeSetParam(connection, PARAM_TIMEOUT, 1);
            }
            if (semicolon >= 0) {
                comm.applyOptions(name.substring(semicolon + 1));
            }
            nativeConnect(connection);
            if (comm.mailbox.await(CONNECT)[3] != 0) {
                throw new IOException("Cannot connect to " + port);
            }
        } catch (IOException e) {
            comm.finish();
            throw e;
        } catch (RuntimeException e) {
            comm.finish();
            throw e;
        }
        return comm;
    }

    private void applyOptions(String options) throws IOException {
        while (options.length() > 0) {
            int end = options.indexOf(';');
            String option = end < 0 ? options : options.substring(0, end);
            options = end < 0 ? "" : options.substring(end + 1);
            int equals = option.indexOf('=');
            if (equals < 0) {
                throw new IllegalArgumentException("Invalid option: " + option);
            }
            String key = option.substring(0, equals);
            String value = option.substring(equals + 1);
            if (key.equals("baudrate")) {
                nativeSetParam(connection, PARAM_BAUDRATE, number(value));
            } else if (key.equals("bitsperchar")) {
                nativeSetParam(connection, PARAM_BITSPERCHAR, number(value));
            } else if (key.equals("stopbits")) {
                nativeSetParam(connection, PARAM_STOPBITS, number(value));
            } else if (key.equals("parity")) {
                nativeSetParam(connection, PARAM_PARITY, parity(value));
            } else if (key.equals("blocking")) {
                nativeSetParam(connection, PARAM_RXBLOCKING, onOff(value));
            } else if (key.equals("autocts")) {
                nativeSetParam(connection, PARAM_AUTOCTS, onOff(value));
            } else if (key.equals("autorts")) {
                nativeSetParam(connection, PARAM_AUTORTS, onOff(value));
            } else {
                throw new IllegalArgumentException("Invalid option: " + option);
            }
        }
    }

    private static int number(String value) {
        try {
            return Integer.parseInt(value);
        } catch (NumberFormatException e) {
            throw new IllegalArgumentException("Invalid value: " + value);
        }
    }

    private static int parity(String value) {
        if (value.equals("none")) {
            return 0;
        }
        if (value.equals("odd")) {
            return 1;
        }
        if (value.equals("even")) {
            return 2;
        }
        throw new IllegalArgumentException("Invalid parity: " + value);
    }

    private static int onOff(String value) {
        if (value.equals("on")) {
            return 1;
        }
        if (value.equals("off")) {
            return 0;
        }
        throw new IllegalArgumentException("Invalid value: " + value);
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

    public int setBaudRate(int baudrate) {
        try {
            int previous = nativeGetParam(live(), PARAM_BAUDRATE);
            nativeSetParam(live(), PARAM_BAUDRATE, baudrate);
            return previous;
        } catch (IOException e) {
            return getBaudRate();
        }
    }

    public int getBaudRate() {
        try {
            return nativeGetParam(live(), PARAM_BAUDRATE);
        } catch (IOException e) {
            return 0;
        }
    }

    protected void closeTransport() throws IOException {
        int c;
        synchronized (this) {
            c = connection;
            connection = 0;
        }
        if (c == 0) {
            return;
        }
        try {
            nativeDisconnect(c);
            mailbox.await(DISCONNECT);
        } finally {
            nativeClose(c);
            mailbox.finish();
        }
    }

    protected int availableBytes() throws IOException {
        return nativeAvailable(live());
    }

    protected int readBytes(byte[] b, int off, int len) throws IOException {
        if (len == 0) {
            return 0;
        }
        synchronized (readLock) {
            int c = live();
            nativeStartRead(c, len < TRANSFER ? len : TRANSFER);
            int count = mailbox.await(READ)[3];
            if (count < 0) {
                throw new IOException("Read failed");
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
                nativeWrite(c, b, off, size);
                int written = mailbox.await(WRITE)[3];
                if (written <= 0) {
                    throw new IOException("Write failed");
                }
                off += written;
                len -= written;
            }
        }
    }

    private static native int nativeOpen(byte[] name);

    private static native int nativeGetId(int connection);

    private static native void nativeSetParam(int connection, int code, int value) throws IOException;

    private static native int nativeGetParam(int connection, int code) throws IOException;

    private static native void nativeConnect(int connection) throws IOException;

    private static native void nativeDisconnect(int connection) throws IOException;

    private static native int nativeClose(int connection);

    private static native void nativeStartRead(int connection, int count) throws IOException;

    private static native int nativeTakeRead(int connection, byte[] buffer, int offset, int count);

    private static native void nativeWrite(int connection, byte[] buffer, int offset, int count) throws IOException;

    private static native int nativeAvailable(int connection) throws IOException;
}
