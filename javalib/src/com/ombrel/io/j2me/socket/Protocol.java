package com.ombrel.io.j2me.socket;

import java.io.IOException;

import javax.microedition.io.Connection;

import com.ombrel.io.ConnectionImplFactory;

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
            return ServerSocketConnectionImpl.open(portText.length() == 0 ? -1 : parsePort(portText));
        }
        return SocketConnectionImpl.connect(host, parsePort(portText));
    }

    /** Decimal digits with a value up to 65535. */
    static int parsePort(String text) {
        if (text.length() == 0 || text.length() > 5) {
            throw new IllegalArgumentException("Invalid port: " + text);
        }
        int port = 0;
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (c < '0' || c > '9') {
                throw new IllegalArgumentException("Invalid port: " + text);
            }
            port = port * 10 + (c - '0');
        }
        if (port > 65535) {
            throw new IllegalArgumentException("Invalid port: " + text);
        }
        return port;
    }
}
