package jp.co.dovra.cldc.io.j2me;

/** A certificate time as the natives give it: its ASN.1 text and whether it is UTCTime. */
public class ValidityDate {
    /** 0 UTCTime (two-digit year), 1 GeneralizedTime. */
    int timeType;
    byte[] arrayData;

    /** A time text with a four-digit year ("20491231235959Z") in milliseconds; 0 for null or no time. */
    public static long fourDigitYearToMillis(String text) {
        if (text == null) {
            return 0;
        }
        ValidityDate date = new ValidityDate();
        date.timeType = 1;
        date.arrayData = text.getBytes();
        return date.toMillis();
    }

    /** Milliseconds since 1970 (UTC), or 0 when the text is no time. */
    long toMillis() {
        if (arrayData == null) {
            return 0;
        }
        String text = new String(arrayData);
        int yearDigits = timeType == 0 ? 2 : 4;
        if (text.length() < yearDigits + 10) {
            return 0;
        }
        try {
            int year = Integer.parseInt(text.substring(0, yearDigits));
            if (timeType == 0) {
                year += year < 50 ? 2000 : 1900;  // RFC 5280
            }
            int at = yearDigits;
            int month = Integer.parseInt(text.substring(at, at + 2));
            int day = Integer.parseInt(text.substring(at + 2, at + 4));
            int hour = Integer.parseInt(text.substring(at + 4, at + 6));
            int minute = Integer.parseInt(text.substring(at + 6, at + 8));
            int second = Integer.parseInt(text.substring(at + 8, at + 10));
            int y = month <= 2 ? year - 1 : year;
            int m = month <= 2 ? month + 9 : month - 3;
            long era = y / 400;
            long yoe = y - era * 400;
            long doy = (153 * m + 2) / 5 + day - 1;
            long days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
            return ((days * 24 + hour) * 60 + minute) * 60000L + second * 1000L;
        } catch (NumberFormatException e) {
            return 0;
        }
    }
}
