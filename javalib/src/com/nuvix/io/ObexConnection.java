package com.nuvix.io;

import javax.microedition.io.StreamConnection;

/**
 * An OBEX connection over the handset's infrared port ("obex:/irclient" or
 * "obex:/irserver"). The output stream holds the body of the next request or response;
 * the input stream reads the body last received.
 */
public interface ObexConnection extends StreamConnection {
    /** Ordinary OBEX over IrDA. */
    int COMM_MODE_IRDA = 0;
    /** IrSimple, one way: the peer sends no answers. */
    int COMM_MODE_IRSIMPLE_UNILATERALLY = 1;
    /** IrSimple, both ways. */
    int COMM_MODE_IRSIMPLE_INTERACTIVE = 2;

    /** The operations, without the final bit. */
    int DISCONNECT = 0x01;
    int PUT = 0x02;
    int GET = 0x03;

    /** Response codes, with the final bit. */
    int SUCCESS = 0xA0;
    int BAD_REQUEST = 0xC0;
    int NOT_FOUND = 0xC4;
    int INTERNAL_SERVER_ERROR = 0xD0;

    /** The Name header to send, or the one last received. */
    void setName(String name);

    String getName();

    /** The Type header to send, or the one last received. */
    void setType(String type);

    String getType();

    /** The Length header last received, else the bytes of the body last received; -1 before any. */
    long getLength();

    /** One of the COMM_MODE_ values. */
    int getCommMode();
}
