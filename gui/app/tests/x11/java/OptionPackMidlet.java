import javax.microedition.io.Connector;
import javax.microedition.midlet.MIDlet;

/**
 * A handset application that reaches for two optional APIs at its start and prints what it
 * got: "sms: " with the class of what Connector.open("sms://...") returned or threw, then
 * "location: " with the class of the Location API's provider, or of what using that API
 * threw.
 */
public class OptionPackMidlet extends MIDlet {
    protected void startApp() {
        try {
            Object connection = Connector.open("sms://+5550100:5000");
            System.out.println("sms: " + connection.getClass().getName());
        } catch (Throwable t) {
            System.out.println("sms: " + t.getClass().getName());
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
