package javax.microedition.io;

import java.io.IOException;

/** A TLS client stream connection ("ssl://host:port"), the server's certificate judged at open. */
public interface SecureConnection extends SocketConnection {
    public SecurityInfo getSecurityInfo() throws IOException;
}
