package java.lang;

/** Natives read value, count and shared by position: keep this field order. */
public final class StringBuffer {
    private char[] value;
    private int count;
    private boolean shared;

    public StringBuffer() {
        this(16);
    }

    public StringBuffer(int length) {
        value = new char[length];
    }

    public StringBuffer(String str) {
        this(str.length() + 16);
        append(str);
    }

    public int length() {
        return count;
    }

    private void ensureCapacity(int minimum) {
        if (minimum > value.length || shared) {
            int capacity = (value.length + 1) * 2;
            if (capacity < minimum) {
                capacity = minimum;
            }
            char[] grown = new char[capacity];
            for (int i = 0; i < count; i++) {
                grown[i] = value[i];
            }
            value = grown;
            shared = false;
        }
    }

    public StringBuffer append(String str) {
        if (str == null) {
            str = "null";
        }
        int length = str.length();
        ensureCapacity(count + length);
        str.getChars(0, length, value, count);
        count += length;
        return this;
    }

    public StringBuffer append(Object obj) {
        return append(String.valueOf(obj));
    }

    public StringBuffer append(char c) {
        ensureCapacity(count + 1);
        value[count++] = c;
        return this;
    }

    public StringBuffer append(int i) {
        return append(Integer.toString(i));
    }

    public StringBuffer append(long l) {
        return append(Long.toString(l));
    }

    public StringBuffer append(boolean b) {
        return append(b ? "true" : "false");
    }

    public String toString() {
        return new String(value, 0, count);
    }
}
