package javax.microedition.io;

import java.io.IOException;

import jp.co.dovra.cldc.io.j2me.PushConnectionInfo;
import jp.co.dovra.cldc.io.j2me.PushNativeError;
import jp.co.dovra.cldc.io.j2me.PushRegistryStorage;

/**
 * Registrations that start a MIDlet of the running suite when data arrives on an inbound
 * connection, or when an alarm falls due, while the suite is not running.
 */
public class PushRegistry {
    private static final String PUSH_PERMISSION = "javax.microedition.io.PushRegistry";

    private PushRegistry() {
    }

    public static void registerConnection(String connection, String midlet, String filter)
            throws ClassNotFoundException, IOException {
        if (connection == null || midlet == null || filter == null) {
            throw new NullPointerException();
        }
        if (connection.length() == 0) {
            throw new IllegalArgumentException("Connection string is not valid");
        }
        if (filter.length() == 0) {
            throw new IllegalArgumentException("Filter is not valid");
        }
        checkMidlet(midlet);
        checkPermission(PUSH_PERMISSION);
        String protocolPermission = protocolPermission(connection);
        if (protocolPermission != null) {
            checkPermission(protocolPermission);
        }
        if (PushConnectionInfo.find(connection) != null) {
            throw new IOException("Connection is already registered");
        }
        int result = PushRegistryStorage.nativeRegisterConnection(suite(), vendor(), connection, midlet, filter);
        switch (result) {
            case PushRegistryStorage.OK:
                return;
            case PushRegistryStorage.BAD_CONNECTION:
                throw new IllegalArgumentException("Connection string is not valid");
            case PushRegistryStorage.BAD_FILTER:
                throw new IllegalArgumentException("Filter is not valid");
            case PushRegistryStorage.NO_HANDLER:
                throw new ConnectionNotFoundException("Push is not supported for this connection");
            case PushRegistryStorage.NO_RESOURCES:
                throw new IOException("No resources for the registration");
            default:
                throw new IOException("Registration failed");
        }
    }

    public static String[] listConnections(boolean available) {
        String suite = suite();
        String vendor = vendor();
        if (suite == null || vendor == null || suite.length() == 0 || vendor.length() == 0) {
            return new String[0];
        }
        try {
            int count = PushRegistryStorage.nativeOpenList(suite, vendor, available);
            if (count <= 0) {
                return new String[0];
            }
            String[] connections = new String[count];
            for (int i = 0; i < count; i++) {
                connections[i] = PushRegistryStorage.nativePullupElementOfList();
            }
            return connections;
        } finally {
            PushRegistryStorage.nativeCloseList();
        }
    }

    public static String getMIDlet(String connection) {
        PushConnectionInfo info = ownInfo(connection);
        return info == null ? null : info.midlet;
    }

    public static String getFilter(String connection) {
        PushConnectionInfo info = ownInfo(connection);
        return info == null ? null : info.filter;
    }

    public static boolean unregisterConnection(String connection) {
        if (connection == null) {
            return false;
        }
        PushConnectionInfo info = PushConnectionInfo.find(connection);
        if (info == null) {
            return false;
        }
        if (!info.belongsTo(suite(), vendor())) {
            throw new SecurityException("Connection is registered by another suite");
        }
        return PushRegistryStorage.nativeUnregisterConnection(connection) == PushRegistryStorage.OK;
    }

    public static long registerAlarm(String midlet, long time)
            throws ClassNotFoundException, ConnectionNotFoundException {
        if (midlet == null) {
            throw new NullPointerException();
        }
        checkMidlet(midlet);
        checkPermission(PUSH_PERMISSION);
        PushNativeError error = new PushNativeError();
        long previous = PushRegistryStorage.nativeRegisterAlarm(suite(), vendor(), midlet, time, error);
        if (error.error == PushRegistryStorage.NO_RESOURCES) {
            throw new ConnectionNotFoundException("No free alarm");
        }
        if (error.error != 0) {
            throw new ConnectionNotFoundException("Alarm could not be registered");
        }
        return previous;
    }

    private static PushConnectionInfo ownInfo(String connection) {
        if (connection == null) {
            return null;
        }
        PushConnectionInfo info = PushConnectionInfo.find(connection);
        return info != null && info.belongsTo(suite(), vendor()) ? info : null;
    }

    private static String suite() {
        return PushRegistryStorage.nativeGetAppProperty("MIDlet-Name");
    }

    private static String vendor() {
        return PushRegistryStorage.nativeGetAppProperty("MIDlet-Vendor");
    }

    /** The class must be named by one of the suite's MIDlet-n attributes and exist. */
    private static void checkMidlet(String midlet) throws ClassNotFoundException {
        boolean declared = false;
        for (int n = 1; !declared; n++) {
            String value = PushRegistryStorage.nativeGetAppProperty("MIDlet-" + n);
            if (value == null) {
                break;
            }
            int first = value.indexOf(',');
            int second = first < 0 ? -1 : value.indexOf(',', first + 1);
            declared = second >= 0 && value.substring(second + 1).trim().equals(midlet);
        }
        if (!declared) {
            throw new ClassNotFoundException(midlet);
        }
        Class.forName(midlet);
    }

    /** A denied permission refuses; one the user decides is asked. */
    private static void checkPermission(String permission) {
        com.ombrel.security.DefaultPermission.checkOrAsk(permission);
    }

    private static String protocolPermission(String connection) {
        if (connection.startsWith("socket:")) {
            return "javax.microedition.io.Connector.serversocket";
        }
        if (connection.startsWith("datagram:")) {
            return "javax.microedition.io.Connector.datagramreceiver";
        }
        if (connection.startsWith("sms:")) {
            return "javax.microedition.io.Connector.sms";
        }
        if (connection.startsWith("cbs:")) {
            return "javax.microedition.io.Connector.cbs";
        }
        return null;
    }
}
