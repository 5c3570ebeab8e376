package com.nuvix.io;

import java.io.IOException;

import javax.microedition.io.Connection;

/** "phoneto:" followed by a telephone number: a voice call placed by call(). */
public interface PhoneConnection extends Connection {
    String getNumber();

    /** Calls the number; returns when the call has ended. IOException when it failed. */
    void call() throws IOException;
}
