package java.lang;

public final class Long {
    public static final long MIN_VALUE = 0x8000000000000000L;
    public static final long MAX_VALUE = 0x7fffffffffffffffL;

    private final long value;

    public Long(long value) {
        this.value = value;
    }

    public long longValue() {
        return value;
    }

    public float floatValue() {
        return (float) value;
    }

    public double doubleValue() {
        return (double) value;
    }

    public boolean equals(Object obj) {
        return obj instanceof Long && ((Long) obj).value == value;
    }

    public int hashCode() {
        return (int) (value ^ (value >>> 32));
    }

    public String toString() {
        return toString(value, 10);
    }

    public static String toString(long l) {
        return toString(l, 10);
    }

    /** Digits in radix (10 when radix is out of range), '-' first when negative. */
    public static native String toString(long l, int radix);

    public static long parseLong(String s) throws NumberFormatException {
        return parse(s, 10, MIN_VALUE, MAX_VALUE);
    }

    public static long parseLong(String s, int radix) throws NumberFormatException {
        return parse(s, radix, MIN_VALUE, MAX_VALUE);
    }

    /**
     * Parses an optional '-' and digits of radix into a value within [min, max],
     * accumulating negatively so that min itself parses; the messages are desktop Java's.
     * CLDC accepts no leading '+'.
     */
    static long parse(String s, int radix, long min, long max) throws NumberFormatException {
        if (s == null) {
            throw new NumberFormatException("Cannot parse null string");
        }
        if (radix < Character.MIN_RADIX) {
            throw new NumberFormatException("radix " + radix + " less than Character.MIN_RADIX");
        }
        if (radix > Character.MAX_RADIX) {
            throw new NumberFormatException("radix " + radix + " greater than Character.MAX_RADIX");
        }
        int len = s.length();
        if (len == 0) {
            throw forInputString(s, radix);
        }
        int at = 0;
        boolean negative = false;
        long limit = -max;
        char first = s.charAt(0);
        if (first == '-') {
            negative = true;
            limit = min;
            if (len == 1) {
                throw forInputString(s, radix);
            }
            at = 1;
        }
        long multmin = limit / radix;
        long result = 0;
        for (; at < len; at++) {
            int digit = Character.digit(s.charAt(at), radix);
            if (digit < 0 || result < multmin) {
                throw forInputString(s, radix);
            }
            result *= radix;
            if (result < limit + digit) {
                throw forInputString(s, radix);
            }
            result -= digit;
        }
        return negative ? result : -result;
    }

    private static NumberFormatException forInputString(String s, int radix) {
        return new NumberFormatException("For input string: \"" + s + "\""
            + (radix == 10 ? "" : " under radix " + radix));
    }
}
