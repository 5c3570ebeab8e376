package javax.microedition.lcdui;

import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexGauge;
import com.ombrel.wex.WexKeyEvent;

/**
 * A bar graph of a value between 0 and a maximum, drawn by the toolkit's gauge in a
 * frame inset 2 pixels on every side: the inner frame always, the outer frame while the
 * gauge has the focus. An
 * interactive gauge is changed by the left and right keys, which the toolkit gauge takes
 * while it is active (the key that lowers it follows the toolkit's language direction);
 * an indefinite one (only non-interactive) shows activity with a bar that its state
 * steps round.
 */
public class Gauge extends Item {
    public static final int INDEFINITE = -1;
    public static final int CONTINUOUS_IDLE = 0;
    public static final int INCREMENTAL_IDLE = 1;
    public static final int CONTINUOUS_RUNNING = 2;
    public static final int INCREMENTAL_UPDATING = 3;

    static final int INSET = 2;
    static final int BAR_HEIGHT = 12;
    /** The steps an indefinite bar goes round. */
    static final int INDEFINITE_STEPS = 10;

    private final boolean interactive;
    private int maxValue;
    private int value;
    private int step;
    /** The toolkit gauge that draws this one in a form, made at its first paint. */
    private WexGauge wex;

    public Gauge(String label, boolean interactive, int maxValue, int initialValue) {
        super(label);
        this.interactive = interactive;
        setMaxValue(maxValue);
        setValue(initialValue);
    }

    public void setValue(int value) {
        if (maxValue == INDEFINITE) {
            if (value < CONTINUOUS_IDLE || value > INCREMENTAL_UPDATING) {
                throw new IllegalArgumentException();
            }
            if (value == INCREMENTAL_UPDATING) {
                step = (step + 1) % (INDEFINITE_STEPS + 1);
            }
            this.value = value;
        } else {
            this.value = Math.max(0, Math.min(value, maxValue));
        }
        changed();
    }

    public int getValue() {
        return value;
    }

    public void setMaxValue(int maxValue) {
        if (maxValue == INDEFINITE) {
            if (interactive) {
                throw new IllegalArgumentException();
            }
            if (this.maxValue != INDEFINITE) {
                value = CONTINUOUS_IDLE;
            }
        } else if (maxValue <= 0) {
            throw new IllegalArgumentException();
        } else if (this.maxValue == INDEFINITE) {
            value = 0;
        }
        this.maxValue = maxValue;
        value = maxValue == INDEFINITE ? value : Math.min(value, maxValue);
        changed();
    }

    public int getMaxValue() {
        return maxValue;
    }

    public boolean isInteractive() {
        return interactive;
    }

    public void addCommand(Command cmd) {
        super.addCommand(cmd);
    }

    public void setDefaultCommand(Command cmd) {
        super.setDefaultCommand(cmd);
    }

    public void setItemCommandListener(ItemCommandListener l) {
        super.setItemCommandListener(l);
    }

    public void setLabel(String label) {
        super.setLabel(label);
    }

    public void setLayout(int layout) {
        super.setLayout(layout);
    }

    public void setPreferredSize(int width, int height) {
        super.setPreferredSize(width, height);
    }

    /** An indefinite gauge's position one step on (its owner paces the steps). */
    void stepIndefinite() {
        if (maxValue == INDEFINITE && value == CONTINUOUS_RUNNING) {
            step = (step + 1) % (INDEFINITE_STEPS + 1);
            changed();
        }
    }

    boolean isFocusable() {
        return interactive || super.isFocusable();
    }

    int contentWidth() {
        int range = maxValue == INDEFINITE ? INDEFINITE_STEPS : maxValue;
        return Math.min(Math.max(range, 70), Display.screenWidth() - 2 * Form.MARGIN) + 2 * INSET;
    }

    int contentHeight(int width) {
        return BAR_HEIGHT + 2 * INSET;
    }

    int minContentWidth() {
        return 12 + 2 * INSET;
    }

    int minContentHeight() {
        return BAR_HEIGHT + 2 * INSET;
    }

    /** Brings a toolkit gauge up to this gauge's mode, maximum and value (an indefinite one's step). */
    void syncTo(WexGauge g) {
        if (maxValue == INDEFINITE) {
            g.setMode(WexGauge.INDEFINITE);
            g.setValue(step);
        } else {
            g.setMode(WexGauge.NORMAL);
            g.setMaxValue(maxValue);
            g.setValue(value);
        }
    }

    /** The toolkit gauge that shows this one, made when first needed. */
    private synchronized WexGauge wex() {
        if (wex == null) {
            wex = new WexGauge(0);
            // Smooth: active as soon as focused, so the gauge takes the keys at once.
            wex.setFocusPolicy(WexComponent.FOCUS_POLICY_SMOOTH);
        }
        return wex;
    }

    /** Drawn by the toolkit's gauge: its frames by the state, the bar by the value. */
    void paintContent(Graphics g, int x, int y, int w, int h, boolean focused) {
        WexGauge shown = wex();
        syncTo(shown);
        ToolkitPaint.setFocused(shown, focused);
        ToolkitPaint.paint(shown, g, x, y, w, h);
    }

    /**
     * Left and right go to the active toolkit gauge, a press as a click and a repeat as
     * a repeat; the value is what the gauge made of them.
     */
    boolean keyEvent(int kind, int keyCode, int action) {
        if (!interactive || (kind != 0 && kind != 2) || (action != Canvas.LEFT && action != Canvas.RIGHT)) {
            return super.keyEvent(kind, keyCode, action);
        }
        WexGauge shown = wex();
        syncTo(shown);
        ToolkitPaint.setFocused(shown, true);
        shown.processKeyEvent(kind == 0 ? WexKeyEvent.CLICKED : WexKeyEvent.REPEATED,
                action == Canvas.LEFT ? WexKeyEvent.KEY_LEFT : WexKeyEvent.KEY_RIGHT, '\0');
        int next = shown.getValue();
        if (next != value) {
            value = next;
            if (owner instanceof Form) {
                notifyStateChanged();
            }
        }
        return true;
    }
}
