import javax.microedition.io.Connection;
import javax.microedition.io.Connector;
import javax.microedition.io.PushRegistry;
import javax.microedition.midlet.MIDlet;

/**
 * A trusted suite whose network and auto-invocation permissions restrict each other:
 * opens a socket to the test's peer, then registers an alarm an hour ahead, and says
 * how both went and what checkPermission answers afterwards.
 */
public class RestrictedMidlet extends MIDlet {
    private static final String SOCKET = "javax.microedition.io.Connector.socket";
    private static final String PUSH = "javax.microedition.io.PushRegistry";

    protected void startApp() {
        try {
            Connection c = Connector.open("socket://127.0.0.1:" + getAppProperty("Peer-Port"));
            System.out.println("socket opened");
            c.close();
        } catch (SecurityException e) {
            System.out.println("socket SecurityException");
        } catch (Exception e) {
            System.out.println("socket " + e);
        }
        try {
            PushRegistry.registerAlarm("RestrictedMidlet", System.currentTimeMillis() + 3600000L);
            System.out.println("alarm registered");
        } catch (SecurityException e) {
            System.out.println("alarm SecurityException");
        } catch (Exception e) {
            System.out.println("alarm " + e);
        }
        System.out.println("checkPermission " + checkPermission(SOCKET) + " " + checkPermission(PUSH));
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
