package jp.co.dovra.cldc.io.j2me.securesocket;

import java.io.IOException;

import javax.microedition.io.SecurityInfo;
import javax.microedition.pki.Certificate;

/** The security information of an open secure connection, read when it is asked for. */
public class SecurityInfoImpl implements SecurityInfo {
    /** The protocol table by key: version and name. */
    private static final String[][] PROTOCOLS = {{"3.0", "SSL"}, {"3.1", "TLS"}, {"1", "WTLS"}};

    private final String protocolVersion;
    private final String protocolName;
    private final String cipherSuite;
    private final Certificate certificate;

    SecurityInfoImpl(int connection) throws IOException {
        int key = nativeGetProtocol(connection);
        boolean known = key >= 0 && key < PROTOCOLS.length;
        protocolVersion = known ? PROTOCOLS[key][0] : "UNKNOWN";
        protocolName = known ? PROTOCOLS[key][1] : "UNKNOWN";
        cipherSuite = nativeGetCipherSuite(connection);
        certificate = new ServerCertificate(connection);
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

    private static native int nativeGetProtocol(int connection) throws IOException;

    private static native String nativeGetCipherSuite(int connection) throws IOException;
}
