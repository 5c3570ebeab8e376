import javax.microedition.midlet.MIDlet;

/**
 * M3gLoads in the handset: the loads over HTTP from the server that the descriptor's
 * "M3g-Origin" names, "M3g-Times" times each; then "DONE".
 */
public class M3gLoadsMidlet extends MIDlet implements Runnable {
    protected void startApp() {
        new Thread(this).start();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    public void run() {
        try {
            M3gLoads.http(getAppProperty("M3g-Origin"), Integer.parseInt(getAppProperty("M3g-Times")));
        } catch (Throwable t) {
            System.out.println("FAILED " + t);
        }
        System.out.println("DONE");
        notifyDestroyed();
    }
}
