package java.lang;

/** Natives read value, offset and count by position: keep this field order. */
public final class String {
    private char[] value;
    private int offset;
    private int count;

    public String() {
        value = new char[0];
    }

    public String(char[] chars) {
        this(chars, 0, chars.length);
    }

    public String(char[] chars, int start, int length) {
        if (start < 0 || length < 0 || start > chars.length - length) {
            throw new StringIndexOutOfBoundsException();
        }
        value = new char[length];
        for (int i = 0; i < length; i++) {
            value[i] = chars[start + i];
        }
        count = length;
    }

    String(int offset, int count, char[] value) {
        this.value = value;
        this.offset = offset;
        this.count = count;
    }

    /** The one shared instance with these characters. */
    public native String intern();

    public int length() {
        return count;
    }

    public char charAt(int index) {
        if (index < 0 || index >= count) {
            throw new StringIndexOutOfBoundsException(Integer.toString(index));
        }
        return value[offset + index];
    }

    public boolean equals(Object other) {
        if (this == other) {
            return true;
        }
        if (!(other instanceof String)) {
            return false;
        }
        String s = (String) other;
        if (s.count != count) {
            return false;
        }
        for (int i = 0; i < count; i++) {
            if (value[offset + i] != s.value[s.offset + i]) {
                return false;
            }
        }
        return true;
    }

    public int hashCode() {
        int h = 0;
        for (int i = 0; i < count; i++) {
            h = 31 * h + value[offset + i];
        }
        return h;
    }

    public int indexOf(int ch) {
        for (int i = 0; i < count; i++) {
            if (value[offset + i] == ch) {
                return i;
            }
        }
        return -1;
    }

    public String substring(int begin) {
        return substring(begin, count);
    }

    public String substring(int begin, int end) {
        if (begin < 0 || end > count || begin > end) {
            throw new StringIndexOutOfBoundsException();
        }
        return new String(offset + begin, end - begin, value);
    }

    public void getChars(int begin, int end, char[] dst, int dstBegin) {
        if (begin < 0 || end > count || begin > end) {
            throw new StringIndexOutOfBoundsException();
        }
        for (int i = begin; i < end; i++) {
            dst[dstBegin + i - begin] = value[offset + i];
        }
    }

    public char[] toCharArray() {
        char[] chars = new char[count];
        getChars(0, count, chars, 0);
        return chars;
    }

    public String toString() {
        return this;
    }

    public static String valueOf(Object obj) {
        return obj == null ? "null" : obj.toString();
    }

    public static String valueOf(int i) {
        return Integer.toString(i);
    }

    public static String valueOf(char c) {
        return new String(new char[] {c});
    }

    public static String valueOf(boolean b) {
        return b ? "true" : "false";
    }
}
