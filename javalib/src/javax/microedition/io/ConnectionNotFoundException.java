package javax.microedition.io;

import java.io.IOException;

/** The target of a connection name cannot be found, or its protocol is not supported. */
public class ConnectionNotFoundException extends IOException {
    public ConnectionNotFoundException() {
    }

    public ConnectionNotFoundException(String s) {
        super(s);
    }
}
