package com.sun.cldc.util.j2me;

import java.util.TimeZone;
import com.sun.cldc.util.TimeZoneImplementation;

/**
 * The handset's zones: the native table of 320 zones with their daylight-saving rules
 * (SimpleTimeZone's day modes), and custom "GMT+hh:mm" zones without daylight time.
 */
public class TimeZoneImpl extends TimeZoneImplementation {
    /** The handset's default zone when the VM option "default.timezone" names none. */
    public static final String DEFAULT_ID = "Asia/Tokyo";

    private static final int HOUR = 3600000;

    private final String id;
    // Set by native_setFields: milliseconds, months from 0, days and days of week in
    // SimpleTimeZone's modes; dstSavings 0 for a zone without daylight time.
    private int rawOffset;
    private int dstSavings;
    private int startTime;
    private int endTime;
    private int startMonth;
    private int startDay;
    private int startDayOfWeek;
    private int endMonth;
    private int endDay;
    private int endDayOfWeek;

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
        if (dstSavings == 0) {
            return rawOffset;
        }
        if (era == 0) {
            year = 1 - year;
        }
        int start = compare(month, day, millis, startMonth, dayOf(year, startMonth, startDay, startDayOfWeek),
                startTime);
        int end = compare(month, day, millis, endMonth, dayOf(year, endMonth, endDay, endDayOfWeek), endTime);
        boolean inDaylight = startMonth <= endMonth ? start >= 0 && end < 0 : start >= 0 || end < 0;
        return inDaylight ? rawOffset + dstSavings : rawOffset;
    }

    private static int compare(int month, int day, int millis, int month2, int day2, int millis2) {
        if (month != month2) {
            return month < month2 ? -1 : 1;
        }
        if (day != day2) {
            return day < day2 ? -1 : 1;
        }
        return millis < millis2 ? -1 : millis > millis2 ? 1 : 0;
    }

    /** The day of the month that a rule's day and day of week name in that year. */
    private static int dayOf(int year, int month, int day, int dayOfWeek) {
        if (dayOfWeek == 0) {
            return day;
        }
        int length = monthLength(year, month);
        if (day < 0) {
            // The last dayOfWeek of the month.
            int last = weekday(year, month, length);
            return length - (last - dayOfWeek + 7) % 7;
        }
        int wanted = dayOfWeek < 0 ? -dayOfWeek : dayOfWeek;
        int first = weekday(year, month, day);
        return day + (wanted - first + 7) % 7;
    }

    private static int monthLength(int year, int month) {
        if (month == 1) {
            boolean leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
            return leap ? 29 : 28;
        }
        return month == 3 || month == 5 || month == 8 || month == 10 ? 30 : 31;
    }

    /** Sunday 1 to Saturday 7 (Zeller's congruence). */
    private static int weekday(int year, int month, int day) {
        int m = month + 1;
        int y = year;
        if (m < 3) {
            m += 12;
            y--;
        }
        int k = y % 100;
        int j = y / 100;
        int h = (day + 13 * (m + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;  // 0 Saturday
        return (h + 6) % 7 + 1;
    }

    public int getRawOffset() {
        return rawOffset;
    }

    public boolean useDaylightTime() {
        return dstSavings != 0;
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
        String[] ids = new String[native_getCount()];
        for (int i = 0; i < ids.length; i++) {
            ids[i] = native_getID(i);
        }
        return ids;
    }

    /** The zone that "default.timezone" names, else DEFAULT_ID. */
    public static String defaultID() {
        String id = getDefaultTimeZone();
        return id != null && forID(id) != null ? id : DEFAULT_ID;
    }

    /** The zone of ID, or null when it is neither in the table nor a valid custom "GMT" form. */
    public static TimeZone forID(String ID) {
        int index = native_getIndex(ID);
        if (index >= 0) {
            TimeZoneImpl zone = new TimeZoneImpl(ID, 0);
            zone.native_setFields(index);
            return zone;
        }
        return parseCustom(ID);
    }

    private static native int native_getIndex(String id);

    private native void native_setFields(int index);

    private static native String native_getID(int index);

    private static native int native_getCount();

    private static native String getDefaultTimeZone();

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
