import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.IOException;
import java.io.InterruptedIOException;
import java.io.OutputStream;
import java.util.Vector;

import javax.microedition.io.Connector;
import javax.microedition.io.HttpConnection;
import javax.microedition.io.HttpsConnection;
import javax.microedition.io.SecurityInfo;
import javax.microedition.midlet.MIDlet;
import javax.microedition.pki.Certificate;
import javax.microedition.pki.CertificateException;

/**
 * Fetches what the lines of the resource /urls.txt name ("KIND URL"), or the descriptor's
 * attributes "Http-Url-1", "Http-Url-2"... when it has them, and prints what an
 * application sees: status, header fields, body sizes and sums, security information,
 * and the exceptions of refused servers. Kind "agent" prints the User-Agent line that the
 * echo page sent back; kind "silent" opens with time-outs; kind "closed" closes the
 * connection from another thread while waiting for the answer; kind "largepost" POSTs
 * 70,000 bytes, a hundred of them one by one and the rest in pieces of 999; kinds that
 * end in "pieces" read the body in pieces of many sizes.
 */
public class HttpMidlet extends MIDlet {
    protected void startApp() {
        try {
            Vector lines = readLines();
            for (int i = 0; i < lines.size(); i++) {
                String line = (String) lines.elementAt(i);
                int space = line.indexOf(' ');
                run(line.substring(0, space), line.substring(space + 1));
            }
        } catch (Throwable t) {
            System.out.println("FAILED " + t);
        }
        System.out.println("DONE");
        notifyDestroyed();
    }

    private void run(String kind, String url) {
        if (kind.equals("closed")) {
            closeWhileReading(url);
            return;
        }
        HttpConnection c = null;
        try {
            c = (HttpConnection) (kind.equals("silent") ? Connector.open(url, Connector.READ_WRITE, true)
                                                        : Connector.open(url));
            if (kind.equals("post")) {
                c.setRequestMethod(HttpConnection.POST);
                c.setRequestProperty("Content-Type", "application/x-www-form-urlencoded");
                OutputStream out = c.openOutputStream();
                out.write("hello=world".getBytes());
                out.close();
            }
            if (kind.equals("largepost")) {
                c.setRequestMethod(HttpConnection.POST);
                OutputStream out = c.openOutputStream();
                byte[] body = new byte[70000];
                for (int i = 0; i < body.length; i++) {
                    body[i] = (byte) (i * 7 + 3);
                }
                for (int i = 0; i < 100; i++) {
                    out.write(body[i]);
                }
                for (int at = 100; at < body.length; at += 999) {
                    out.write(body, at, Math.min(999, body.length - at));
                }
                out.close();
            }
            System.out.println(kind + ": " + c.getResponseCode() + " " + c.getResponseMessage());
            if (kind.equals("redirect")) {
                System.out.println(kind + ": Location " + c.getHeaderField("Location"));
            }
            if (kind.equals("get")) {
                System.out.println(kind + ": X-Test " + c.getHeaderField("x-test") + ", type " + c.getType()
                                   + ", length " + c.getLength() + ", field 0 " + c.getHeaderFieldKey(0));
            }
            if (c instanceof HttpsConnection) {
                printSecurity(kind, ((HttpsConnection) c).getSecurityInfo());
            }
            if (kind.equals("agent")) {
                printAgent(kind, c.openInputStream());
            } else {
                printBody(kind, c.openInputStream(), kind.endsWith("pieces") ? PIECES : WHOLE);
            }
        } catch (CertificateException e) {
            System.out.println(kind + ": CertificateException reason " + e.getReason());
        } catch (InterruptedIOException e) {
            System.out.println(kind + ": InterruptedIOException " + e.getMessage());
        } catch (IOException e) {
            System.out.println(kind + ": IOException " + e.getMessage());
        } finally {
            try {
                if (c != null) {
                    c.close();
                }
            } catch (IOException e) {
                System.out.println(kind + ": close " + e);
            }
        }
    }

    /** Read sizes of the kinds that end in "pieces", in turn: below, at and above the stream's buffers. */
    private static final int[] PIECES = {1, 7, 8191, 8192, 8193, 32767, 32768, 32769, 65536, 100000};
    private static final int[] WHOLE = {65536};

    /** Reads in the sizes given, in turn, at offsets 0 to 3 of the buffer. */
    private static void printBody(String kind, InputStream in, int[] sizes) throws IOException {
        byte[] buffer = new byte[100003];
        long total = 0;
        int sum = 0;
        StringBuffer text = new StringBuffer();
        for (int r = 0, n; (n = in.read(buffer, r % 4, sizes[r % sizes.length])) > 0; r++) {
            for (int i = r % 4; i < r % 4 + n; i++) {
                sum = sum * 31 + (buffer[i] & 0xFF);
                if (text.length() < 40) {
                    text.append((char) (buffer[i] & 0xFF));
                }
            }
            total += n;
        }
        in.close();
        String shown = total <= 40 ? " \"" + text.toString().trim() + "\"" : " sum " + Integer.toHexString(sum);
        System.out.println(kind + ": body " + total + shown);
    }

    /** Another thread closes the connection while this one waits for the response. */
    private static void closeWhileReading(String url) {
        try {
            final HttpConnection c = (HttpConnection) Connector.open(url);
            Thread closer = new Thread() {
                public void run() {
                    try {
                        Thread.sleep(500);
                        c.close();
                        System.out.println("closed: the closer returned");
                    } catch (Exception e) {
                        System.out.println("closed: closer " + e);
                    }
                }
            };
            closer.start();
            try {
                System.out.println("closed: answered " + c.getResponseCode());
            } catch (IOException e) {
                System.out.println("closed: reader IOException " + e.getMessage());
            }
            closer.join();
        } catch (Exception e) {
            System.out.println("closed: FAILED " + e);
        }
    }

    private static void printAgent(String kind, InputStream in) throws IOException {
        StringBuffer text = new StringBuffer();
        for (int c; (c = in.read()) >= 0;) {
            text.append((char) c);
        }
        in.close();
        String sent = text.toString();
        int start = sent.indexOf("User-Agent:");
        String line = start < 0 ? "no User-Agent" : sent.substring(start, sent.indexOf('\r', start));
        System.out.println(kind + ": " + line);
    }

    private static void printSecurity(String kind, SecurityInfo info) {
        Certificate certificate = info.getServerCertificate();
        System.out.println(kind + ": " + info.getProtocolName() + " " + info.getProtocolVersion() + " "
                           + info.getCipherSuite());
        System.out.println(kind + ": subject " + certificate.getSubject() + ", issuer " + certificate.getIssuer());
        System.out.println(kind + ": " + certificate.getType() + " v" + certificate.getVersion() + " "
                           + certificate.getSigAlgName() + " serial " + certificate.getSerialNumber()
                           + " valid " + (certificate.getNotBefore() > 1577836800000L
                                          && certificate.getNotAfter() > certificate.getNotBefore()));
    }

    private Vector readLines() throws IOException {
        Vector lines = new Vector();
        for (int n = 1; getAppProperty("Http-Url-" + n) != null; n++) {
            lines.addElement(getAppProperty("Http-Url-" + n));
        }
        if (!lines.isEmpty()) {
            return lines;
        }
        InputStream in = getClass().getResourceAsStream("/urls.txt");
        InputStreamReader reader = new InputStreamReader(in);
        StringBuffer line = new StringBuffer();
        for (int c; (c = reader.read()) >= 0;) {
            if (c == '\n') {
                lines.addElement(line.toString());
                line.setLength(0);
            } else {
                line.append((char) c);
            }
        }
        return lines;
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
