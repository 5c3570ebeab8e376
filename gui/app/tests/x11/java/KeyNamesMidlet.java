import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * A blue canvas that prints, for each key it gets, "key CODE name NAME action ACTION" from
 * getKeyName and getGameAction, or what either of them threw in place of its answer.
 */
public class KeyNamesMidlet extends MIDlet {
    protected void startApp() {
        Display.getDisplay(this).setCurrent(new Keys());
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    static class Keys extends Canvas {
        protected void paint(Graphics g) {
            g.setColor(0x0000FF);
            g.fillRect(0, 0, getWidth(), getHeight());
        }

        protected void keyPressed(int keyCode) {
            String name;
            try {
                name = getKeyName(keyCode);
            } catch (RuntimeException e) {
                name = e.getClass().getName();
            }
            String action;
            try {
                action = String.valueOf(getGameAction(keyCode));
            } catch (RuntimeException e) {
                action = e.getClass().getName();
            }
            System.out.println("key " + keyCode + " name " + name + " action " + action);
        }
    }
}
