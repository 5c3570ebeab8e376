import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Graphics;

/**
 * A full-screen blue Canvas (so that a test finds the LCD and gives it the keyboard) that
 * runs its work on a thread of its own once the first key is released.
 */
public class KeyedStart extends Canvas {
    private final Runnable work;
    private boolean done;

    public KeyedStart(Runnable work) {
        this.work = work;
        setFullScreenMode(true);
    }

    protected void paint(Graphics g) {
        g.setColor(0x0000FF);
        g.fillRect(0, 0, getWidth(), getHeight());
    }

    protected void keyReleased(int keyCode) {
        if (!done) {
            done = true;
            new Thread(work).start();
        }
    }
}
