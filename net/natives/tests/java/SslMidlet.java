import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.util.Vector;

import javax.microedition.io.Connector;
import javax.microedition.io.SecureConnection;
import javax.microedition.io.SecurityInfo;
import javax.microedition.io.SocketConnection;
import javax.microedition.midlet.MIDlet;
import javax.microedition.pki.Certificate;
import javax.microedition.pki.CertificateException;

/**
 * Opens ssl://HOST:PORT for each "KIND HOST:PORT" pair of its arguments (or of the
 * descriptor's attributes "Ssl-Target-1", "Ssl-Target-2"..., each "KIND HOST:PORT", when
 * installed) and prints what an application sees: the echo of the test's TLS server, the
 * security information and the server certificate, or the CertificateException of a
 * refused server. Kind "exchange" sends a line and prints the line the server answers.
 */
public class SslMidlet extends MIDlet {
    private static String[] targets;

    public static void main(String[] args) throws Exception {
        targets = args;
        MIDlet.main(new String[] {"SslMidlet"});
    }

    protected void startApp() {
        if (targets == null) {
            targets = descriptorTargets();
        }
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

    private String[] descriptorTargets() {
        Vector pairs = new Vector();
        for (int n = 1; getAppProperty("Ssl-Target-" + n) != null; n++) {
            String target = getAppProperty("Ssl-Target-" + n);
            int space = target.indexOf(' ');
            pairs.addElement(target.substring(0, space));
            pairs.addElement(target.substring(space + 1));
        }
        String[] list = new String[pairs.size()];
        pairs.copyInto(list);
        return list;
    }

    private void run(String kind, String url) throws IOException {
        SecureConnection c = (SecureConnection) Connector.open(url);
        if (kind.equals("exchange")) {
            exchange(kind, c);
            return;
        }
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

    private void exchange(String kind, SecureConnection c) throws IOException {
        Certificate certificate = c.getSecurityInfo().getServerCertificate();
        System.out.println(kind + ": subject " + certificate.getSubject() + ", issuer " + certificate.getIssuer());
        OutputStream out = c.openOutputStream();
        InputStream in = c.openInputStream();
        out.write("hello over tls\n".getBytes());
        out.flush();
        System.out.println(kind + ": read \"" + Lines.read(in) + "\"");
        out.close();
        in.close();
        c.close();
        System.out.println(kind + ": closed");
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
