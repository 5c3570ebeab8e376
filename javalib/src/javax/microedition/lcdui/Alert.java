package javax.microedition.lcdui;

import com.ombrel.wex.WexAlert;
import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexGauge;
import com.ombrel.wex.WexKeyEvent;

import java.util.Timer;
import java.util.TimerTask;
import java.util.Vector;

/**
 * A screen that tells the user something, drawn by the toolkit's alert: title and
 * ticker on top, then its image (centred), its text and an optional non-interactive
 * gauge one below the other; up and down scroll a long text 12 pixels a key. Without commands of its own it has DISMISS_COMMAND. A timed alert
 * (not FOREVER, at most one command) is dismissed when its time is up; dismissing
 * without a listener of the application's shows the displayable that comes next.
 */
public class Alert extends Screen {
    public static final int FOREVER = -2;
    public static final Command DISMISS_COMMAND = new Command("Done", Command.OK, 0);

    static final int DEFAULT_TIMEOUT = 2000;
    static final int SCROLL_STEP = 12;
    private static Timer timer;

    private String string;
    private Image image;
    private AlertType type;
    private int timeout = DEFAULT_TIMEOUT;
    private Gauge indicator;
    private CommandListener userListener;
    private TimerTask timeoutTask;
    private TimerTask gaugeTask;
    Displayable next;
    // The toolkit's alert that draws this one, with the ticker and gauge that mirror
    // lcdui's; made at the first paint after showing, dropped when hidden.
    private WexAlert wex;
    private final TickerView tickerView = new TickerView();
    private WexGauge wexGauge;

    public Alert(String title) {
        this(title, null, null, null);
    }

    public Alert(String title, String alertText, Image alertImage, AlertType alertType) {
        setTitle(title);
        string = alertText;
        setImage(alertImage);
        type = alertType;
    }

    public int getDefaultTimeout() {
        return DEFAULT_TIMEOUT;
    }

    public int getTimeout() {
        return timeout;
    }

    public void setTimeout(int time) {
        if (time <= 0 && time != FOREVER) {
            throw new IllegalArgumentException();
        }
        timeout = time;
        if (isShown()) {
            startTimeout();
        }
    }

    public AlertType getType() {
        return type;
    }

    public void setType(AlertType type) {
        this.type = type;
    }

    public String getString() {
        return string;
    }

    public void setString(String str) {
        string = str;
        contentsChanged();
    }

    public Image getImage() {
        return image;
    }

    public void setImage(Image img) {
        image = img != null && img.isMutable() ? Image.createImage(img) : img;
        contentsChanged();
    }

    public void setIndicator(Gauge indicator) {
        if (indicator != null) {
            if (indicator.owner != null && indicator.owner != this || indicator.isInteractive()
                    || !indicator.commands.isEmpty() || indicator.commandListener != null
                    || indicator.label != null || indicator.getLayout() != Item.LAYOUT_DEFAULT) {
                throw new IllegalArgumentException();
            }
        }
        if (this.indicator != null) {
            this.indicator.owner = null;
        }
        this.indicator = indicator;
        if (indicator != null) {
            indicator.owner = this;
        }
        contentsChanged();
    }

    public Gauge getIndicator() {
        return indicator;
    }

    public void addCommand(Command cmd) {
        if (cmd == DISMISS_COMMAND) {
            return;
        }
        super.addCommand(cmd);
        contentsChanged();
    }

    public void removeCommand(Command cmd) {
        if (cmd == DISMISS_COMMAND) {
            return;
        }
        super.removeCommand(cmd);
    }

    public void setCommandListener(CommandListener l) {
        userListener = l;
    }

    void setNext(Displayable d) {
        next = d;
    }

    Vector allCommands() {
        Vector own = super.allCommands();
        if (!own.isEmpty()) {
            return own;
        }
        Vector dismiss = new Vector();
        dismiss.addElement(DISMISS_COMMAND);
        return dismiss;
    }

    /** Timed: not FOREVER and at most one command. */
    boolean isTimed() {
        return timeout != FOREVER && super.allCommands().size() <= 1;
    }

    void invokeCommand(Command c) {
        CommandListener l = userListener;
        if (l != null) {
            l.commandAction(c, this);
        } else {
            dismiss();
        }
    }

