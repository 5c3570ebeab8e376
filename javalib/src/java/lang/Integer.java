package java.lang;

public final class Integer {
    public static final int MIN_VALUE = 0x80000000;
    public static final int MAX_VALUE = 0x7fffffff;

    private final int value;

    public Integer(int value) {
        this.value = value;
    }

    public int intValue() {
        return value;
    }

    public boolean equals(Object obj) {
        return obj instanceof Integer && ((Integer) obj).value == value;
    }

    public int hashCode() {
        return value;
    }

    public String toString() {
        return toString(value);
    }

    public static String toString(int i) {
        return toString(i, 10);
    }

    public static String toString(int i, int radix) {
        if (radix < 2 || radix > 36) {
            radix = 10;
        }
        char[] buf = new char[33];
        boolean negative = i < 0;
        int at = 32;
        if (!negative) {
            i = -i;
        }
        // Digits are taken from the negative value so that MIN_VALUE needs no special case.
        while (i <= -radix) {
            buf[at--] = Character.forDigit(-(i % radix), radix);
            i = i / radix;
        }
        buf[at] = Character.forDigit(-i, radix);
        if (negative) {
            buf[--at] = '-';
        }
        return new String(buf, at, 33 - at);
    }

    public static String toHexString(int i) {
        char[] buf = new char[8];
        int at = 8;
        do {
            buf[--at] = Character.forDigit(i & 15, 16);
            i >>>= 4;
        } while (i != 0);
        return new String(buf, at, 8 - at);
    }

    public static String toOctalString(int i) {
        return toUnsignedString(i, 3);
    }

    public static String toBinaryString(int i) {
        return toUnsignedString(i, 1);
    }

    private static String toUnsignedString(int i, int shift) {
        char[] buf = new char[32];
        int at = 32;
        int mask = (1 << shift) - 1;
        do {
            buf[--at] = Character.forDigit(i & mask, 1 << shift);
            i >>>= shift;
        } while (i != 0);
        return new String(buf, at, 32 - at);
    }

    public static int parseInt(String s) throws NumberFormatException {
        return parseInt(s, 10);
    }

    /** An optional sign, then digits of radix; anything else or overflow: NumberFormatException. */
    public static int parseInt(String s, int radix) throws NumberFormatException {
        long value = Long.parse(s, radix, MIN_VALUE, MAX_VALUE);
        return (int) value;
    }

    public static Integer valueOf(String s) throws NumberFormatException {
        return new Integer(parseInt(s, 10));
    }

    public static Integer valueOf(String s, int radix) throws NumberFormatException {
        return new Integer(parseInt(s, radix));
    }

    public byte byteValue() {
        return (byte) value;
    }

    public short shortValue() {
        return (short) value;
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
}
