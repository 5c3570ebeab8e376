package jp.co.dovra.cldc.io.j2me.securesocket;

import java.io.IOException;

import javax.microedition.pki.Certificate;

import jp.co.dovra.cldc.io.j2me.CertificateRecord;
import jp.co.dovra.cldc.io.j2me.ValidityDate;

/** The server certificate of a secure connection, read at once while the connection is open. */
public class ServerCertificate extends CertificateRecord {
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

    private static native String nativeGetType(int connection) throws IOException;

    private static native int nativeGetVersion(int connection) throws IOException;

    private static native String nativeGetSubject(int connection) throws IOException;

    private static native String nativeGetIssuer(int connection) throws IOException;

    private static native String nativeGetSigAlgName(int connection) throws IOException;

    private static native String nativeGetNotBefore(int connection) throws IOException;

    private static native String nativeGetNotAfter(int connection) throws IOException;

    private static native String nativeGetSerialNumber(int connection) throws IOException;
}
