package com.ombrel.tck.socket2http;

import java.io.IOException;

import javax.microedition.io.Connection;

import com.ombrel.io.ConnectionImplFactory;

/**
 * The "socket" scheme of a test-kit run. The VM host registers this class for "socket"
 * when it starts a run of the compatibility kit, so the kit's own connections come here;
 * they are carried by the handset's TCP sockets as any application's are. The kit ends
 * its run through exit(), which leaves the VM at once with exit code 0 whatever threads
 * still run.
 */
public class Protocol implements ConnectionImplFactory {
    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        return new com.ombrel.io.j2me.socket.Protocol().open(name, mode, timeouts);
    }

    /** Ends the VM run with exit code 0; does not return. */
    public static void exit() {
        nativeExit();
    }

    private static native void nativeExit();
}
