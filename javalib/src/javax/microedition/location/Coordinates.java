package javax.microedition.location;

/**
 * A point on the WGS 84 ellipsoid. Distance and azimuth are computed by the handset's own
 * formula (natives), which applications of the platform rely on number for number.
 */
public class Coordinates {
    public static final int DD_MM_SS = 1;
    public static final int DD_MM = 2;

    // Read and written by name by the natives.
    private double latitude_;
    private double longitude_;
    private float altitude_;

    public Coordinates(double latitude, double longitude, float altitude) {
        setLatitude(latitude);
        setLongitude(longitude);
        altitude_ = altitude;
    }

    public double getLatitude() {
        return latitude_;
    }

    public double getLongitude() {
        return longitude_;
    }

    public float getAltitude() {
        return altitude_;
    }

    public void setAltitude(float altitude) {
        altitude_ = altitude;
    }

    public void setLatitude(double latitude) {
        if (!(latitude >= -90.0 && latitude <= 90.0)) {
            throw new IllegalArgumentException("latitude out of range");
        }
        latitude_ = latitude;
    }

    public void setLongitude(double longitude) {
        if (!(longitude >= -180.0 && longitude < 180.0)) {
            throw new IllegalArgumentException("longitude out of range");
        }
        longitude_ = longitude;
    }

    public float azimuthTo(Coordinates to) {
        if (to == null) {
            throw new NullPointerException();
        }
        return nativeGetAzimuth(this, to);
    }

    public float distance(Coordinates to) {
        if (to == null) {
            throw new NullPointerException();
        }
        return nativeGetDistance(this, to);
    }

    /**
     * "DD:MM.mm" (at most five decimals of minutes) or "DD:MM:SS.ss" (three of seconds):
     * minutes and seconds with two digits, trailing zeros of the fraction dropped, the
     * syntax convert(String) reads back.
     */
    public static String convert(double coordinate, int outputType) {
        if (!(coordinate >= -180.0 && coordinate < 180.0)) {
            throw new IllegalArgumentException("coordinate out of range");
        }
        if (outputType != DD_MM && outputType != DD_MM_SS) {
            throw new IllegalArgumentException("unknown output type");
        }
        StringBuffer text = new StringBuffer();
        boolean negative = coordinate < 0;
        if (negative) {
            text.append('-');
            coordinate = -coordinate;
        }
        if (outputType == DD_MM) {
            long perDegree = 60L * 100000;  // units of 1e-5 minutes
            long units = roundedBelow180(coordinate, perDegree, negative);
            long degrees = units / perDegree;
            text.append(degrees).append(':');
            appendFixed(text, units - degrees * perDegree, 100000);
        } else {
            long perDegree = 3600L * 1000;  // milliseconds of arc
            long units = roundedBelow180(coordinate, perDegree, negative);
            long degrees = units / perDegree;
            long minutes = (units - degrees * perDegree) / (60L * 1000);
            text.append(degrees).append(':');
            appendTwoDigits(text, minutes);
            text.append(':');
            appendFixed(text, units - degrees * perDegree - minutes * 60L * 1000, 1000);
        }
        return text.toString();
    }

    // The magnitude in units of the output's last digit, rounded to the nearest; a positive
    // value that would round up to 180 degrees keeps the largest value below it.
    private static long roundedBelow180(double magnitude, long perDegree, boolean negative) {
        long units = (long) Math.floor(magnitude * perDegree + 0.5);
        long limit = 180L * perDegree;
        return !negative && units >= limit ? limit - 1 : units;
    }

    private static void appendTwoDigits(StringBuffer text, long value) {
        if (value < 10) {
            text.append('0');
        }
        text.append(value);
    }

    // Appends value / scale with two integer digits and without trailing zeros after the
    // decimal point.
    private static void appendFixed(StringBuffer text, long value, long scale) {
        appendTwoDigits(text, value / scale);
        long fraction = value % scale;
        if (fraction == 0) {
            return;
        }
        String digits = Long.toString(fraction + scale).substring(1);
        int end = digits.length();
        while (digits.charAt(end - 1) == '0') {
            end--;
        }
        text.append('.').append(digits.substring(0, end));
    }

    /** Degrees from "DD:MM", "DD:MM.mm", "DD:MM:SS" or "DD:MM:SS.ss". */
    public static double convert(String coordinate) {
        if (coordinate == null) {
            throw new NullPointerException();
        }
        String text = coordinate;
        boolean negative = text.startsWith("-");
        if (negative) {
            text = text.substring(1);
        }
        int first = text.indexOf(':');
        if (first <= 0 || first > 3) {
            throw new IllegalArgumentException("bad coordinate");
        }
        if (first > 1 && text.charAt(0) == '0') {
            throw new IllegalArgumentException("bad coordinate");
        }
        int degrees = digitsValue(text.substring(0, first), 3);
        String rest = text.substring(first + 1);
        int second = rest.indexOf(':');
        double minutes;
        double seconds = 0;
        if (second < 0) {
            minutes = numberValue(rest, 5);
        } else {
            String whole = rest.substring(0, second);
            if (whole.length() != 2) {
                throw new IllegalArgumentException("bad coordinate");
            }
            minutes = digitsValue(whole, 2);
            seconds = numberValue(rest.substring(second + 1), 3);
            if (seconds >= 60) {
                throw new IllegalArgumentException("bad seconds");
            }
        }
        if (minutes >= 60 || degrees > 180 || (degrees == 180 && !negative) || (degrees == 180 && (minutes > 0 || seconds > 0))) {
            throw new IllegalArgumentException("bad coordinate");
        }
        double value = degrees + minutes / 60 + seconds / 3600;
        return negative ? -value : value;
    }

    // A whole number of at most `digits` digits.
    private static int digitsValue(String text, int digits) {
        if (text.length() == 0 || text.length() > digits) {
            throw new IllegalArgumentException("bad coordinate");
        }
        for (int i = 0; i < text.length(); i++) {
            if (text.charAt(i) < '0' || text.charAt(i) > '9') {
                throw new IllegalArgumentException("bad coordinate");
            }
        }
        return Integer.parseInt(text);
    }

    // Two integer digits with at most `decimals` decimals.
    private static double numberValue(String text, int decimals) {
        int dot = text.indexOf('.');
        String whole = dot < 0 ? text : text.substring(0, dot);
        if (whole.length() != 2) {
            throw new IllegalArgumentException("bad coordinate");
        }
        double value = digitsValue(whole, 2);
        if (dot >= 0) {
            String fraction = text.substring(dot + 1);
            if (fraction.length() == 0 || fraction.length() > decimals) {
                throw new IllegalArgumentException("bad coordinate");
            }
            double scale = 1;
            for (int i = 0; i < fraction.length(); i++) {
                scale *= 10;
            }
            value += digitsValue(fraction, decimals) / scale;
        }
        return value;
    }

    private static native float nativeGetAzimuth(Coordinates from, Coordinates to);

    private static native float nativeGetDistance(Coordinates from, Coordinates to);
}
