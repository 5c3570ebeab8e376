import javax.microedition.io.Connection;
import javax.microedition.io.Connector;
import javax.microedition.midlet.MIDlet;

/**
 * Opens protected connections one after another and says how each went: a socket to the
 * test's peer (asked twice: once allowed this time, once for the session), the socket
 * again and a datagram of the same function group (no question), and a serial port
 * (asked: never) twice.
 */
public class PermissionMidlet extends MIDlet {
    protected void startApp() {
        String port = getAppProperty("Peer-Port");
        String peer = "socket://127.0.0.1:" + port;
        open("once", peer);
        open("session", peer);
        open("again", peer);
        open("datagram", "datagram://127.0.0.1:" + port);
        open("comm", "comm:COM0;baudrate=9600");
        open("comm again", "comm:COM0;baudrate=9600");
        System.out.println("checkPermission " + checkPermission("javax.microedition.io.Connector.comm") + " "
                + checkPermission("javax.microedition.io.Connector.socket"));
        notifyDestroyed();
    }

    private static void open(String what, String name) {
        try {
            Connection c = Connector.open(name);
            System.out.println(what + " opened");
            c.close();
        } catch (SecurityException e) {
            System.out.println(what + " SecurityException");
        } catch (Exception e) {
            System.out.println(what + " " + e.getClass().getName());
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
