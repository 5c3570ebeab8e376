package jp.co.dovra.cldc.io.j2me.http;

import java.io.IOException;
import java.io.InterruptedIOException;
import java.util.Vector;

import javax.microedition.pki.CertificateException;

import jp.co.dovra.cldc.micro.event.ConnectionEventListener;
import jp.co.dovra.cldc.micro.event.ConnectionEventThread;

/**
 * One connection of the HTTP engine. Each call hands one phase to the engine's worker
 * and waits for that phase's event; the arrays handed over stay pinned until then.
 */
public class HttpNativeConnection implements ConnectionEventListener {
    public static final int GET = 1;
    public static final int HEAD = 2;
    public static final int POST = 3;

    private static final int EVENT_FAILED = 0;
    private static final int EVENT_REQUEST_LINE = 1;
    private static final int EVENT_SECURED = 2;
    private static final int EVENT_HEADERS = 3;
    private static final int EVENT_BODY = 4;
    private static final int EVENT_FINISHED = 6;
    private static final int EVENT_READ = 7;
    private static final int EVENT_CLOSED = 8;
    private static final int CERTIFICATE_BASE = 100;
    private static final int READ_LATER = -1;
    private static final int READ_FAILED = -3;
    private static final int TIMED_OUT = 10001;
    private static final int WAIT_BOUND = 10002;
    private static final int CLOSED = 10003;
    private static final int CONNECT_FAILED = 10004;
    private static final int HANDSHAKE_FAILED = 10005;
    private static final int HANDSHAKE_TIMED_OUT = 10006;

    private static int nextTarget = 1;

    /** The native header list of the current header phase (the natives keep it). */
    private int nativeHeaderList_;
    private int connection;
    private final int target;
    private byte[] url;
    /** HOST:PORT of the server, as the failure messages name it. */
    private String peer;
    /**
     * The phase events not yet taken, and whether the close event came. A reader and a
     * closer may wait at once: each takes only what it waits for.
     */
    private final Vector events = new Vector();
    private boolean closedEvent;
    private int certificateReason;
    private boolean secured;

    static {
        nativeInit();
    }

    public HttpNativeConnection() {
        synchronized (HttpNativeConnection.class) {
            target = nextTarget;
            nextTarget = nextTarget == Integer.MAX_VALUE ? 1 : nextTarget + 1;
        }
    }

    /** The engine's connection record, 0 when none is open. */
    public int getConnection() {
        return connection;
    }

    public boolean isSecured() {
        return secured;
    }

    public void connectionEvent(int[] event, int length) {
        if (length < 2) {
            return;
        }
        synchronized (this) {
            if (event[0] == EVENT_CLOSED) {
                closedEvent = true;
            } else {
                events.addElement(new int[] {event[0], event[1]});
            }
            notifyAll();
        }
    }

    /**
     * peer: the server as HOST:PORT, for the messages; timeouts: reads end after the read
     * time-out (Connector.open's flag).
     */
    public void open(String address, String peer, int method, boolean timeouts) throws IOException {
        this.peer = peer;
        url = address.getBytes("ISO-8859-1");
        ConnectionEventThread events = ConnectionEventThread.getInstance();
        events.addListener(ConnectionEventThread.KIND_HTTP, target, this);
        connection = nativeHttpOpen(url, method, target, timeouts);
        if (connection == 0) {
            events.removeListener(ConnectionEventThread.KIND_HTTP, target);
            nativeUnlock(url);
            throw new IOException("no HTTP connection can be opened");
        }
        awaitPhase(EVENT_REQUEST_LINE);
    }

    public void writeHeaders(byte[][] names, byte[][] values) throws IOException {
        try {
            checkOpen(nativeHttpWriteHeader(connection, names, values));
            awaitPhase(EVENT_HEADERS);
        } finally {
            nativeUnlockHeader(names, values);
        }
    }

    public void write(byte[] data, int offset, int length) throws IOException {
        try {
            checkOpen(nativeHttpWrite(connection, data, offset, length));
            awaitPhase(EVENT_BODY);
        } finally {
            nativeUnlock(data);
        }
    }

    public void finishRequest() throws IOException {
        checkOpen(nativeHttpFinishRequest(connection));
        awaitPhase(EVENT_FINISHED);
    }

    /**
     * Bytes received into the array, 0 at the end of the response. Bytes that have
     * arrived are taken at once; only a read that must wait for the network goes to the
     * engine's worker.
     */
    public int read(byte[] buffer, int offset, int length) throws IOException {
        int taken = nativeHttpReadArrived(connection, buffer, offset, length);
        if (taken >= 0) {
            return taken;
        }
        if (taken == READ_FAILED) {
            return awaitPhase(EVENT_READ);  // the failure event is there: it throws
        }
        if (taken != READ_LATER) {
            checkOpen(taken);
        }
        try {
            checkOpen(nativeHttpRead(connection, buffer, offset, length));
            return awaitPhase(EVENT_READ);
        } finally {
            nativeUnlock(buffer);
        }
    }

