package com.ombrel.io.j2me.datagram;

import java.io.IOException;

import javax.microedition.io.Datagram;
import javax.microedition.io.UDPDatagramConnection;

import com.ombrel.io.ConnectionMailbox;
import com.ombrel.io.GenericConnection;

/**
 * A UDP endpoint over the handset's datagram tasks (event codes 0 connected, 1 sent,
 * 2 received with count, sender text length and port, 3 closed).
 */
public class UDPConnectionImpl implements UDPDatagramConnection {
    static final int EVENT_KIND = 4;
    private static final int CONNECTED = 0, SENT = 1, RECEIVED = 2, CLOSED = 3;

    private int connection;
    private final ConnectionMailbox mailbox;
    private final String host;
    private final int port;
    private final Object receiveLock = new Object();
    private final Object sendLock = new Object();

    private UDPConnectionImpl(int connection, String host, int port) {
        this.connection = connection;
        this.host = host;
        this.port = port;
        this.mailbox = new ConnectionMailbox(EVENT_KIND, nativeGetId(connection));
    }

    static UDPConnectionImpl open(String url) throws IOException {
        String[] parts = split(url);
        String host = parts[0];
        int port = parts[1].length() == 0 ? -1 : GenericConnection.parsePort(parts[1]);
        if (host.length() > 0 && port < 0) {
            throw new IllegalArgumentException("No port in " + url);
        }
        GenericConnection.checkHostLength(host);
        int connection = nativeOpen(host.length() == 0 ? null : host.getBytes(), host.length() == 0 ? port : -1);
        if (connection == 0) {
            throw new IOException("No free datagram connection");
        }
        UDPConnectionImpl udp = new UDPConnectionImpl(connection, host, port);
        if (nativeConnect(connection) != 0 || udp.mailbox.await(CONNECTED)[3] != 0) {
            udp.close();
            throw new IOException("Cannot open " + url);
        }
        return udp;
    }

    /** {host, port text} of "datagram://host:port". */
    static String[] split(String url) {
        if (!url.startsWith("datagram://")) {
            throw new IllegalArgumentException("Invalid datagram address: " + url);
        }
        String rest = url.substring(11);
        int semicolon = rest.indexOf(';');
        if (semicolon >= 0) {
            rest = rest.substring(0, semicolon);
        }
        int colon = rest.lastIndexOf(':');
        if (colon < 0) {
            throw new IllegalArgumentException("No port in " + url);
        }
        return new String[] {rest.substring(0, colon), rest.substring(colon + 1)};
    }

    private synchronized int live() throws IOException {
        if (connection == 0) {
            throw new IOException("Connection closed");
        }
        return connection;
    }

    public int getMaximumLength() throws IOException {
        return nativeGetMaximumLength(live());
    }

    public int getNominalLength() throws IOException {
        return nativeGetNominalLength(live());
    }

    public void send(Datagram datagram) throws IOException {
        String address = datagram.getAddress();
        String targetHost = host;
        int targetPort = port;
        if (address != null) {
            String[] parts = split(address);
            targetHost = parts[0];
            targetPort = GenericConnection.parsePort(parts[1]);
        }
        if (targetHost.length() == 0 || targetPort < 0) {
            throw new IOException("No address to send to");
        }
        synchronized (sendLock) {
            if (nativeSendTo(live(), targetHost.getBytes(), targetPort, datagram.getData(), datagram.getOffset(),
                    datagram.getLength()) != 0 || mailbox.await(SENT)[3] != 0) {
                throw new IOException("Send failed");
            }
        }
    }

    public void receive(Datagram datagram) throws IOException {
        byte[] data = datagram.getData();
        int offset = datagram.getOffset();
        int room = data.length - offset;
        if (room <= 0) {
            throw new IOException("No room in the datagram");
        }
        synchronized (receiveLock) {
            int c = live();
            if (nativeReceiveFrom(c, room) != 0) {
                throw new IOException("Cannot receive");
            }
            int[] event = mailbox.await(RECEIVED);
            int count = event[3];
            if (count < 0) {
                throw new IOException("Receive failed");
            }
            byte[] sender = new byte[event[4]];
            nativeTakeReceived(c, sender, sender.length, data, offset, count);
            String from = "datagram://" + new String(sender) + ":" + event[5];
            if (datagram instanceof DatagramImpl) {
                ((DatagramImpl) datagram).setKnownAddress(from);
            } else {
                datagram.setAddress(from);
            }
            datagram.setLength(count);
        }
    }

    public Datagram newDatagram(int size) throws IOException {
        return newDatagram(new byte[size], size);
    }

    public Datagram newDatagram(int size, String address) throws IOException {
        return newDatagram(new byte[size], size, address);
    }

    public Datagram newDatagram(byte[] buffer, int size) throws IOException {
        live();
        DatagramImpl datagram = new DatagramImpl(buffer, size);
        if (host.length() > 0) {
            datagram.setKnownAddress("datagram://" + host + ":" + port);
        }
        return datagram;
    }

    public Datagram newDatagram(byte[] buffer, int size, String address) throws IOException {
        live();
        DatagramImpl datagram = new DatagramImpl(buffer, size);
        datagram.setAddress(address);
        return datagram;
    }

    public String getLocalAddress() throws IOException {
        byte[] text = new byte[16];
        int n = nativeGetLocalAddress(live(), text);
        if (n < 0) {
            throw new IOException("No local address");
        }
        return new String(text, 0, n);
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

    private static native int nativeOpen(byte[] host, int port);

    private static native int nativeGetId(int connection);

    private static native int nativeConnect(int connection);

    private static native int nativeSendTo(int connection, byte[] host, int port, byte[] data, int offset, int length);

    private static native int nativeReceiveFrom(int connection, int size);

    private static native int nativeTakeReceived(int connection, byte[] address, int addressLength, byte[] data,
            int offset, int count);

    private static native int nativeClose(int connection);

    private static native int nativeGetLocalAddress(int connection, byte[] buffer);

    private static native int nativeGetLocalPort(int connection);

    private static native int nativeGetNominalLength(int connection);

    private static native int nativeGetMaximumLength(int connection);
}
