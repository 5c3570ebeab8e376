import javax.microedition.midlet.MIDlet;

/**
 * Prints what the permission question reads of the life cycle in the MIDlet's constructor,
 * in startApp, in a method startApp calls and in a thread startApp starts, then ends.
 */
public class AppStateMidlet extends MIDlet {
    public AppStateMidlet() {
        System.out.println("constructor " + AppStateProbe.state());
    }

    protected void startApp() {
        System.out.println("startApp " + AppStateProbe.state());
        deeper();
        Thread other = new Thread() {
            public void run() {
                System.out.println("thread " + AppStateProbe.state());
            }
        };
        other.start();
        try {
            other.join();
        } catch (InterruptedException e) {
        }
        notifyDestroyed();
    }

    private void deeper() {
        System.out.println("called from startApp " + AppStateProbe.state());
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
