import javax.microedition.io.Connector;
import javax.microedition.io.HttpConnection;
import javax.microedition.lcdui.Display;
import javax.microedition.midlet.MIDlet;

/**
 * An untrusted MIDlet whose key handler starts a thread that opens the descriptor's
 * "Peer-URL" at once, while the key that started it may still be held. The screen is
 * blue until the first open, green after each answered one, red after a failed one.
 */
public class KeyQuestionMidlet extends MIDlet {
    private final Screen screen = new Screen();
    private boolean opening;

    protected void startApp() {
        Display.getDisplay(this).setCurrent(screen);
    }

    synchronized void keyed() {
        if (opening) {
            return;
        }
        opening = true;
        new Thread(new Runnable() {
            public void run() {
                open();
            }
        }).start();
    }

    private void open() {
        try {
            HttpConnection c = (HttpConnection) Connector.open(getAppProperty("Peer-URL"));
            System.out.println("answer " + c.getResponseCode());
            c.close();
            screen.show(0x00FF00);
        } catch (Throwable t) {
            System.out.println(t.toString());
            screen.show(0xFF0000);
        }
        synchronized (this) {
            opening = false;
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    class Screen extends ColourCanvas {
        protected void keyPressed(int keyCode) {
            keyed();
        }
    }
}
