package com.ombrel.io;

import java.io.IOException;

import javax.microedition.io.Connection;

/** What a protocol class of the Generic Connection Framework does: open one connection. */
public interface ConnectionImplFactory {
    /**
     * Opens the connection for the name without its "scheme:" prefix, in the mode of
     * javax.microedition.io.Connector (READ, WRITE, READ_WRITE).
     */
    Connection open(String name, int mode, boolean timeouts) throws IOException;
}
