import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

import javax.microedition.io.Connector;
import javax.microedition.io.SecureConnection;
import javax.microedition.io.SecurityInfo;
import javax.microedition.io.SocketConnection;
import javax.microedition.midlet.MIDlet;
import javax.microedition.pki.Certificate;
import javax.microedition.pki.CertificateException;

/**
 * Opens ssl://HOST:PORT for each "KIND HOST:PORT" pair of its arguments and prints what an
 * application sees: the echo of the test's TLS server, the security information and the
 * server certificate, or the CertificateException of a refused server.
 */
public class SslMidlet extends MIDlet {
    private static String[] targets;

    public static void main(String[] args) throws Exception {
        targets = args;
        MIDlet.main(new String[] {"SslMidlet"});
    }

    protected void startApp() {
        for (int i = 0; i + 1 < targets.length; i += 2) {
            try {
                run(targets[i], "ssl://" + targets[i + 1]);
            } catch (CertificateException e) {
                Certificate c = e.getCertificate();
                System.out.println(targets[i] + ": CertificateException reason " + e.getReason() + " certificate "
                                   + (c == null ? "none" : c.getSubject()));
            } catch (Exception e) {
                System.out.println(targets[i] + ": " + e.getClass().getName());
            }
        }
        System.out.println("DONE");
        notifyDestroyed();
    }

    private void run(String kind, String url) throws IOException {
        SecureConnection c = (SecureConnection) Connector.open(url);
        if (kind.equals("leftopen")) {
            System.out.println(kind + ": left open");
            return;
        }
        if (!kind.equals("echo")) {
            Certificate certificate = c.getSecurityInfo().getServerCertificate();
            System.out.println(kind + ": open until " + certificate.getNotAfter() + " serial "
                               + certificate.getSerialNumber());
            c.close();
            return;
        }
        c.setSocketOption(SocketConnection.DELAY, 0);
        System.out.println(kind + ": delay " + c.getSocketOption(SocketConnection.DELAY) + " peer " + c.getAddress()
                           + " port " + (c.getPort() == Integer.parseInt(url.substring(url.lastIndexOf(':') + 1)))
                           + " local " + (c.getLocalPort() > 0));
        SecurityInfo info = c.getSecurityInfo();
        Certificate certificate = info.getServerCertificate();
        System.out.println(kind + ": " + info.getProtocolName() + " " + info.getProtocolVersion() + " "
                           + info.getCipherSuite());
        System.out.println(kind + ": subject " + certificate.getSubject() + ", issuer " + certificate.getIssuer());
        System.out.println(kind + ": " + certificate.getType() + " v" + certificate.getVersion() + " "
                           + certificate.getSigAlgName() + " serial " + certificate.getSerialNumber() + " valid "
                           + (certificate.getNotBefore() > 1577836800000L
                              && certificate.getNotAfter() > certificate.getNotBefore()));
        InputStream in = c.openInputStream();
        OutputStream out = c.openOutputStream();
        byte[] message = new byte[20000];
        for (int i = 0; i < message.length; i++) {
            message[i] = (byte) (i * 7 + i / 256);
        }
        System.arraycopy("hello over tls".getBytes(), 0, message, 0, 14);
        out.write(message);
        byte[] back = new byte[message.length];
        int got = 0;
        for (int n; got < back.length && (n = in.read(back, got, back.length - got)) > 0;) {
            got += n;
        }
        boolean same = got == message.length;
        for (int i = 0; same && i < got; i++) {
            same = back[i] == message[i];
        }
        System.out.println(kind + ": echo \"" + new String(back, 0, 14) + "\" " + got + " bytes same " + same);
        // The server answers "bye" with close_notify: the end of the stream.
        out.write("bye".getBytes());
        System.out.println(kind + ": after close_notify " + in.read());
        out.close();
        in.close();
        c.close();
        try {
            c.getSecurityInfo();
            System.out.println(kind + ": security info after close");
        } catch (IOException e) {
            System.out.println(kind + ": closed " + e.getMessage());
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
