package java.util;

import com.sun.cldc.util.j2me.CalendarImpl;

/**
 * Converts between an instant and year, month, day and time fields in a time zone.
 * Fields set with set() are combined into a new instant at the next get() or getTime(),
 * out-of-range values carrying into the next larger field.
 */
public abstract class Calendar {
    public static final int YEAR = 1;
    public static final int MONTH = 2;
    public static final int DATE = 5;
    public static final int DAY_OF_MONTH = 5;
    public static final int DAY_OF_WEEK = 7;
    public static final int AM_PM = 9;
    public static final int HOUR = 10;
    public static final int HOUR_OF_DAY = 11;
    public static final int MINUTE = 12;
    public static final int SECOND = 13;
    public static final int MILLISECOND = 14;

    public static final int SUNDAY = 1;
    public static final int MONDAY = 2;
    public static final int TUESDAY = 3;
    public static final int WEDNESDAY = 4;
    public static final int THURSDAY = 5;
    public static final int FRIDAY = 6;
    public static final int SATURDAY = 7;

    public static final int JANUARY = 0;
    public static final int FEBRUARY = 1;
    public static final int MARCH = 2;
    public static final int APRIL = 3;
    public static final int MAY = 4;
    public static final int JUNE = 5;
    public static final int JULY = 6;
    public static final int AUGUST = 7;
    public static final int SEPTEMBER = 8;
    public static final int OCTOBER = 9;
    public static final int NOVEMBER = 10;
    public static final int DECEMBER = 11;

    public static final int AM = 0;
    public static final int PM = 1;

    private static final int FIELD_COUNT = 15;

    protected int[] fields;
    protected boolean[] isSet;
    protected long time;

    /** False after set() until the fields are combined into time again. */
    private boolean timeValid;
    /** True when HOUR or AM_PM was set after HOUR_OF_DAY. */
    private boolean twelveHourSetLast;
    private TimeZone zone;

    protected Calendar() {
        fields = new int[FIELD_COUNT];
        isSet = new boolean[FIELD_COUNT];
        zone = TimeZone.getDefault();
        timeValid = true;
    }

    /** A calendar in the default zone at the current time. */
    public static synchronized Calendar getInstance() {
        return getInstance(TimeZone.getDefault());
    }

    /** A calendar in the zone at the current time. */
    public static synchronized Calendar getInstance(TimeZone zone) {
        Calendar calendar = new CalendarImpl();
        calendar.setTimeZone(zone);
        calendar.setTimeInMillis(System.currentTimeMillis());
        return calendar;
    }

    public final Date getTime() {
        return new Date(getTimeInMillis());
    }

    public final void setTime(Date date) {
        setTimeInMillis(date.getTime());
    }

    protected long getTimeInMillis() {
        if (!timeValid) {
            computeTime();
            computeFields();
            timeValid = true;
        }
        return time;
    }

    protected void setTimeInMillis(long millis) {
        time = millis;
        computeFields();
        timeValid = true;
    }

    public final int get(int field) {
        getTimeInMillis();
        return fields[field];
    }

    /** Fields set are combined only when the time is next needed, so their order does not matter. */
    public final void set(int field, int value) {
        fields[field] = value;
        isSet[field] = true;
        if (field == HOUR || field == AM_PM) {
            twelveHourSetLast = true;
        } else if (field == HOUR_OF_DAY) {
            twelveHourSetLast = false;
        }
        timeValid = false;
    }

    /** For computeTime: whether HOUR and AM_PM, rather than HOUR_OF_DAY, give the hour. */
    protected boolean isTwelveHourSetLast() {
        return twelveHourSetLast;
    }

    public boolean equals(Object obj) {
        return obj instanceof Calendar && getTimeInMillis() == ((Calendar) obj).getTimeInMillis();
    }

    public int hashCode() {
        long t = getTimeInMillis();
        return (int) (t ^ (t >>> 32));
    }

    public boolean before(Object when) {
        return when instanceof Calendar && getTimeInMillis() < ((Calendar) when).getTimeInMillis();
    }

    public boolean after(Object when) {
        return when instanceof Calendar && getTimeInMillis() > ((Calendar) when).getTimeInMillis();
    }

    public void setTimeZone(TimeZone value) {
        getTimeInMillis();
        zone = value;
        computeFields();
    }

    public TimeZone getTimeZone() {
        return zone;
    }

    /** Fills fields from time in the calendar's zone. */
    protected abstract void computeFields();

    /** Sets time from fields in the calendar's zone. */
    protected abstract void computeTime();
}
