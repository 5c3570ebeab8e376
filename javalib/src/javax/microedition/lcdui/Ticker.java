package javax.microedition.lcdui;

import java.util.Timer;
import java.util.TimerTask;

/**
 * Text that runs across a screen from right to left, drawn and moved by the toolkit's
 * ticker (TickerView): it starts at the left edge, moves half a line height a step, and
 * a text that has left on the left comes back in from the right edge. The steps are
 * paced by a timer while a displayable that shows the ticker is on the screen.
 */
public class Ticker {
    static final int STEP_MILLIS = 150;
    private static Timer timer;

    private String string;
    private int steps;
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

    /** How many scroll steps the ticker has taken; the toolkit tickers showing it follow. */
    synchronized int steps() {
        return steps;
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
                if (on instanceof Screen && on.isShown()) {
                    synchronized (Ticker.this) {
                        ++steps;
                    }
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
