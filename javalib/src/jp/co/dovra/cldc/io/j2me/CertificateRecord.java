package jp.co.dovra.cldc.io.j2me;

import javax.microedition.pki.Certificate;

/**
 * A server certificate as read from a connection's natives: the fields are taken once,
 * by the subclass of each connection kind (HTTPS, ssl), and never change afterwards.
 */
public abstract class CertificateRecord implements Certificate {
    protected String type;
    protected String version;
    protected String subject;
    protected String issuer;
    protected String sigAlgName;
    protected long notBefore;
    protected long notAfter;
    protected String serialNumber;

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
}
