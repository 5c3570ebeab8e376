import javax.microedition.midlet.MIDlet;

/**
 * A test MIDlet that does its work once, at its start, and reports on the console, where
 * the emulator test reads it: what run() prints, then "failed E" for a Throwable that ends
 * it, and "done" either way.
 */
public abstract class ConsoleRunMidlet extends MIDlet {
    protected void startApp() {
        try {
            run();
        } catch (Throwable e) {
            System.out.println("failed " + e);
        }
        System.out.println("done");
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    abstract void run() throws Exception;
}