    public int available() {
        int count = connection == 0 ? -1 : nativeHttpAvailable(connection);
        return count < 0 ? 0 : count;
    }

    public void close() {
        if (connection == 0) {
            return;
        }
        int record = connection;
        connection = 0;
        if (nativeHttpClose(record) >= -1) {
            // The engine frees the connection last, whatever failed before.
            awaitClosed();
        }
        ConnectionEventThread.getInstance().removeListener(ConnectionEventThread.KIND_HTTP, target);
        nativeUnlock(url);
    }

    private void checkOpen(int result) throws IOException {
        if (result != 0) {
            throw new IOException(result == -2 ? "connection closed" : "HTTP request refused");
        }
    }

    /**
     * The next phase event. A close from another thread may end the connection before
     * the phase's event comes: then the phase fails, and the close event stays for the
     * closer.
     */
    private synchronized int[] nextEvent() throws IOException {
        while (events.isEmpty()) {
            if (closedEvent) {
                throw new IOException("connection closed");
            }
            waitForEvent();
        }
        int[] event = (int[]) events.elementAt(0);
        events.removeElementAt(0);
        return event;
    }

    private synchronized void awaitClosed() {
        while (!closedEvent) {
            waitForEvent();
        }
    }

    private void waitForEvent() {
        try {
            wait();
        } catch (InterruptedException e) {
            // The event still comes: the engine bounds every wait.
        }
    }

    // A certificate refusal comes first, then the phase's own failure: both make one
    // CertificateException.
    private int awaitPhase(int code) throws IOException {
        for (;;) {
            int[] event = nextEvent();
            if (event[0] == EVENT_SECURED) {
                secured = true;
            } else if (event[0] == EVENT_FAILED) {
                int value = event[1];
                if (value > CERTIFICATE_BASE && value <= CERTIFICATE_BASE + 14) {
                    if (certificateReason == 0) {
                        certificateReason = value - CERTIFICATE_BASE;
                    }
                    continue;
                }
                if (certificateReason != 0) {
                    throw new CertificateException("server certificate refused", null, (byte) certificateReason);
                }
                throw failure(value);
            } else if (event[0] == code) {
                return event[1];
            }
        }
    }

    private IOException failure(int value) {
        switch (value) {
        case TIMED_OUT:
            return new InterruptedIOException("HTTP read timed out: no data from the server within the time-out");
        case WAIT_BOUND:
            return new InterruptedIOException("HTTP read abandoned: no data from the server for the longest wait");
        case CLOSED:
            return new IOException("connection closed");
        case CONNECT_FAILED:
            return new IOException("HTTP connection refused or unreachable");
        case HANDSHAKE_FAILED:
            return new IOException("TLS handshake with " + peer + " failed");
        case HANDSHAKE_TIMED_OUT:
            return new InterruptedIOException("TLS handshake with " + peer
                    + " timed out: the server did not answer within 30 s");
        default:
            String alert = connection == 0 ? null : nativeHttpPeerFatalAlert(connection);
            if (alert != null) {
                int space = alert.indexOf(' ');
                return new IOException("TLS connection with " + peer + " ended by the server's fatal alert "
                        + alert.substring(0, space) + " (" + alert.substring(space + 1) + ")");
            }
            return new IOException("HTTP connection failed (" + value + ")");
        }
    }

    private static native void nativeInit();

    private native int nativeHttpOpen(byte[] url, int method, int eventTarget, boolean timeouts);

    private native int nativeHttpWriteHeader(int connection, byte[][] names, byte[][] values);

    private native int nativeHttpWrite(int connection, byte[] data, int offset, int length);

    private native int nativeHttpFlush(int connection);

    private native int nativeHttpFinishRequest(int connection);

    private native int nativeHttpAvailable(int connection);

    private native int nativeHttpRead(int connection, byte[] buffer, int offset, int length);

    /** Takes bytes that have arrived: their count, READ_LATER, READ_FAILED or -2 (closed). */
    private native int nativeHttpReadArrived(int connection, byte[] buffer, int offset, int length);

    private native int nativeHttpClose(int connection);

    private static native void nativeUnlock(byte[] array);

    private native void nativeUnlockHeader(byte[][] names, byte[][] values);

    public static native boolean nativeIsTrusted();

    public static native boolean nativeIsTimeoutBackwardCompatible();

    private native void nativeHttpNotifyLastDataRead(int connection, boolean last);

    /** The fatal TLS alert the server ended the connection with, as "CODE DESCRIPTION"; null for none. */
    private native String nativeHttpPeerFatalAlert(int connection);
}
