import javax.microedition.midlet.MIDlet;

/** The suite's second MIDlet, started by the alarm AlarmClock sets for it. */
public class AlarmBell extends MIDlet {
    protected void startApp() {
        System.out.println("the bell rang");
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
