package com.ombrel.util;

import com.sun.cldc.util.j2me.CalendarImpl;

/**
 * Parses the date texts of internet headers into milliseconds since 1970 UTC: RFC 1123
 * ("Sun, 06 Nov 1994 08:49:37 GMT"), RFC 850 ("Sunday, 06-Nov-94 08:49:37 GMT") and
 * asctime ("Sun Nov  6 08:49:37 1994"). The zone may be GMT, UT, UTC, Z or a numeric
 * offset such as +0900; without one the time is UTC. Two-digit years 70 to 99 are
 * 19xx, the others 20xx. Anything else raises IllegalArgumentException.
 */
public final class DateParser {
    private static final String MONTHS = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";
    private static final String DAYS = "SUNMONTUEWEDTHUFRISAT";

    private DateParser() {
    }

    public static long parse(String text) {
        if (text == null) {
            throw new NullPointerException();
        }
        Fields f = new Fields();
        int n = text.length();
        int i = 0;
        while (i < n) {
            char c = text.charAt(i);
            if (c == ' ' || c == ',' || c == '\t') {
                i++;
                continue;
            }
            int start = i;
            while (i < n && text.charAt(i) != ' ' && text.charAt(i) != ',' && text.charAt(i) != '\t') {
                i++;
            }
            f.token(text.substring(start, i));
        }
        if (f.day < 1 || f.month < 1 || f.year < 0 || f.hour < 0) {
            throw new IllegalArgumentException(text);
        }
        int[] monthDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        boolean leap = f.year % 4 == 0 && (f.year % 100 != 0 || f.year % 400 == 0);
        if (f.day > monthDays[f.month - 1] || (f.month == 2 && f.day == 29 && !leap)) {
            throw new IllegalArgumentException(text);
        }
        long days = CalendarImpl.daysFromCivil(f.year, f.month, f.day);
        long seconds = ((days * 24 + f.hour) * 60 + f.minute) * 60 + f.second;
        return (seconds - f.offsetMinutes * 60L) * 1000L;
    }

    private static final class Fields {
        int day = -1;
        int month = -1;
        int year = -1;
        int hour = -1;
        int minute;
        int second;
        int offsetMinutes;
        boolean zone;

        void fail(String t) {
            throw new IllegalArgumentException(t);
        }

        void token(String t) {
            char c = t.charAt(0);
            if (find(t, ':', 0) >= 0) {
                time(t);
            } else if ((c == '+' || c == '-') && t.length() == 5) {
                if (zone) {
                    fail(t);
                }
                int v = number(t.substring(1));
                int minutes = (v / 100) * 60 + v % 100;
                offsetMinutes = c == '-' ? -minutes : minutes;
                zone = true;
            } else if (find(t, '-', 0) > 0) {
                dashed(t);
            } else if (c >= '0' && c <= '9') {
                int v = number(t);
                if (day < 0 && t.length() <= 2) {
                    day = v;
                } else if (year < 0) {
                    year = t.length() <= 2 ? (v < 70 ? 2000 + v : 1900 + v) : v;
                } else {
                    fail(t);
                }
            } else {
                word(t);
            }
        }

        void word(String t) {
            String u = Case.toUpper(t);
            if (u.equals("GMT") || u.equals("UT") || u.equals("UTC") || u.equals("Z")) {
                if (zone) {
                    fail(t);
                }
                zone = true;
                return;
            }
            if (u.length() >= 3) {
                String head = u.substring(0, 3);
                int m = index(MONTHS, head);
                if (m >= 0 && month < 0) {
                    month = m + 1;
                    return;
                }
                if (index(DAYS, head) >= 0) {
                    return;
                }
            }
            fail(t);
        }

        void dashed(String t) {
            int a = find(t, '-', 0);
            int b = find(t, '-', a + 1);
            if (b < 0 || find(t, '-', b + 1) >= 0) {
                fail(t);
            }
            token(t.substring(0, a));
            word(t.substring(a + 1, b));
            String y = t.substring(b + 1);
            if (y.length() == 0 || year >= 0) {
                fail(t);
            }
            int v = number(y);
            year = y.length() <= 2 ? (v < 70 ? 2000 + v : 1900 + v) : v;
        }

        void time(String t) {
            if (hour >= 0) {
                fail(t);
            }
            int a = find(t, ':', 0);
            int b = find(t, ':', a + 1);
            hour = number(t.substring(0, a));
            minute = number(b < 0 ? t.substring(a + 1) : t.substring(a + 1, b));
            second = b < 0 ? 0 : number(t.substring(b + 1));
            if (hour > 23 || minute > 59 || second > 60) {
                fail(t);
            }
        }

        int number(String t) {
            if (t.length() == 0 || t.length() > 9) {
                fail(t);
            }
            int v = 0;
            for (int i = 0; i < t.length(); i++) {
                char c = t.charAt(i);
                if (c < '0' || c > '9') {
                    fail(t);
                }
                v = v * 10 + (c - '0');
            }
            return v;
        }

        static int find(String t, char c, int from) {
            for (int i = from; i < t.length(); i++) {
                if (t.charAt(i) == c) {
                    return i;
                }
            }
            return -1;
        }

        static int index(String table, String head) {
            for (int i = 0; i + 3 <= table.length(); i += 3) {
                if (table.charAt(i) == head.charAt(0) && table.charAt(i + 1) == head.charAt(1)
                    && table.charAt(i + 2) == head.charAt(2)) {
                    return i / 3;
                }
            }
            return -1;
        }
    }
}
