package com.ombrel.io.j2me.http;

import java.io.IOException;

import javax.microedition.io.Connection;

import com.ombrel.io.ConnectionImplFactory;

/** The "http" scheme: an HttpConnection over the HTTP engine. */
public class Protocol implements ConnectionImplFactory {
    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        return new HttpConnectionImpl("http", name, 80, timeouts);
    }
}
