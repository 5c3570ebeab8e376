package javax.microedition.lcdui;

import java.util.Timer;
import java.util.TimerTask;

/**
 * Text that runs across a screen from right to left, half a line height a step; a
 * text that has left on the left comes back in from the right edge. The steps are
 * paced by a timer while a displayable that shows the ticker is on the screen.
 */
public class Ticker {
    static final int STEP_MILLIS = 150;
    private static Timer timer;

    private String string;
    private int offset = Integer.MIN_VALUE;
    private int contentWidth;
    private TimerTask task;
    private Displayable shownOn;

    public Ticker(String str) {
        setString(str);
    }

    public void setString(String str) {
        if (str == null) {
            throw new NullPointerException();
        }
        string = str;
        Displayable d = shownOn;
        if (d instanceof Screen) {
            ((Screen) d).contentsChanged();
        }
    }

    public String getString() {
        return string;
    }

    /** The text's x inside a content area of the given width. */
    synchronized int offset(int width) {
        contentWidth = width;
        if (offset == Integer.MIN_VALUE) {
            offset = width;
        }
        return offset;
    }

    /** One scroll step. */
    synchronized void step() {
        Font f = Item.font();
        int s = f.getHeight() / 2;
        int c = contentWidth;
        int next = offset - s;
        if (next < -f.stringWidth(string)) {
            next = c;
        } else if (next > c) {
            next = c;
        }
        offset = next;
    }

    synchronized void start(Displayable d) {
        shownOn = d;
        if (task != null) {
            return;
        }
        synchronized (Ticker.class) {
            if (timer == null) {
                timer = new Timer();
            }
        }
        task = new TimerTask() {
            public void run() {
                Displayable on = shownOn;
                if (on instanceof Screen && on.isShown() && offset != Integer.MIN_VALUE) {
                    step();
                    ((Screen) on).tickerStepped();
                }
            }
        };
        timer.schedule(task, STEP_MILLIS, STEP_MILLIS);
    }

    synchronized void stop(Displayable d) {
        if (shownOn != d) {
            return;
        }
        shownOn = null;
        if (task != null) {
            task.cancel();
            task = null;
        }
    }
}
