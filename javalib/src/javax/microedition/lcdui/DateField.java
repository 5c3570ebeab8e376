package javax.microedition.lcdui;

import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexDateField;
import java.util.Calendar;
import java.util.Date;
import java.util.TimeZone;

/** A date, a time of day or both in a form, shown as "Sun, 01 Jan 2006" and "01:05:00 PM". */
public class DateField extends Item {
    public static final int DATE = 1;
    public static final int TIME = 2;
    public static final int DATE_TIME = 3;

    private static final String[] DAYS = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    private static final String[] MONTHS = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
        "Nov", "Dec"};
    private static final int PAD = 3;
    private static final int CLICKED = 3;

    private int mode;
    private Date date;
    private final TimeZone zone;
    /** The toolkit date field the value is edited in; null until the first entry. */
    private WexDateField wex;
    /** In DATE_TIME mode the line that select edits: 0 the date, 1 the time. */
    private int focusedLine;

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
        // As the toolkit field: a date or time mode focuses its own line, DATE_TIME keeps it.
        if (mode != DATE_TIME) {
            focusedLine = mode == TIME ? 1 : 0;
        }
        changed();
    }

    private static String two(int n) {
        return n < 10 ? "0" + n : String.valueOf(n);
    }

    /** The lines shown: date, time, or both; "--" for a date not set. */
    String[] shownLines() {
        if (date == null) {
            return mode == DATE_TIME ? new String[] {"--", "--"} : new String[] {"--"};
        }
        Calendar c = Calendar.getInstance(zone);
        c.setTime(date);
        String d = DAYS[c.get(Calendar.DAY_OF_WEEK) - 1] + ", " + two(c.get(Calendar.DAY_OF_MONTH)) + " "
                + MONTHS[c.get(Calendar.MONTH)] + " " + c.get(Calendar.YEAR);
        String t = two(c.get(Calendar.HOUR)) + ":" + two(c.get(Calendar.MINUTE)) + ":" + two(c.get(Calendar.SECOND))
                + (c.get(Calendar.AM_PM) == Calendar.PM ? " PM" : " AM");
        if (mode == DATE) {
            return new String[] {d};
        }
        return mode == TIME ? new String[] {t} : new String[] {d, t};
    }

    WexDateField wexField() {
        return wex;
    }

    /** The toolkit field with this field's mode and value, made when first asked. */
    WexDateField syncedField() {
        if (!WexComponent.isStarted()) {
            return null;
        }
        if (wex == null) {
            wex = new WexDateField(0);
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
        if (action == Canvas.FIRE && WexComponent.isStarted()) {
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

    int contentWidth() {
        String[] lines = shownLines();
        int w = 0;
        for (int i = 0; i < lines.length; ++i) {
            w = Math.max(w, Item.font().stringWidth(lines[i]));
        }
        return w + 2 * PAD;
    }

    int contentHeight(int width) {
        return shownLines().length * Item.font().getHeight() + 2 * PAD;
    }

    void paintContent(Graphics g, int x, int y, int w, int h, boolean focused) {
        String[] lines = shownLines();
        int lineHeight = Item.font().getHeight();
        g.setColor(0x000000);
        g.setFont(Item.font());
        for (int i = 0; i < lines.length; ++i) {
            g.drawString(lines[i], x + PAD, y + PAD + i * lineHeight, Graphics.TOP | Graphics.LEFT);
        }
        if (focused && mode == DATE_TIME && wex != null) {
            // The frame marks the line that select edits.
            paintFocusFrame(g, x + PAD - 1, y + PAD - 1 + focusedLine * lineHeight, w - 2 * PAD + 2, lineHeight + 2);
        } else if (focused) {
            paintFocusFrame(g, x, y, w, h);
        }
    }

    /** Up and down move between the date and the time line before they leave the field. */
    boolean traverse(int direction, int viewHeight) {
        if (mode != DATE_TIME || !WexComponent.isStarted()) {
            return false;
        }
        WexDateField field = syncedField();
        if (field.getState() < WexComponent.FOCUSED) {
            field.setState(WexComponent.FOCUSED);
        }
        int up = 17;
        int down = 19;
        if (field.processKeyEvent(CLICKED, direction < 0 ? up : down, '\0') != 1) {
            return false;
        }
        focusedLine = direction < 0 ? 0 : 1;
        return true;
    }
}
