import java.io.InputStream;
import javax.microedition.io.Connector;
import javax.microedition.io.HttpConnection;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;

/**
 * Content larger than a third of the heap through Manager.createPlayer(InputStream): the
 * stream of "<url>" (an HTTP connection's, which announces no length to the stream) or of
 * a JAR resource, played to a prefetched player; prints its duration or the failure.
 */
public class LargeContent {
    public static void main(String[] args) throws Exception {
        String source = args[0];
        try {
            InputStream in;
            HttpConnection http = null;
            if (source.startsWith("http:")) {
                http = (HttpConnection) Connector.open(source);
                in = http.openInputStream();
            } else {
                in = LargeContent.class.getResourceAsStream(source);
            }
            Player p = Manager.createPlayer(in, args[1]);
            in.close();
            if (http != null) {
                http.close();
            }
            p.prefetch();
            System.out.println("duration " + p.getDuration());
            p.close();
        } catch (Throwable t) {
            System.out.println("failed: " + t);
        }
    }
}
