package javax.bluetooth;

/** A 128-bit universally unique identifier; short forms sit in the Bluetooth base UUID. */
public class UUID {
    private static final String BASE_TAIL = "00001000800000805F9B34FB";

    /** 32 upper-case hexadecimal digits. */
    private final String digits;

    public UUID(long uuidValue) {
        if (uuidValue < 0 || uuidValue > 0xFFFFFFFFL) {
            throw new IllegalArgumentException("not a 16- or 32-bit UUID: " + uuidValue);
        }
        digits = pad(Long.toString(uuidValue, 16), 8) + BASE_TAIL;
    }

    public UUID(String uuidValue, boolean shortUUID) {
        if (uuidValue == null) {
            throw new NullPointerException("uuidValue");
        }
        int length = uuidValue.length();
        if (length == 0 || length > (shortUUID ? 8 : 32)) {
            throw new IllegalArgumentException("bad UUID length: " + uuidValue);
        }
        for (int i = 0; i < length; i++) {
            if (Character.digit(uuidValue.charAt(i), 16) < 0) {
                throw new NumberFormatException("not hexadecimal: " + uuidValue);
            }
        }
        String upper = uuidValue.toUpperCase();
        digits = shortUUID ? pad(upper, 8) + BASE_TAIL : pad(upper, 32);
    }

    private static String pad(String text, int width) {
        StringBuffer padded = new StringBuffer(width);
        for (int i = text.length(); i < width; i++) {
            padded.append('0');
        }
        return padded.append(text.toUpperCase()).toString();
    }

    /** The digits without leading zeros. */
    public String toString() {
        int start = 0;
        while (start < digits.length() - 1 && digits.charAt(start) == '0') {
            start++;
        }
        return digits.substring(start);
    }

    public boolean equals(Object value) {
        return value instanceof UUID && ((UUID) value).digits.equals(digits);
    }

    public int hashCode() {
        return digits.hashCode();
    }
}
