package com.ombrel.io.j2me.https;

import java.io.IOException;

import javax.microedition.io.Connection;

import com.ombrel.io.ConnectionImplFactory;

/** The "https" scheme: an HttpsConnection over the HTTP engine's TLS client. */
public class Protocol implements ConnectionImplFactory {
    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        return new HttpsConnectionImpl(name, timeouts);
    }
}
