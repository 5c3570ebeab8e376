package jp.co.dovra.cldc.nxcl12.io.j2me.url;

import java.io.IOException;

import javax.microedition.io.Connection;

import com.nuvix.io.BrowserConnection;
import com.ombrel.io.ConnectionImplFactory;

/** "url:": the handset's browser on a URL (see com.nuvix.io.BrowserConnection). */
public class Protocol implements ConnectionImplFactory, BrowserConnection {
    private String url;
    private boolean closed;

    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        if (name == null || name.length() == 0) {
            throw new IllegalArgumentException("url: needs a URL");
        }
        Protocol connection = new Protocol();
        connection.url = name;
        return connection;
    }

    public String getURL() {
        return url;
    }

    public void connect() throws IOException {
        synchronized (this) {
            if (closed) {
                throw new IOException("Connection closed");
            }
        }
        nativeLaunchBrowser(url);
    }

    public synchronized void close() {
        closed = true;
    }

    private static native int nativeLaunchBrowser(String url);
}
