import javax.microedition.midlet.MIDlet;

/**
 * Runs the use of a platform class that the descriptor's "Use" attribute names (a nested
 * class of PlatformClassUses): the class is loaded only then, after "startApp".
 */
public class PlatformClassMidlet extends MIDlet {
    protected void startApp() {
        System.out.println("startApp");
        try {
            ((Runnable) Class.forName("PlatformClassUses$" + getAppProperty("Use")).newInstance()).run();
            System.out.println("used");
        } catch (Throwable t) {
            System.out.println(t.toString());
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
