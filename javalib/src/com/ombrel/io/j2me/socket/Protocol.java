package com.ombrel.io.j2me.socket;

import java.io.IOException;

import javax.microedition.io.Connection;

import com.ombrel.io.ConnectionImplFactory;
import com.ombrel.io.GenericConnection;

/**
 * "socket://host:port" opens a TCP connection; "socket://:port" (or "socket://:" for a
 * port the handset chooses) a server socket connection.
 */
public class Protocol implements ConnectionImplFactory {
    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        if (!name.startsWith("//")) {
            throw new IllegalArgumentException("Invalid socket URL: socket:" + name);
        }
        String rest = name.substring(2);
        int semicolon = rest.indexOf(';');
        if (semicolon >= 0) {
            rest = rest.substring(0, semicolon);
        }
        int colon = rest.lastIndexOf(':');
        if (colon < 0) {
            throw new IllegalArgumentException("No port in socket:" + name);
        }
        String host = rest.substring(0, colon);
        String portText = rest.substring(colon + 1);
        if (host.length() == 0) {
            return ServerSocketConnectionImpl.open(portText.length() == 0 ? -1 : GenericConnection.parsePort(portText));
        }
        GenericConnection.checkHostLength(host);
        return SocketConnectionImpl.connect(host, GenericConnection.parsePort(portText));
    }
}
