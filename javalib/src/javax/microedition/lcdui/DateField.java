package javax.microedition.lcdui;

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

    private int mode;
    private Date date;
    private final TimeZone zone;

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
        g.setColor(0x000000);
        g.setFont(Item.font());
        for (int i = 0; i < lines.length; ++i) {
            g.drawString(lines[i], x + PAD, y + PAD + i * Item.font().getHeight(), Graphics.TOP | Graphics.LEFT);
        }
        if (focused) {
            paintFocusFrame(g, x, y, w, h);
        }
    }
}
