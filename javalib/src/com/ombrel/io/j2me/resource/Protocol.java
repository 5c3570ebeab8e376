package com.ombrel.io.j2me.resource;

import java.io.DataInputStream;
import java.io.IOException;
import java.io.InputStream;

import javax.microedition.io.Connection;
import javax.microedition.io.ConnectionNotFoundException;
import javax.microedition.io.Connector;
import javax.microedition.io.InputConnection;

import com.ombrel.io.ConnectionImplFactory;

/**
 * "resource:/path": a read-only connection to a resource file of the application
 * (what Class.getResourceAsStream("/path") reads). Closing the connection leaves a
 * stream opened from it usable.
 */
public class Protocol implements ConnectionImplFactory, InputConnection {
    private InputStream stream;
    private boolean streamTaken;
    private boolean closed;

    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        if (mode != Connector.READ) {
            throw new IllegalArgumentException("resource: is read-only");
        }
        if (name.length() < 2 || name.charAt(0) != '/') {
            throw new IllegalArgumentException("resource name must start with '/'");
        }
        Protocol connection = new Protocol();
        connection.stream = getClass().getResourceAsStream(name);
        if (connection.stream == null) {
            throw new ConnectionNotFoundException("resource:" + name);
        }
        return connection;
    }

    public synchronized InputStream openInputStream() throws IOException {
        if (closed) {
            throw new IOException("Connection closed");
        }
        if (streamTaken) {
            throw new IOException("Stream already opened");
        }
        streamTaken = true;
        return stream;
    }

    public DataInputStream openDataInputStream() throws IOException {
        return new DataInputStream(openInputStream());
    }

    public synchronized void close() throws IOException {
        if (!closed) {
            closed = true;
            if (!streamTaken && stream != null) {
                stream.close();
            }
        }
    }
}
