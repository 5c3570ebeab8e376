import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * A handset application that fails. Its descriptor's Fail-In attribute names the call
 * that throws: "startApp", "pauseApp" or "destroyApp" throw an Error, and the same names
 * followed by " RuntimeException" throw a RuntimeException. Otherwise it prints
 * "startApp", its screen is blue and its key handler throws: a NullPointerException on
 * the first press, an Error on the second; the third press turns the screen green, which
 * it can only reach when the event thread lived through both.
 */
public class FailingMidlet extends MIDlet {
    protected void startApp() {
        failIfNamed("startApp");
        System.out.println("startApp");
        Display.getDisplay(this).setCurrent(new Presses());
    }

    protected void pauseApp() {
        System.out.println("pauseApp");
        failIfNamed("pauseApp");
    }

    protected void destroyApp(boolean unconditional) {
        System.out.println("destroyApp " + unconditional);
        failIfNamed("destroyApp");
    }

    private void failIfNamed(String call) {
        String failIn = getAppProperty("Fail-In");
        if (failIn == null || !failIn.startsWith(call)) {
            return;
        }
        if (failIn.endsWith(" RuntimeException")) {
            throw new RuntimeException(call + " fails on purpose");
        }
        throw new Error(call + " fails on purpose");
    }

    static class Presses extends Canvas {
        private int presses;

        protected void paint(Graphics g) {
            g.setColor(presses >= 3 ? 0x00FF00 : 0x0000FF);
            g.fillRect(0, 0, getWidth(), getHeight());
        }

        protected void keyPressed(int keyCode) {
            ++presses;
            System.out.println("press " + presses);
            if (presses == 1) {
                String missing = null;
                missing.length();
            } else if (presses == 2) {
                throw new Error("the handler fails on purpose");
            }
            repaint();
        }
    }
}
