package com.nuvix.io;

import java.io.IOException;

/** The server side of an OBEX connection: accept a client, then answer its requests. */
public interface ServerObexConnection extends ObexConnection {
    /** Waits for a client's CONNECT. */
    void accept() throws IOException;

    /** Waits for the client's next request: PUT, GET or DISCONNECT. */
    int receiveRequest() throws IOException;

    /** Answers the request; the body written so far goes with it. */
    void sendResponse(int responseCode) throws IOException;
}
