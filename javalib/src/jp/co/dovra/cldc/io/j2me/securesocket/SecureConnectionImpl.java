package jp.co.dovra.cldc.io.j2me.securesocket;

import java.io.IOException;
import java.io.InterruptedIOException;

import javax.microedition.io.Connection;
import javax.microedition.io.ConnectionNotFoundException;
import javax.microedition.io.SecureConnection;
import javax.microedition.io.SecurityInfo;
import javax.microedition.pki.Certificate;
import javax.microedition.pki.CertificateException;

import com.ombrel.io.ConnectionImplFactory;
import com.ombrel.io.ConnectionMailbox;
import com.ombrel.io.GenericConnection;
import com.ombrel.io.WorkerSocketConnection;

import jp.co.dovra.cldc.micro.event.ConnectionEventThread;

/**
 * A TLS client connection over the handset's secure-socket workers ("ssl://host:port").
 * Every step is queued by a native and its outcome taken from the connection's events
 * (codes 0 connect, 1 send, 2 receive, 3 shutdown, 4 close). The connect event carries
 * 100 plus the CertificateException reason when the server's certificate was refused,
 * and names a handshake that the server broke off or did not finish in time.
 * Closing the output stream shuts the sending side down (close_notify); the socket
 * closes once the connection and both of its streams are closed.
 */
public class SecureConnectionImpl extends WorkerSocketConnection implements SecureConnection, ConnectionImplFactory {
    private static final int CERTIFICATE_BASE = 100;
    private static final int HANDSHAKE_FAILED = -30001;
    private static final int HANDSHAKE_TIMED_OUT = -30002;

    private SecurityInfo securityInfo;

    /** A connection not yet open: the protocol's factory ("ssl" in the protocol registry). */
    public SecureConnectionImpl() {
    }

    /** Opens this connection for "//host:port[;parameters]" and returns it. */
    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        if (connection != 0 || mailbox != null) {
            throw new IOException("Already open");
        }
        if (name == null || !name.startsWith("//")) {
            throw new IllegalArgumentException("Invalid URL: ssl:" + name);
        }
        String rest = name.substring(2);
        int semicolon = rest.indexOf(';');
        if (semicolon >= 0) {
            rest = rest.substring(0, semicolon);
        }
        int colon = rest.lastIndexOf(':');
        if (colon <= 0) {
            throw new IllegalArgumentException("Host and port required: ssl:" + name);
        }
        String host = rest.substring(0, colon);
        connect(host, GenericConnection.parsePort(rest.substring(colon + 1)));
        return this;
    }

    private void connect(String host, int port) throws IOException {
        connection = nativeOpen(host.getBytes(), port);
        if (connection == 0) {
            throw new IOException("No free secure connection");
        }
        mailbox = new ConnectionMailbox(ConnectionEventThread.KIND_SECURE_SOCKET, nativeGetJSIHandle(connection));
        int value = nativeConnect(connection) != 0 ? -1 : mailbox.await(CONNECTED)[3];
        if (value == 0) {
            return;
        }
        if (value > CERTIFICATE_BASE && value < CERTIFICATE_BASE + 128) {
            Certificate refused = ServerCertificate.readOrNull(connection);
            finish();
            throw new CertificateException("Server certificate refused", refused,
                                           (byte) (value - CERTIFICATE_BASE));
        }
        finish();
        if (value == HANDSHAKE_FAILED) {
            throw new IOException("TLS handshake with " + host + ":" + port + " failed");
        }
        if (value == HANDSHAKE_TIMED_OUT) {
            throw new InterruptedIOException("TLS handshake with " + host + ":" + port
                    + " timed out: the server did not answer within 30 s");
        }
        throw new ConnectionNotFoundException("Cannot connect to " + host + ":" + port);
    }

    public SecurityInfo getSecurityInfo() throws IOException {
        int c = live();
        synchronized (this) {
            if (securityInfo == null) {
                securityInfo = new SecurityInfoImpl(c);
            }
            return securityInfo;
        }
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
        return nativeGetLocalAddress(c, text);
    }

    protected int transportLocalPort(int c) {
        return nativeGetLocalPort(c);
    }

    protected int transportAddress(int c, byte[] text) {
        return nativeGetAddress(c, text);
    }

    protected int transportPort(int c) {
        return nativeGetPort(c);
    }

    private static native int nativeGetJSIHandle(int connection);

    private static native int nativeOpen(byte[] host, int port);

    private static native int nativeConnect(int connection);

    private static native int nativeShutdown(int connection, int how);

    private static native int nativeClose(int connection);

    private static native int nativeSetOption(int connection, int option, int value);

    private static native int nativeGetOption(int connection, int option);

    private static native int nativeGetAddress(int connection, byte[] buffer);

    private static native int nativeGetPort(int connection);

    private static native int nativeGetLocalAddress(int connection, byte[] buffer);

    private static native int nativeGetLocalPort(int connection);

    private static native int nativeAvailable(int connection);

    private static native int nativeStartRead(int connection, int size);

    private static native int nativeTakeRead(int connection, byte[] buffer, int offset, int count);

    private static native int nativeWrite(int connection, byte[] buffer, int offset, int length);
}
