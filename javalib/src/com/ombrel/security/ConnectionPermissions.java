package com.ombrel.security;

/**
 * The MIDP 2.0 permissions a Generic Connection Framework open needs: by the scheme, by
 * whether the name has a host (client) or only a local port (server), and for files by
 * the access mode.
 */
public final class ConnectionPermissions {
    private static final String PREFIX = "javax.microedition.io.Connector.";
    private static final int READ = 1;
    private static final int WRITE = 2;

    private ConnectionPermissions() {
    }

    /** The permission names for "scheme:target" opened with the mode; empty when none is needed. */
    public static String[] namesFor(String scheme, String target, int mode) {
        String s = scheme.toLowerCase();
        if (s.equals("http") || s.equals("https") || s.equals("ssl") || s.equals("comm") || s.equals("sms")
                || s.equals("cbs")) {
            return one(s);
        }
        if (s.equals("socket")) {
            return one(hasHost(target) ? "socket" : "serversocket");
        }
        if (s.equals("datagram")) {
            return one(hasHost(target) ? "datagram" : "datagramreceiver");
        }
        if (s.equals("file")) {
            if (mode == READ) {
                return one("file.read");
            }
            if (mode == WRITE) {
                return one("file.write");
            }
            return new String[] {PREFIX + "file.read", PREFIX + "file.write"};
        }
        if (s.equals("btspp") || s.equals("btl2cap") || s.equals("btgoep")) {
            return one(isLocalServer(target) ? "bluetooth.server" : "bluetooth.client");
        }
        if (s.equals("irdaobex")) {
            return one(isLocalServer(target) ? "obex.server" : "obex.client");
        }
        return new String[0];
    }

    /** Asks for (or checks) every permission the open needs; SecurityException when one is refused. */
    public static void check(String scheme, String target, int mode) {
        String[] names = namesFor(scheme, target, mode);
        for (int i = 0; i < names.length; i++) {
            DefaultPermission.checkOrAsk(names[i]);
        }
    }

    private static String[] one(String suffix) {
        return new String[] {PREFIX + suffix};
    }

    /** "//host:port..." has a host; "//:port" is a local server. */
    private static boolean hasHost(String target) {
        String rest = target.startsWith("//") ? target.substring(2) : target;
        return rest.length() > 0 && rest.charAt(0) != ':' && rest.charAt(0) != ';';
    }

    private static boolean isLocalServer(String target) {
        String rest = target.startsWith("//") ? target.substring(2) : target;
        return rest.toLowerCase().startsWith("localhost");
    }
}
