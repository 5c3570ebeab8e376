package jp.co.dovra.cldc.io.j2me;

import javax.microedition.io.SecurityInfo;
import javax.microedition.pki.Certificate;

/** The security information of an HTTPS connection, read while the connection is open. */
public class SecurityInfoImpl implements SecurityInfo {
    private final String protocolVersion;
    private final String protocolName;
    private final String cipherSuite;
    private final Certificate certificate;

    private SecurityInfoImpl(int connection) {
        protocolVersion = nativeGetProtocolVersion(connection);
        protocolName = nativeGetProtocolName(connection);
        cipherSuite = nativeGetCipherSuite(connection);
        certificate = new ServerCertificate(connection);
    }

    /** Null when the connection is not open. */
    public static SecurityInfo of(int connection) {
        if (connection == 0 || nativeGetProtocolVersion(connection) == null) {
            return null;
        }
        return new SecurityInfoImpl(connection);
    }

    public Certificate getServerCertificate() {
        return certificate;
    }

    public String getProtocolVersion() {
        return protocolVersion;
    }

    public String getProtocolName() {
        return protocolName;
    }

    public String getCipherSuite() {
        return cipherSuite;
    }

    private static native String nativeGetProtocolVersion(int connection);

    private static native String nativeGetProtocolName(int connection);

    private static native String nativeGetCipherSuite(int connection);
}
