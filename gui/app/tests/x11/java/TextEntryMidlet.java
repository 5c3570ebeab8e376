import com.nuvix.system.PlatformEventHandler;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.TextBox;
import javax.microedition.lcdui.TextField;
import javax.microedition.midlet.MIDlet;

/**
 * A handset application whose screen is blue until a key is pressed, then an empty text
 * box. It prints every platform event that reaches it and the box's text once that
 * changes; the screen turns green when the text becomes "mofi" with no platform event
 * having come, red when it becomes anything else.
 */
public class TextEntryMidlet extends MIDlet {
    private static final String EXPECTED = "mofi";
    private volatile boolean disturbed;
    private TextBox box;

    protected void startApp() {
        if (box != null) {
            return;
        }
        PlatformEventHandler.setHandler(new PlatformEventHandler() {
            public void handlePlatformEvent(int type, int value) {
                System.out.println("platform event " + type + " " + value);
                disturbed = true;
            }
        });
        box = new TextBox("Text", "", 32, TextField.ANY);
        final Display display = Display.getDisplay(this);
        display.setCurrent(new Colour(0x0000FF, true, display));
        new Thread() {
            public void run() {
                String last = "";
                while (true) {
                    String now = box.getString();
                    if (!now.equals(last)) {
                        last = now;
                        System.out.println("text " + now);
                        boolean passed = now.equals(EXPECTED) && !disturbed;
                        display.setCurrent(new Colour(passed ? 0x00FF00 : 0xFF0000, false, display));
                        return;
                    }
                    try {
                        Thread.sleep(100);
                    } catch (InterruptedException e) {
                        return;
                    }
                }
            }
        }.start();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    private final class Colour extends Canvas {
        private final int rgb;
        private final boolean first;
        private final Display display;

        Colour(int rgb, boolean first, Display display) {
            this.rgb = rgb;
            this.first = first;
            this.display = display;
        }

        protected void paint(Graphics g) {
            g.setColor(rgb);
            g.fillRect(0, 0, getWidth(), getHeight());
        }

        protected void keyPressed(int keyCode) {
            System.out.println("key " + keyCode);
            if (first) {
                display.setCurrent(box);
            }
        }
    }
}
