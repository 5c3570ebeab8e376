package java.util;

import com.sun.cldc.util.j2me.TimeZoneImpl;

/**
 * A time zone: its offset from GMT. The zones are GMT, UTC, the handset's default
 * "Asia/Tokyo" (also "JST") and custom "GMT+hh:mm" zones; an unknown ID gives GMT.
 */
public abstract class TimeZone {
    private static TimeZone defaultZone;

    public TimeZone() {
    }

    /** The offset in milliseconds at that local date and time (standard time here). */
    public abstract int getOffset(int era, int year, int month, int day, int dayOfWeek, int millis);

    public abstract int getRawOffset();

    public abstract boolean useDaylightTime();

    public String getID() {
        return null;
    }

    public static synchronized TimeZone getTimeZone(String ID) {
        if (ID == null) {
            throw new NullPointerException();
        }
        TimeZone zone = TimeZoneImpl.forID(ID);
        return zone != null ? zone : TimeZoneImpl.forID("GMT");
    }

    public static synchronized TimeZone getDefault() {
        if (defaultZone == null) {
            defaultZone = TimeZoneImpl.forID(TimeZoneImpl.defaultID());
        }
        return defaultZone;
    }

    public static String[] getAvailableIDs() {
        return TimeZoneImpl.availableIDs();
    }
}
