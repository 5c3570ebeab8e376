package com.ombrel.io.j2me.ssl;

import java.io.IOException;

import javax.microedition.io.Connection;

import com.ombrel.io.ConnectionImplFactory;

import jp.co.dovra.cldc.io.j2me.securesocket.SecureConnectionImpl;

/** "ssl://host:port" opens a SecureConnection (a TLS client socket); a host is required. */
public class Protocol implements ConnectionImplFactory {
    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        return new SecureConnectionImpl().open(name, mode, timeouts);
    }
}
