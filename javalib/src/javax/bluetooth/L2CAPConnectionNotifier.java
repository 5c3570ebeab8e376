package javax.bluetooth;

import java.io.IOException;

import javax.microedition.io.Connection;

/** The server side of an L2CAP service: each accept waits for one client. */
public interface L2CAPConnectionNotifier extends Connection {
    L2CAPConnection acceptAndOpen() throws IOException;
}
