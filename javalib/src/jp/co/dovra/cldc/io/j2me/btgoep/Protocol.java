package jp.co.dovra.cldc.io.j2me.btgoep;

import java.io.IOException;

import javax.microedition.io.Connection;
import javax.microedition.io.ConnectionNotFoundException;

import com.ombrel.io.ConnectionImplFactory;

/** "btgoep:": OBEX over RFCOMM, for the operator's Bluetooth packages only. */
public class Protocol implements ConnectionImplFactory {
    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        nativeCheckAccessRestriction();
        // The OBEX session over Bluetooth is not part of this stack.
        throw new ConnectionNotFoundException("btgoep: OBEX over Bluetooth is not available");
    }

    private static native void nativeCheckAccessRestriction();
}
