package jp.co.dovra.cldc.io.j2me;

import javax.microedition.pki.Certificate;

/** The server certificate of an HTTPS connection, read while the connection is open. */
public class ServerCertificate implements Certificate {
    private final String type;
    private final String version;
    private final String subject;
    private final String issuer;
    private final String sigAlgName;
    private final long notBefore;
    private final long notAfter;
    private final String serialNumber;

    ServerCertificate(int connection) {
        type = nativeGetType(connection);
        int v = nativeGetVersion(connection);
        version = v < 0 ? null : String.valueOf(v);
        subject = nativeGetSubject(connection);
        issuer = nativeGetIssuer(connection);
        sigAlgName = nativeGetSigAlgName(connection);
        ValidityDate date = new ValidityDate();
        notBefore = nativeGetNotBefore(connection, date) > 0 ? date.toMillis() : 0;
        date = new ValidityDate();
        notAfter = nativeGetNotAfter(connection, date) > 0 ? date.toMillis() : 0;
        String serial;
        try {
            serial = nativeGetSerialNumber(connection);
        } catch (java.io.IOException e) {
            serial = null;
        }
        serialNumber = serial;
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

    private static native String nativeGetType(int connection);

    private static native String nativeGetSubject(int connection);

    private static native String nativeGetIssuer(int connection);

    private static native String nativeGetSigAlgName(int connection);

    private static native int nativeGetVersion(int connection);

    private static native int nativeGetNotBefore(int connection, ValidityDate date);

    private static native int nativeGetNotAfter(int connection, ValidityDate date);

    private static native String nativeGetSerialNumber(int connection) throws java.io.IOException;
}
