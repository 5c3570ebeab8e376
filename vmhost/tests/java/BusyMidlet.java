import javax.microedition.midlet.MIDlet;

/** Computes in startApp without ever returning or waiting. */
public class BusyMidlet extends MIDlet {
    protected void startApp() {
        System.out.println("busy");
        int turns = 0;
        for (;;) {
            turns = turns * 31 + 7;
        }
    }

    protected void pauseApp() {
        System.out.println("pauseApp");
    }

    protected void destroyApp(boolean unconditional) {
        System.out.println("destroyApp " + unconditional);
    }
}
