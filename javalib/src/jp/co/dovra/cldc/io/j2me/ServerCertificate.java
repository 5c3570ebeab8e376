package jp.co.dovra.cldc.io.j2me;

/** The server certificate of an HTTPS connection, read while the connection is open. */
public class ServerCertificate extends CertificateRecord {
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
        try {
            serialNumber = nativeGetSerialNumber(connection);
        } catch (java.io.IOException e) {
            serialNumber = null;
        }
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
