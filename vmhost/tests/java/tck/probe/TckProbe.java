import javax.microedition.midlet.MIDlet;

/** A test application of the test-kit server: says which one it is, from its descriptor. */
public class TckProbe extends MIDlet {
    protected void startApp() {
        System.out.println("test " + getAppProperty("Probe-Name") + " ran");
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
