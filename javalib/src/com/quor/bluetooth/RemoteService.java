package com.quor.bluetooth;

import java.io.IOException;

import javax.bluetooth.ServiceRecord;
import javax.microedition.io.Connector;

/** A service of another device, reached by its URL or by a record a service search found. */
public class RemoteService {
    private final String url;

    public RemoteService(String url) {
        if (url == null) {
            throw new NullPointerException("url");
        }
        this.url = url;
    }

    public RemoteService(ServiceRecord record, int security, boolean master) {
        this(urlOf(record, security, master));
    }

    private static String urlOf(ServiceRecord record, int security, boolean master) {
        String url = record.getConnectionURL(security, master);
        if (url == null) {
            throw new IllegalArgumentException("the record names no RFCOMM or L2CAP channel");
        }
        return url;
    }

    public String getURL() {
        return url;
    }

    /** Connects: the session. */
    public SessionEvent connect() throws IOException {
        return new SessionEvent(Connector.open(url));
    }
}
