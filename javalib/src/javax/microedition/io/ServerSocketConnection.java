package javax.microedition.io;

import java.io.IOException;

/** A listening TCP socket ("socket://:port"); acceptAndOpen gives SocketConnections. */
public interface ServerSocketConnection extends StreamConnectionNotifier {
    public String getLocalAddress() throws IOException;

    public int getLocalPort() throws IOException;
}
