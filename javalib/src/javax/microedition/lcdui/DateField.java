package javax.microedition.lcdui;

import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexDateField;
import java.util.Calendar;
import java.util.Date;
import java.util.TimeZone;

/**
 * A date, a time of day or both in a form, shown by the toolkit's date field as
 * "Sun, 01 Jan 2006" and "01:05:00 PM".
 */
public class DateField extends Item {
    public static final int DATE = 1;
    public static final int TIME = 2;
    public static final int DATE_TIME = 3;

    private static final int CLICKED = 3;

    private int mode;
    private Date date;
    private final TimeZone zone;
    /** The toolkit date field that shows the value and is edited; made when first asked. */
    private WexDateField wex;

    public DateField(String label, int mode) {
        this(label, mode, null);
    }

    public DateField(String label, int mode, TimeZone timeZone) {
        super(label);
        setInputMode(mode);
        zone = timeZone != null ? timeZone : TimeZone.getDefault();
    }

    public Date getDate() {
        return date == null ? null : new Date(date.getTime());
    }

    public void setDate(Date date) {
        this.date = date == null ? null : new Date(date.getTime());
        changed();
    }

    public int getInputMode() {
        return mode;
    }

    public void setInputMode(int mode) {
        if (mode < DATE || mode > DATE_TIME) {
            throw new IllegalArgumentException();
        }
        this.mode = mode;
        changed();
    }

    WexDateField wexField() {
        return wex;
    }

    /** The toolkit field with this field's mode and value, made when first asked. */
    synchronized WexDateField syncedField() {
        if (wex == null) {
            wex = new WexDateField(0);
            wex.setFont(Item.font()._nId);
        }
        wex.setInputMode(mode);
        if (date == null) {
            wex.invalidate();
        } else {
            Calendar c = Calendar.getInstance(zone);
            c.setTime(date);
            wex.setTime(c.get(Calendar.YEAR), (byte) c.get(Calendar.MONTH), (byte) c.get(Calendar.DAY_OF_MONTH),
                    (byte) c.get(Calendar.HOUR_OF_DAY), (byte) c.get(Calendar.MINUTE));
        }
        return wex;
    }

    /** The editor saved a value: the year and month << 24 | day << 16 | hour << 8 | minute. */
    void saved(int year, int packed) {
        Calendar c = Calendar.getInstance(zone);
        c.setTime(new Date(0));
        c.set(Calendar.YEAR, year);
        c.set(Calendar.MONTH, (packed >> 24) & 0xFF);
        c.set(Calendar.DAY_OF_MONTH, (packed >> 16) & 0xFF);
        c.set(Calendar.HOUR_OF_DAY, (packed >> 8) & 0xFF);
        c.set(Calendar.MINUTE, packed & 0xFF);
        c.set(Calendar.SECOND, 0);
        c.set(Calendar.MILLISECOND, 0);
        date = c.getTime();
        changed();
        if (owner instanceof Form) {
            ((Form) owner).notifyItemState(this);
        }
    }

    /**
     * The select key opens the date and time editor on the field when it is clicked (after
     * its release), so that the editor, which takes the keys at once, never sees it.
     */
    boolean keyEvent(int kind, int keyCode, int action) {
        if (action == Canvas.FIRE) {
            if (kind == CLICKED) {
                TextEntry.editDate(this);
            }
            return true;
        }
        return super.keyEvent(kind, keyCode, action);
    }

    boolean isFocusable() {
        return true;
    }

    /** As wide as the form lets the toolkit field be (it asks for the screen's width). */
    int contentWidth() {
        return Math.min(syncedField().getPreferredWidth(), Display.screenWidth() - 2 * Form.MARGIN);
    }

    int contentHeight(int width) {
        return syncedField().getPreferredHeight();
    }

    /**
     * Drawn by the toolkit's field: its date and time lines ("<date>" and "<time>" without
     * a value), and while focused its outline and the dotted mark of the focused line.
     */
    void paintContent(Graphics g, int x, int y, int w, int h, boolean focused) {
        WexDateField field = syncedField();
        int state = field.getState();
        if (focused && state < WexComponent.FOCUSED) {
            field.setState(WexComponent.FOCUSED);  // smooth: active at once
        } else if (!focused && state >= WexComponent.FOCUSED) {
            field.setState(WexComponent.ENABLED);
        }
        ToolkitPaint.paint(field, g, x, y, w, h);
    }

    /** Up and down move between the date and the time line before they leave the field. */
    boolean traverse(int direction, int viewHeight) {
        if (mode != DATE_TIME) {
            return false;
        }
        WexDateField field = syncedField();
        if (field.getState() < WexComponent.FOCUSED) {
            field.setState(WexComponent.FOCUSED);
        }
        int up = 17;
        int down = 19;
        return field.processKeyEvent(CLICKED, direction < 0 ? up : down, '\0') == 1;
    }
}
