package com.ombrel.io.j2me.http;

/** Dates of HTTP header fields: "Sun, 06 Nov 1994 08:49:37 GMT" and the RFC 850 form. */
final class HttpDate {
    private static final String MONTHS = "JanFebMarAprMayJunJulAugSepOctNovDec";

    private HttpDate() {
    }

    /** Milliseconds since 1970 (UTC), or -1 when the text is no such date. */
    static long parse(String text) {
        int comma = text.indexOf(',');
        String rest = (comma >= 0 ? text.substring(comma + 1) : text).trim().replace('-', ' ');
        String[] parts = split(rest);
        if (parts.length < 4) {
            return -1;
        }
        try {
            int day = Integer.parseInt(parts[0]);
            int month = MONTHS.indexOf(parts[1]) / 3;
            if (parts[1].length() != 3 || MONTHS.indexOf(parts[1]) % 3 != 0) {
                return -1;
            }
            int year = Integer.parseInt(parts[2]);
            if (year < 100) {
                year += year < 70 ? 2000 : 1900;
            }
            String[] time = splitOn(parts[3], ':');
            if (time.length != 3) {
                return -1;
            }
            int hour = Integer.parseInt(time[0]);
            int minute = Integer.parseInt(time[1]);
            int second = Integer.parseInt(time[2]);
            if (day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 || year < 1970) {
                return -1;
            }
            long days = daysFromEpoch(year, month, day);
            return ((days * 24 + hour) * 60 + minute) * 60000L + second * 1000L;
        } catch (NumberFormatException e) {
            return -1;
        }
    }

    private static long daysFromEpoch(int year, int month, int day) {
        // Civil-from-days inverse (March-based year).
        int y = month < 2 ? year - 1 : year;
        int m = month < 2 ? month + 10 : month - 2;
        long era = y / 400;
        long yoe = y - era * 400;
        long doy = (153 * m + 2) / 5 + day - 1;
        long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe - 719468;
    }

    private static String[] split(String text) {
        return splitOn(text, ' ');
    }

    private static String[] splitOn(String text, char separator) {
        java.util.Vector parts = new java.util.Vector();
        int start = 0;
        for (int i = 0; i <= text.length(); i++) {
            if (i == text.length() || text.charAt(i) == separator) {
                if (i > start) {
                    parts.addElement(text.substring(start, i));
                }
                start = i + 1;
            }
        }
        String[] result = new String[parts.size()];
        parts.copyInto(result);
        return result;
    }
}
