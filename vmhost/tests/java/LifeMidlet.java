import javax.microedition.io.ConnectionNotFoundException;
import javax.microedition.midlet.MIDlet;

/**
 * Reports every life-cycle call and reads attributes from the descriptor and the manifest.
 * The start count is static: a VM run that begins from a clean state counts from 1 again.
 */
public class LifeMidlet extends MIDlet {
    private static int starts;

    protected void startApp() {
        starts++;
        System.out.println("startApp " + starts);
        if (starts == 1) {
            System.out.println("Greeting=" + getAppProperty("Greeting"));
            System.out.println("Built-By=" + getAppProperty("Built-By"));
            System.out.println("Made-With=" + getAppProperty("Made-With"));
            System.out.println("Missing=" + getAppProperty("Missing"));
        }
    }

    protected void pauseApp() {
        System.out.println("pauseApp");
    }

    protected void destroyApp(boolean unconditional) {
        System.out.println("destroyApp " + unconditional);
    }

    /** Never called: a MIDlet that catches the exception platformRequest declares must compile. */
    boolean openBrowser(String url) {
        try {
            return platformRequest(url);
        } catch (ConnectionNotFoundException e) {
            return false;
        }
    }
}
