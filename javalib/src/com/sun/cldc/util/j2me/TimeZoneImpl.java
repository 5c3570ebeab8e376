package com.sun.cldc.util.j2me;

import java.util.TimeZone;
import com.sun.cldc.util.TimeZoneImplementation;

/** Fixed-offset zones without daylight time: GMT, UTC, Asia/Tokyo, JST and "GMT+hh:mm". */
public class TimeZoneImpl extends TimeZoneImplementation {
    /** The handset's default zone. */
    public static final String DEFAULT_ID = "Asia/Tokyo";

    private static final int HOUR = 3600000;

    private final String id;
    private final int rawOffset;

    public TimeZoneImpl() {
        this("GMT", 0);
    }

    private TimeZoneImpl(String id, int rawOffset) {
        this.id = id;
        this.rawOffset = rawOffset;
    }

    public int getOffset(int era, int year, int month, int day, int dayOfWeek, int millis) {
        if (month < 0 || month > 11) {
            throw new IllegalArgumentException("Illegal month " + month);
        }
        return rawOffset;
    }

    public int getRawOffset() {
        return rawOffset;
    }

    public boolean useDaylightTime() {
        return false;
    }

    public String getID() {
        return id;
    }

    /** The short name printed by Date.toString. */
    public static String shortName(TimeZone zone) {
        String id = zone.getID();
        if ("Asia/Tokyo".equals(id) || "JST".equals(id)) {
            return "JST";
        }
        return id;
    }

    public TimeZone getInstance(String ID) {
        return forID(ID);
    }

    public String[] getIDs() {
        return availableIDs();
    }

    public static String[] availableIDs() {
        String[] ids = new String[4];
        ids[0] = "GMT";
        ids[1] = "UTC";
        ids[2] = "Asia/Tokyo";
        ids[3] = "JST";
        return ids;
    }

    /** The zone of ID, or null when it is neither known nor a valid custom "GMT" form. */
    public static TimeZone forID(String ID) {
        if ("GMT".equals(ID) || "UTC".equals(ID)) {
            return new TimeZoneImpl(ID, 0);
        }
        if ("Asia/Tokyo".equals(ID) || "JST".equals(ID)) {
            return new TimeZoneImpl(ID, 9 * HOUR);
        }
        return parseCustom(ID);
    }

    /** "GMT" then a sign, then h, hh, hhmm or h[h]:mm; the ID becomes "GMT+hh:mm". */
    private static TimeZone parseCustom(String ID) {
        int len = ID.length();
        if (len < 5 || ID.charAt(0) != 'G' || ID.charAt(1) != 'M' || ID.charAt(2) != 'T') {
            return null;
        }
        char sign = ID.charAt(3);
        if (sign != '+' && sign != '-') {
            return null;
        }
        int at = 4;
        int hours = 0;
        int minutes = 0;
        int digits = 0;
        while (at < len && ID.charAt(at) >= '0' && ID.charAt(at) <= '9') {
            hours = hours * 10 + (ID.charAt(at) - '0');
            at++;
            digits++;
        }
        if (at < len) {
            if (ID.charAt(at) != ':' || digits < 1 || digits > 2 || len - at != 3) {
                return null;
            }
            for (at++; at < len; at++) {
                char c = ID.charAt(at);
                if (c < '0' || c > '9') {
                    return null;
                }
                minutes = minutes * 10 + (c - '0');
            }
        } else if (digits == 3 || digits == 4) {
            minutes = hours % 100;
            hours = hours / 100;
        } else if (digits < 1 || digits > 2) {
            return null;
        }
        if (hours > 23 || minutes > 59) {
            return null;
        }
        int offset = (hours * 60 + minutes) * 60000;
        if (sign == '-') {
            offset = -offset;
        }
        String name = "GMT" + sign + (hours < 10 ? "0" : "") + hours + ":" + (minutes < 10 ? "0" : "") + minutes;
        return new TimeZoneImpl(name, offset);
    }
}
