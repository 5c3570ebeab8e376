import javax.microedition.midlet.MIDlet;

/** Fails in startApp: the host destroys it at once. */
public class ThrowingMidlet extends MIDlet {
    protected void startApp() {
        System.out.println("startApp");
        throw new IllegalStateException("boom");
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
        System.out.println("destroyApp " + unconditional);
    }
}
