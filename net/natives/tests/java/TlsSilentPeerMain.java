import javax.microedition.io.Connector;
import javax.microedition.io.HttpConnection;

/**
 * Opens args[0], an ssl:// or https:// URL of a server that takes the TCP connection and
 * then never answers the TLS handshake or breaks it off (for https the handshake comes
 * with the request), and prints "ASKING", then "failed" and the exception, or "opened".
 */
public class TlsSilentPeerMain {
    public static void main(String[] args) throws Exception {
        System.out.println("ASKING");
        try {
            Object c = Connector.open(args[0]);
            if (c instanceof HttpConnection) {
                System.out.println("status " + ((HttpConnection) c).getResponseCode());
            }
            System.out.println("opened");
        } catch (Exception e) {
            System.out.println("failed " + e);
        }
    }
}
