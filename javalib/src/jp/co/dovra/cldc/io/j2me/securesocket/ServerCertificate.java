package jp.co.dovra.cldc.io.j2me.securesocket;

import java.io.IOException;

import javax.microedition.pki.Certificate;

import jp.co.dovra.cldc.io.j2me.ValidityDate;

/** The server certificate of a secure connection, read at once while the connection is open. */
public class ServerCertificate implements Certificate {
    private final String type;
    private final String version;
    private final String subject;
    private final String issuer;
    private final String sigAlgName;
    private final long notBefore;
    private final long notAfter;
    private final String serialNumber;

    ServerCertificate(int connection) throws IOException {
        type = nativeGetType(connection);
        version = String.valueOf(nativeGetVersion(connection));
        subject = nativeGetSubject(connection);
        issuer = nativeGetIssuer(connection);
        sigAlgName = nativeGetSigAlgName(connection);
        notBefore = ValidityDate.fourDigitYearToMillis(nativeGetNotBefore(connection));
        notAfter = ValidityDate.fourDigitYearToMillis(nativeGetNotAfter(connection));
        serialNumber = nativeGetSerialNumber(connection);
    }

    /** The certificate of a server that was refused, or null when it cannot be read. */
    static Certificate readOrNull(int connection) {
        try {
            return new ServerCertificate(connection);
        } catch (IOException e) {
            return null;
        }
    }

    public String getType() {
        return type;
    }

    public String getVersion() {
        return version;
    }

    public String getSubject() {
        return subject;
    }

    public String getIssuer() {
        return issuer;
    }

    public String getSigAlgName() {
        return sigAlgName;
    }

    public long getNotBefore() {
        return notBefore;
    }

    public long getNotAfter() {
        return notAfter;
    }

    public String getSerialNumber() {
        return serialNumber;
    }

    private static native String nativeGetType(int connection) throws IOException;

    private static native int nativeGetVersion(int connection) throws IOException;

    private static native String nativeGetSubject(int connection) throws IOException;

    private static native String nativeGetIssuer(int connection) throws IOException;

    private static native String nativeGetSigAlgName(int connection) throws IOException;

    private static native String nativeGetNotBefore(int connection) throws IOException;

    private static native String nativeGetNotAfter(int connection) throws IOException;

    private static native String nativeGetSerialNumber(int connection) throws IOException;
}
