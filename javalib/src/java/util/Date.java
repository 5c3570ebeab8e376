package java.util;

import com.sun.cldc.util.j2me.TimeZoneImpl;

/** An instant in milliseconds since 1970-01-01T00:00:00 GMT. */
public class Date {
    private long millis;

    /** The current time. */
    public Date() {
        this(System.currentTimeMillis());
    }

    public Date(long date) {
        millis = date;
    }

    public long getTime() {
        return millis;
    }

    public void setTime(long time) {
        millis = time;
    }

    public boolean equals(Object obj) {
        return obj instanceof Date && ((Date) obj).millis == millis;
    }

    public int hashCode() {
        return (int) (millis ^ (millis >>> 32));
    }

    /** "EEE MMM dd HH:mm:ss zzz yyyy" in the default zone. */
    public String toString() {
        Calendar c = Calendar.getInstance(TimeZone.getDefault());
        c.setTime(this);
        String days = "SunMonTueWedThuFriSat";
        String months = "JanFebMarAprMayJunJulAugSepOctNovDec";
        int dow = c.get(Calendar.DAY_OF_WEEK) - 1;
        int month = c.get(Calendar.MONTH);
        StringBuffer buf = new StringBuffer();
        buf.append(days.substring(dow * 3, dow * 3 + 3)).append(' ');
        buf.append(months.substring(month * 3, month * 3 + 3)).append(' ');
        two(buf, c.get(Calendar.DATE));
        buf.append(' ');
        two(buf, c.get(Calendar.HOUR_OF_DAY));
        buf.append(':');
        two(buf, c.get(Calendar.MINUTE));
        buf.append(':');
        two(buf, c.get(Calendar.SECOND));
        buf.append(' ').append(TimeZoneImpl.shortName(c.getTimeZone())).append(' ');
        buf.append(c.get(Calendar.YEAR));
        return buf.toString();
    }

    private static void two(StringBuffer buf, int value) {
        if (value < 10) {
            buf.append('0');
        }
        buf.append(value);
    }
}
