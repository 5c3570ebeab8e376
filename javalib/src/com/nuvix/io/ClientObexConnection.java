package com.nuvix.io;

import java.io.IOException;

/** The client side of an OBEX connection: connect, then PUT and GET requests. */
public interface ClientObexConnection extends ObexConnection {
    void connect() throws IOException;

    /** Sends a PUT (the Name, Type, and the body written so far with its Length) or a GET (the Name and Type). */
    void sendRequest(int operation) throws IOException;

    /** The server's answer to the last request, with the final bit; -1 before any. */
    int getResponseCode();
}
