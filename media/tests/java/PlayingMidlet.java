import javax.microedition.midlet.MIDlet;

/**
 * A test MIDlet that plays its steps on a thread of its own, then prints its closing
 * line and ends itself; a step that throws is printed as "failed: ..." before it.
 */
public abstract class PlayingMidlet extends MIDlet {
    private final String doneLine;

    protected PlayingMidlet(String doneLine) {
        this.doneLine = doneLine;
    }

    protected void startApp() {
        new Thread() {
            public void run() {
                try {
                    play();
                } catch (Exception e) {
                    System.out.println("failed: " + e);
                }
                System.out.println(doneLine);
                notifyDestroyed();
            }
        }.start();
    }

    protected abstract void play() throws Exception;

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
