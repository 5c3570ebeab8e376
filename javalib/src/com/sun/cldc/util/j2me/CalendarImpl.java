package com.sun.cldc.util.j2me;

import java.util.Calendar;

/** The proleptic Gregorian calendar, with the zone's raw offset. */
public class CalendarImpl extends Calendar {
    private static final long DAY = 86400000L;

    public CalendarImpl() {
    }

    private static long floorDiv(long a, long b) {
        long q = a / b;
        return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
    }

    /** Days since 1970-01-01 of year, month (1..12) and day. */
    public static long daysFromCivil(long year, int month, int day) {
        long y = month <= 2 ? year - 1 : year;
        long era = floorDiv(y, 400);
        long yoe = y - era * 400;
        long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
        long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe - 719468;
    }

    protected void computeFields() {
        long local = time + getTimeZone().getRawOffset();
        long days = floorDiv(local, DAY);
        int ms = (int) (local - days * DAY);
        long z = days + 719468;
        long era = floorDiv(z, 146097);
        long doe = z - era * 146097;
        long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        long mp = (5 * doy + 2) / 153;
        int day = (int) (doy - (153 * mp + 2) / 5 + 1);
        int month = (int) (mp < 10 ? mp + 3 : mp - 9);
        long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
        fields[YEAR] = (int) year;
        fields[MONTH] = month - 1;
        fields[DATE] = day;
        fields[DAY_OF_WEEK] = (int) (floorDiv(days + 4, 7) * -7 + days + 4) + 1;
        int hourOfDay = ms / 3600000;
        fields[HOUR_OF_DAY] = hourOfDay;
        fields[AM_PM] = hourOfDay < 12 ? AM : PM;
        fields[HOUR] = hourOfDay % 12;
        fields[MINUTE] = (ms / 60000) % 60;
        fields[SECOND] = (ms / 1000) % 60;
        fields[MILLISECOND] = ms % 1000;
        for (int i = 0; i < isSet.length; i++) {
            isSet[i] = true;
        }
    }

    protected void computeTime() {
        long year = fields[YEAR];
        long month = fields[MONTH];
        year += floorDiv(month, 12);
        month -= floorDiv(month, 12) * 12;
        long days = daysFromCivil(year, (int) month + 1, 1) + fields[DATE] - 1;
        long hour = isTwelveHourSetLast() ? fields[HOUR] + 12L * fields[AM_PM] : fields[HOUR_OF_DAY];
        long millis = ((hour * 60 + fields[MINUTE]) * 60 + fields[SECOND]) * 1000 + fields[MILLISECOND];
        time = days * DAY + millis - getTimeZone().getRawOffset();
    }
}
