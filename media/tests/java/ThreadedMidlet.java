import javax.microedition.midlet.MIDlet;

/** A test MIDlet whose steps run on a thread of their own; a step that throws is printed as "<name> failed: ...". */
public abstract class ThreadedMidlet extends MIDlet {
    private final String name;

    protected ThreadedMidlet(String name) {
        this.name = name;
    }

    protected void startApp() {
        new Thread() {
            public void run() {
                try {
                    steps();
                } catch (Throwable t) {
                    System.out.println(name + " failed: " + t);
                }
            }
        }.start();
    }

    protected abstract void steps() throws Exception;

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
