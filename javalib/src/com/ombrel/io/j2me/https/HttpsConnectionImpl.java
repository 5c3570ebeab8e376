package com.ombrel.io.j2me.https;

import java.io.IOException;

import javax.microedition.io.HttpsConnection;
import javax.microedition.io.SecurityInfo;

import com.ombrel.io.j2me.http.HttpConnectionImpl;

import jp.co.dovra.cldc.io.j2me.SecurityInfoImpl;

/** HttpsConnection: an HTTP connection whose engine runs TLS and checks the server. */
public class HttpsConnectionImpl extends HttpConnectionImpl implements HttpsConnection {
    private SecurityInfo securityInfo;

    public HttpsConnectionImpl(String name, boolean timeouts) throws IOException {
        super("https", name, 443, timeouts);
    }

    public SecurityInfo getSecurityInfo() throws IOException {
        connect();
        if (securityInfo == null) {
            securityInfo = SecurityInfoImpl.of(engine.getConnection());
            if (securityInfo == null) {
                throw new IOException("connection closed");
            }
        }
        return securityInfo;
    }
}
