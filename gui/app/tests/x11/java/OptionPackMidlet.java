import javax.microedition.io.Connector;
import javax.microedition.midlet.MIDlet;

/**
 * A handset application that reaches for optional APIs at its start and prints what it
 * got: for each connection of an option pack's API, "SCHEME: " with the class of what
 * Connector.open returned or threw, and for what it threw "SCHEME message: " with its
 * message; "internal: " with what Class.forName of a class
 * that only implements the platform gave; then "location: " with the class of the
 * Location API's provider, or of what using that API threw.
 */
public class OptionPackMidlet extends MIDlet {
    private static final String[] CONNECTIONS = {
        "sms://+5550100:5000", "cbs://:5000", "btspp://localhost:0123456789ABCDEF0123456789ABCDEF",
        "btl2cap://localhost:0123456789ABCDEF0123456789ABCDEF", "btgoep://localhost:0123456789ABCDEF0123456789ABCDEF",
        "obex:/irclient", "camera:", "vvideo:", "barcode:", "television:", "file:///data/a.txt", "phoneto:0123",
        "url:http://localhost/", "urls:https://localhost/", "quorsipmsg://:5060",
    };

    protected void startApp() {
        for (int i = 0; i < CONNECTIONS.length; i++) {
            String url = CONNECTIONS[i];
            String scheme = url.substring(0, url.indexOf(':'));
            try {
                Object connection = Connector.open(url);
                System.out.println(scheme + ": " + connection.getClass().getName());
            } catch (Throwable t) {
                System.out.println(scheme + ": " + t.getClass().getName());
                System.out.println(scheme + " message: " + t.getMessage());
            }
        }
        try {
            System.out.println("internal: " + Class.forName("com.ombrel.security.DefaultPermission").getName());
        } catch (Throwable t) {
            System.out.println("internal: " + t.getClass().getName());
        }
        try {
            System.out.println("location: " + Locating.provider());
        } catch (Throwable t) {
            System.out.println("location: " + t.getClass().getName());
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    /** Apart, so that only a call here needs the Location API's classes. */
    static final class Locating {
        static String provider() throws Exception {
            javax.microedition.location.LocationProvider provider =
                    javax.microedition.location.LocationProvider.getInstance(null);
            return provider == null ? "present, no provider" : "present";
        }
    }
}
