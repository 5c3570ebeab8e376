package jp.co.dovra.cldc.nxcl12.io.j2me.phoneto;

import java.io.IOException;

import javax.microedition.io.Connection;

import com.nuvix.io.PhoneConnection;
import com.ombrel.io.ConnectionImplFactory;

/** "phoneto:": a voice call to a number (see com.nuvix.io.PhoneConnection). */
public class Protocol implements ConnectionImplFactory, PhoneConnection {
    private String number;
    private boolean closed;

    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        if (name == null || name.length() == 0 || nativeCall(name, true) != 0) {
            throw new IllegalArgumentException("phoneto: needs a number");
        }
        Protocol connection = new Protocol();
        connection.number = name;
        return connection;
    }

    public String getNumber() {
        return number;
    }

    public void call() throws IOException {
        synchronized (this) {
            if (closed) {
                throw new IOException("Connection closed");
            }
        }
        int result = nativeCall(number, false);
        if (result != 0) {
            throw new IOException(result == -1 ? "call cancelled" : "call failed: " + result);
        }
    }

    public synchronized void close() {
        closed = true;
    }

    private static native int nativeCall(String number, boolean checkOnly);
}
