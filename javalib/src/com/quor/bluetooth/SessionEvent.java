package com.quor.bluetooth;

import java.io.IOException;

import javax.bluetooth.L2CAPConnection;
import javax.bluetooth.RemoteDevice;
import javax.microedition.io.Connection;
import javax.microedition.io.StreamConnection;

/**
 * One session between this handset and a peer: the open connection (an RFCOMM stream or
 * an L2CAP channel) and the device at its other end.
 */
public class SessionEvent {
    private final Connection connection;

    SessionEvent(Connection connection) {
        this.connection = connection;
    }

    public Connection getConnection() {
        return connection;
    }

    /** True for an L2CAP channel, false for an RFCOMM stream. */
    public boolean isL2CAP() {
        return connection instanceof L2CAPConnection;
    }

    public StreamConnection getStreamConnection() {
        return (StreamConnection) connection;
    }

    public L2CAPConnection getL2CAPConnection() {
        return (L2CAPConnection) connection;
    }

    public RemoteDevice getRemoteDevice() throws IOException {
        return RemoteDevice.getRemoteDevice(connection);
    }

    public void close() throws IOException {
        connection.close();
    }
}
