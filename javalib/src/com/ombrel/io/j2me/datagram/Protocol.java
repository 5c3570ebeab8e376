package com.ombrel.io.j2me.datagram;

import java.io.IOException;

import javax.microedition.io.Connection;

import com.ombrel.io.ConnectionImplFactory;

/** "datagram://host:port" (a client endpoint) or "datagram://:port" (a local port). */
public class Protocol implements ConnectionImplFactory {
    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        return UDPConnectionImpl.open("datagram:" + name);
    }
}