    private void dismiss() {
        Display d = display;
        Displayable n = next;
        if (d != null && n != null && isShown()) {
            d.setCurrent(n);
        }
    }

    private static synchronized Timer timer() {
        if (timer == null) {
            timer = new Timer();
        }
        return timer;
    }

    private synchronized void startTimeout() {
        if (timeoutTask != null) {
            timeoutTask.cancel();
            timeoutTask = null;
        }
        if (!isTimed()) {
            return;
        }
        final Display d = display;
        timeoutTask = new TimerTask() {
            public void run() {
                d.callSerially(new Runnable() {
                    public void run() {
                        if (isShown()) {
                            invokeCommand(DISMISS_COMMAND);
                        }
                    }
                });
            }
        };
        timer().schedule(timeoutTask, timeout);
    }

    void showNotifyInternal() {
        super.showNotifyInternal();
        dropToolkitAlert();
        AlertType t = type;
        if (t != null && display != null) {
            t.playSound(display);
        }
        startTimeout();
        synchronized (this) {
            gaugeTask = new TimerTask() {
                public void run() {
                    Gauge g = indicator;
                    if (g != null) {
                        g.stepIndefinite();
                    }
                }
            };
            timer().schedule(gaugeTask, Ticker.STEP_MILLIS, Ticker.STEP_MILLIS);
        }
    }

    void hideNotifyInternal() {
        super.hideNotifyInternal();
        dropToolkitAlert();
        synchronized (this) {
            if (timeoutTask != null) {
                timeoutTask.cancel();
                timeoutTask = null;
            }
            if (gaugeTask != null) {
                gaugeTask.cancel();
                gaugeTask = null;
            }
        }
    }

    /** Keys up and down scroll the toolkit alert (it is active while shown). */
    void bodyKey(int kind, int keyCode, int action) {
        if ((kind == 0 || kind == 2) && (action == Canvas.UP || action == Canvas.DOWN)) {
            synchronized (this) {
                WexAlert a = wex;
                if (a != null) {
                    a.processKeyEvent(kind == 0 ? WexKeyEvent.CLICKED : WexKeyEvent.REPEATED,
                            action == Canvas.UP ? WexKeyEvent.KEY_UP : WexKeyEvent.KEY_DOWN, '\0');
                }
            }
            contentsChanged();
        }
    }

    void paintBody(Graphics g, int top, int width, int height) {
    }

    /** The toolkit alert sets the arrows as it paints. */
    void showArrows() {
    }

    boolean paintsOwnHeader() {
        return false;  // the toolkit's alert draws its ticker
    }

    // The toolkit draws the whole alert; the white fill before it is also the drawing
    // call that hands the clip to the native context the toolkit draws on.
    void paintContent(Graphics g, int width, int height) {
        synchronized (this) {
            update(width).paint(g._nId);
        }
    }

    /** The toolkit alert brought up to this alert's title, ticker, image, text and gauge. */
    private WexAlert update(int width) {
        WexAlert a = wex;
        if (a == null) {
            WexComponent.nativeUIGraphicsInit();  // the toolkit's screen size, as the display has it now
            a = new WexAlert(0);
            a.setSize(width, Display.screenHeight());  // it takes the screen's size whatever it is given
            a.setState(WexComponent.FOCUSED);
            wex = a;
        }
        a.setTitle(getTitle());
        Ticker t = getTicker();
        if (t == null) {
            a.setTicker(null);
        } else {
            a.setTicker(tickerView.sync(t));
        }
        Image img = image;
        if (img == null) {
            a.setImage(-1);
        } else if (img.isOffScreen) {
            a.setOffScreen(img._nId);
        } else {
            a.setImage(img._nId);
        }
        a.setMessage(string);
        Gauge gauge = indicator;
        if (gauge == null) {
            a.setGauge(null);
        } else {
            if (wexGauge == null) {
                wexGauge = new WexGauge(0);
            }
            gauge.syncTo(wexGauge);
            a.setGauge(wexGauge);
        }
        return a;
    }

    /** The toolkit components go when the alert is hidden; the next showing starts unscrolled. */
    private synchronized void dropToolkitAlert() {
        if (wex != null) {
            wex.setTicker(null);
            wex.setGauge(null);
            wex.dispose();
            wex = null;
        }
        tickerView.dispose();
        if (wexGauge != null) {
            wexGauge.dispose();
            wexGauge = null;
        }
    }
}
