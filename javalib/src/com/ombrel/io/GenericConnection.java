package com.ombrel.io;

/**
 * The protocol registry behind javax.microedition.io.Connector: a scheme names a protocol
 * class registered in the VM host's table (schemes compare without ASCII case, 30 entries
 * at most, shared with the schemes the platform registers at VM start), or else the class
 * com.ombrel.io.j2me.SCHEME.Protocol. A protocol class implements ConnectionImplFactory
 * and has a public no-argument constructor; a registered name that is no such class
 * leaves the scheme to the library's own protocol class.
 */
public final class GenericConnection {
    private static final String DEFAULT_PACKAGE = "com.ombrel.io.j2me.";

    private GenericConnection() {
    }

    /** Registers a protocol class for a scheme; false when the scheme is taken or the table full. */
    public static boolean register(String className, String scheme) {
        if (className == null || scheme == null) {
            throw new NullPointerException();
        }
        return nativeSetProtocolName(className, scheme);
    }

    /** The class registered for the scheme, or null. */
    public static String registeredClassName(String scheme) {
        return nativeGetProtocolName(scheme);
    }

    /**
     * The port of a connection URL: one to five decimal digits with a value up to 65535;
     * IllegalArgumentException otherwise.
     */
    public static int parsePort(String text) {
        if (text.length() == 0 || text.length() > 5) {
            throw new IllegalArgumentException("Invalid port: " + text);
        }
        int port = 0;
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (c < '0' || c > '9') {
                throw new IllegalArgumentException("Invalid port: " + text);
            }
            port = port * 10 + (c - '0');
        }
        if (port > 65535) {
            throw new IllegalArgumentException("Invalid port: " + text);
        }
        return port;
    }

    /** The longest host name a connection URL may carry (a DNS name has at most 253). */
    public static final int MAX_HOST_LENGTH = 255;

    /** IllegalArgumentException for a host name longer than any host can have. */
    public static void checkHostLength(String host) {
        if (host.length() > MAX_HOST_LENGTH) {
            throw new IllegalArgumentException("Host name longer than " + MAX_HOST_LENGTH + " characters");
        }
    }

    /** A scheme is a letter followed by letters, digits, '+', '-' and '.'. */
    public static boolean isValidScheme(String scheme) {
        int length = scheme.length();
        if (length == 0 || !isLetter(scheme.charAt(0))) {
            return false;
        }
        for (int i = 1; i < length; i++) {
            char c = scheme.charAt(i);
            if (!isLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
                return false;
            }
        }
        return true;
    }

    /**
     * Schemes that serve an optional API, each with a class of that API: while the handset
     * withholds the API (its option pack is off, or the application's kind may not use it)
     * the scheme is not there either.
     */
    private static final String[] OPTIONAL_API_SCHEMES = {
        "sms", "javax.wireless.messaging.MessageConnection",
        "cbs", "javax.wireless.messaging.MessageConnection",
        "btspp", "com.quor.bluetooth.BaseService",
        "btl2cap", "com.quor.bluetooth.BaseService",
        "btgoep", "com.quor.bluetooth.BaseService",
        "obex", "com.nuvix.io.ObexConnection",
        "camera", "com.nuvix.io.CameraConnection",
        "vvideo", "com.nuvix.io.VideoConnection",
        "barcode", "com.nuvix.io.BarCodeConnection",
        "television", "com.nuvix.io.TelevisionConnection",
        "file", "com.nuvix.io.StorageConnection",
        "phoneto", "com.nuvix.io.PhoneConnection",
        "url", "com.nuvix.io.BrowserConnection",
        "urls", "com.nuvix.io.BrowserConnection",
        "quorsipmsg", "com.quor.sip.Registration",
    };

    /**
     * What the developer does about a withheld scheme whose pack alone withholds it, for
     * the exception's message; null for the others (Bluetooth's refusal has no message).
     */
    public static String withheldRemedy(String scheme) {
        String key = lowerCase(scheme);
        if (key.equals("sms") || key.equals("cbs")) {
            return "the project's handset has the messaging pack off: switch WMA1.1 (JSR120) on in its"
                    + " handset settings (the QUOR options page) and run the application again";
        }
        return null;
    }

    /** True when the scheme's API is withheld from the application (see OPTIONAL_API_SCHEMES). */
    public static boolean isWithheld(String scheme) {
        String key = lowerCase(scheme);
        for (int i = 0; i < OPTIONAL_API_SCHEMES.length; i += 2) {
            if (OPTIONAL_API_SCHEMES[i].equals(key)) {
                try {
                    Class.forName(OPTIONAL_API_SCHEMES[i + 1]);
                    return false;
                } catch (ClassNotFoundException e) {
                    return true;
                }
            }
        }
        return false;
    }

    /** A new instance of the scheme's protocol class, or null when there is none. */
    public static ConnectionImplFactory protocolFor(String scheme) {
        String className = registeredClassName(scheme);
        ConnectionImplFactory protocol = className == null ? null : instantiate(className);
        if (protocol != null) {
            return protocol;
        }
        // Only plain schemes map to a package name, so no name reaches another package.
        String key = lowerCase(scheme);
        for (int i = 0; i < key.length(); i++) {
            char c = key.charAt(i);
            if (!(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9')) {
                return null;
            }
        }
        return instantiate(DEFAULT_PACKAGE + key + ".Protocol");
    }

    private static ConnectionImplFactory instantiate(String className) {
        Object protocol;
        try {
            protocol = Class.forName(className).newInstance();
        } catch (ClassNotFoundException e) {
            return null;
        } catch (InstantiationException e) {
            return null;
        } catch (IllegalAccessException e) {
            return null;
        }
        return protocol instanceof ConnectionImplFactory ? (ConnectionImplFactory) protocol : null;
    }

    private static boolean isLetter(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }

    private static String lowerCase(String s) {
        char[] chars = s.toCharArray();
        for (int i = 0; i < chars.length; i++) {
            if (chars[i] >= 'A' && chars[i] <= 'Z') {
                chars[i] = (char) (chars[i] + ('a' - 'A'));
            }
        }
        return new String(chars);
    }

    private static native String nativeGetProtocolName(String scheme);

    private static native boolean nativeSetProtocolName(String className, String scheme);
}
