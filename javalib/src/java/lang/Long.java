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

    public boolean equals(Object obj) {
        return obj instanceof Long && ((Long) obj).value == value;
    }

    public int hashCode() {
        return (int) (value ^ (value >>> 32));
    }

    public String toString() {
        return toString(value);
    }

    public static String toString(long l) {
        char[] buf = new char[20];
        boolean negative = l < 0;
        int at = 19;
        if (!negative) {
            l = -l;
        }
        while (l <= -10) {
            buf[at--] = (char) ('0' - (l % 10));
            l = l / 10;
        }
        buf[at] = (char) ('0' - l);
        if (negative) {
            buf[--at] = '-';
        }
        return new String(buf, at, 20 - at);
    }
}
