package javax.microedition.io;

import java.io.IOException;

/** A UDP datagram connection ("datagram://host:port" or "datagram://:port"). */
public interface UDPDatagramConnection extends DatagramConnection {
    public String getLocalAddress() throws IOException;

    public int getLocalPort() throws IOException;
}
