package javax.microedition.io;

import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

import com.ombrel.io.ConnectionImplFactory;
import com.ombrel.io.GenericConnection;
import com.ombrel.io.URLChecker;

/**
 * The factory of the Generic Connection Framework: a name "scheme:target;parameters"
 * opens the connection of the protocol class that the scheme names (see
 * com.ombrel.io.GenericConnection).
 */
public class Connector {
    public static final int READ = 1;
    public static final int WRITE = 2;
    public static final int READ_WRITE = 3;

    private Connector() {
    }

    public static Connection open(String name) throws IOException {
        return open(name, READ_WRITE);
    }

    public static Connection open(String name, int mode) throws IOException {
        return open(name, mode, false);
    }

    public static Connection open(String name, int mode, boolean timeouts) throws IOException {
        if (name == null) {
            throw new IllegalArgumentException("Null URL");
        }
        if (mode != READ && mode != WRITE && mode != READ_WRITE) {
            throw new IllegalArgumentException("Illegal mode");
        }
        int colon = name.indexOf(':');
        if (colon < 1) {
            throw new IllegalArgumentException("no ':' in URL");
        }
        String scheme = name.substring(0, colon);
        if (!GenericConnection.isValidScheme(scheme)) {
            throw new IllegalArgumentException("Invalid scheme: " + scheme);
        }
        URLChecker.check(name);
        // A scheme whose API the handset withholds is not there: no permission is asked for it.
        boolean withheld = GenericConnection.isWithheld(scheme);
        ConnectionImplFactory protocol = withheld ? null : GenericConnection.protocolFor(scheme);
        if (protocol == null) {
            String remedy = withheld ? GenericConnection.withheldRemedy(scheme) : null;
            throw new ConnectionNotFoundException("The requested protocol does not exist " + name
                    + (remedy == null ? "" : ": " + remedy));
        }
        com.ombrel.security.ConnectionPermissions.check(scheme, name.substring(colon + 1), mode);
        Connection connection = protocol.open(name.substring(colon + 1), mode, timeouts);
        if (connection == null) {
            throw new ConnectionNotFoundException(name);
        }
        return connection;
    }

    public static DataInputStream openDataInputStream(String name) throws IOException {
        InputConnection connection = inputConnection(name);
        try {
            return connection.openDataInputStream();
        } finally {
            connection.close();
        }
    }

    public static DataOutputStream openDataOutputStream(String name) throws IOException {
        OutputConnection connection = outputConnection(name);
        try {
            return connection.openDataOutputStream();
        } finally {
            connection.close();
        }
    }

    public static InputStream openInputStream(String name) throws IOException {
        return openDataInputStream(name);
    }

    public static OutputStream openOutputStream(String name) throws IOException {
        return openDataOutputStream(name);
    }

    private static InputConnection inputConnection(String name) throws IOException {
        Connection connection = open(name, READ);
        if (connection instanceof InputConnection) {
            return (InputConnection) connection;
        }
        connection.close();
        throw new IllegalArgumentException("Not an InputConnection");
    }

    private static OutputConnection outputConnection(String name) throws IOException {
        Connection connection = open(name, WRITE);
        if (connection instanceof OutputConnection) {
            return (OutputConnection) connection;
        }
        connection.close();
        throw new IllegalArgumentException("Not an OutputConnection");
    }
}
