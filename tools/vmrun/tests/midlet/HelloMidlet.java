import javax.microedition.midlet.MIDlet;

// A MIDlet that prints from its constructor and startApp, leaves a thread asleep
// and ends itself.
public class HelloMidlet extends MIDlet {
    static {
        System.out.println("HelloMidlet loaded");
    }

    public HelloMidlet() {
        System.out.println("HelloMidlet constructed");
    }

    protected void startApp() {
        System.out.println("startApp");
        new Thread() {
            public void run() {
                try {
                    Thread.sleep(60000);
                } catch (InterruptedException e) {
                }
                System.out.println("sleeper ran on");
            }
        }.start();
        notifyDestroyed();
        System.out.println("after notifyDestroyed");
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
        System.out.println("destroyApp");
    }
}
