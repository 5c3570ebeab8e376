package javax.microedition.lcdui;

import java.util.Timer;
import java.util.TimerTask;
import java.util.Vector;

/**
 * A screen that tells the user something: its image, its text and an optional
 * non-interactive gauge, centred one below the other; up and down scroll a long text
 * 12 pixels a key. Without commands of its own it has DISMISS_COMMAND. A timed alert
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
        scrollY = 0;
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

    private int contentHeight(int width) {
        int h = Form.GAP;
        if (image != null) {
            h += image.getHeight() + Form.GAP;
        }
        if (string != null) {
            h += TextLines.height(Item.font(), string, width - 2 * Form.MARGIN) + Form.GAP;
        }
        if (indicator != null) {
            h += indicator.contentHeight(width) + Form.GAP;
        }
        return h;
    }

    void bodyKey(int kind, int keyCode, int action) {
        if ((kind == 0 || kind == 2) && (action == Canvas.UP || action == Canvas.DOWN)) {
            int max = Math.max(0, contentHeight(getWidth()) - bodyHeight());
            int nextScroll = scrollY + (action == Canvas.UP ? -SCROLL_STEP : SCROLL_STEP);
            scrollY = Math.max(0, Math.min(max, nextScroll));
            contentsChanged();
        }
    }

    void paintBody(Graphics g, int top, int width, int height) {
        int y = top + Form.GAP - scrollY;
        if (image != null) {
            g.drawImage(image, (width - image.getWidth()) / 2, y, Graphics.TOP | Graphics.LEFT);
            y += image.getHeight() + Form.GAP;
        }
        if (string != null) {
            Font f = Item.font();
            String[] lines = TextLines.lines(f, string, width - 2 * Form.MARGIN);
            g.setColor(0x000000);
            g.setFont(f);
            for (int i = 0; i < lines.length; ++i) {
                g.drawString(lines[i], (width - f.stringWidth(lines[i])) / 2, y, Graphics.TOP | Graphics.LEFT);
                y += f.getHeight();
            }
            y += Form.GAP;
        }
        Gauge gauge = indicator;
        if (gauge != null) {
            int gw = Math.min(width - 2 * Form.MARGIN, gauge.contentWidth());
            gauge.paintContent(g, (width - gw) / 2, y, gw, gauge.contentHeight(gw), false);
        }
    }
}
