package javax.microedition.midlet;

/**
 * A MIDlet. The VM host starts "javax.microedition.midlet.MIDlet" as the main class
 * with the MIDlet's class name as its argument; main creates it and starts it.
 */
public abstract class MIDlet {
    protected MIDlet() {
    }

    protected abstract void startApp() throws MIDletStateChangeException;

    protected abstract void pauseApp();

    protected abstract void destroyApp(boolean unconditional) throws MIDletStateChangeException;

    /** The MIDlet has ended: the run ends with it. */
    public final void notifyDestroyed() {
        notifyDestroyed0();
    }

    private static native void notifyDestroyed0();

    public final void notifyPaused() {
    }

    public final String getAppProperty(String key) {
        return null;
    }

    public static void main(String[] args) throws Exception {
        MIDlet midlet = (MIDlet) Class.forName(args[0]).newInstance();
        midlet.startApp();
    }
}
