import javax.microedition.io.Connection;

import com.ombrel.io.ConnectionImplFactory;

/** An application's protocol: the connection remembers what followed the scheme. */
public class QuorTestProtocol implements ConnectionImplFactory, Connection {
    String target;

    public QuorTestProtocol() {
    }

    public Connection open(String name, int mode, boolean timeouts) {
        target = name;
        return this;
    }

    public void close() {
    }
}
