import javax.microedition.midlet.MIDlet;

/** Prints the handset's character encoding as the application sees it. */
public class EncodingMidlet extends MIDlet {
    protected void startApp() {
        System.out.println("encoding=" + System.getProperty("microedition.encoding"));
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
