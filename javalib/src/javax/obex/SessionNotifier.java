package javax.obex;

import java.io.IOException;

import javax.microedition.io.Connection;

/** The server side of OBEX: waits for a client and hands its requests to a handler. */
public interface SessionNotifier extends Connection {
    Connection acceptAndOpen(ServerRequestHandler handler) throws IOException;

    Connection acceptAndOpen(ServerRequestHandler handler, Authenticator auth) throws IOException;
}
