package java.lang;

import com.sun.cldc.i18n.uclc.DefaultCaseConverter;

public final class Character {
    public static final int MIN_RADIX = 2;
    public static final int MAX_RADIX = 36;
    public static final char MIN_VALUE = '\u0000';
    public static final char MAX_VALUE = '\uffff';

    private final char value;

    public Character(char value) {
        this.value = value;
    }

    public char charValue() {
        return value;
    }

    public boolean equals(Object obj) {
        return obj instanceof Character && ((Character) obj).value == value;
    }

    public int hashCode() {
        return value;
    }

    public String toString() {
        return String.valueOf(value);
    }

    public static boolean isLowerCase(char ch) {
        return DefaultCaseConverter.isLowerCase(ch);
    }

    public static boolean isUpperCase(char ch) {
        return DefaultCaseConverter.isUpperCase(ch);
    }

    public static boolean isDigit(char ch) {
        return DefaultCaseConverter.isDigit(ch);
    }

    public static char toLowerCase(char ch) {
        return DefaultCaseConverter.toLowerCase(ch);
    }

    public static char toUpperCase(char ch) {
        return DefaultCaseConverter.toUpperCase(ch);
    }

    public static int digit(char ch, int radix) {
        return DefaultCaseConverter.digit(ch, radix);
    }

    public static char forDigit(int digit, int radix) {
        if (digit < 0 || digit >= radix || radix < MIN_RADIX || radix > MAX_RADIX) {
            return '\u0000';
        }
        return (char) (digit < 10 ? '0' + digit : 'a' + digit - 10);
    }
}
