package java.lang;

import com.sun.cldc.i18n.Helper;
import java.io.UnsupportedEncodingException;

/**
 * Immutable text: value[offset] to value[offset + count - 1]. Several Strings may share
 * one array (substring, trim, StringBuffer.toString), so no String ever writes into
 * its array. Natives read value, offset and count by position: keep this field order.
 */
public final class String {
    private char[] value;
    private int offset;
    private int count;

    public String() {
        value = new char[0];
    }

    public String(String original) {
        value = original.value;
        offset = original.offset;
        count = original.count;
    }

    public String(char[] value) {
        this(value, 0, value.length);
    }

    public String(char[] value, int offset, int count) {
        if (offset < 0 || count < 0 || offset > value.length - count) {
            throw new StringIndexOutOfBoundsException();
        }
        this.value = new char[count];
        System.arraycopy(value, offset, this.value, 0, count);
        this.count = count;
    }

    public String(byte[] bytes, int off, int len, String enc) throws UnsupportedEncodingException {
        this(Helper.byteToCharArray(checkRange(bytes, off, len), off, len, enc));
    }

    public String(byte[] bytes, String enc) throws UnsupportedEncodingException {
        this(bytes, 0, bytes.length, enc);
    }

    public String(byte[] bytes, int off, int len) {
        this(decodeDefault(checkRange(bytes, off, len), off, len));
    }

    private static byte[] checkRange(byte[] bytes, int off, int len) {
        if (off < 0 || len < 0 || off > bytes.length - len) {
            throw new StringIndexOutOfBoundsException();
        }
        return bytes;
    }

    public String(byte[] bytes) {
        this(bytes, 0, bytes.length);
    }

    public String(StringBuffer buffer) {
        newString(buffer);
    }

    /** Shares chars from offset; only for arrays no one writes any more. */
    String(int offset, int count, char[] value) {
        this.value = value;
        this.offset = offset;
        this.count = count;
    }

    private static StringIndexOutOfBoundsException outOfRange(int index) {
        return new StringIndexOutOfBoundsException("String index out of range: " + index);
    }

    private static char[] decodeDefault(byte[] bytes, int off, int len) {
        try {
            return Helper.byteToCharArray(bytes, off, len, Helper.getDefaultEncoding());
        } catch (UnsupportedEncodingException e) {
            throw new RuntimeException(e.getMessage());
        }
    }

    /** Takes over the buffer's array and count; the buffer copies before it changes them. */
    private native String newString(StringBuffer buffer);

    public int length() {
        return count;
    }

    public native char charAt(int index);

    public void getChars(int srcBegin, int srcEnd, char[] dst, int dstBegin) {
        if (srcBegin < 0) {
            throw outOfRange(srcBegin);
        }
        if (srcEnd > count) {
            throw outOfRange(srcEnd);
        }
        if (srcBegin > srcEnd) {
            throw outOfRange(srcEnd - srcBegin);
        }
        System.arraycopy(value, offset + srcBegin, dst, dstBegin, srcEnd - srcBegin);
    }

    public byte[] getBytes(String enc) throws UnsupportedEncodingException {
        return Helper.charToByteArray(value, offset, count, enc);
    }

    public byte[] getBytes() {
        try {
            return Helper.charToByteArray(value, offset, count, Helper.getDefaultEncoding());
        } catch (UnsupportedEncodingException e) {
            throw new RuntimeException(e.getMessage());
        }
    }

    public native boolean equals(Object anObject);

    public boolean equalsIgnoreCase(String anotherString) {
        return anotherString != null && anotherString.count == count
            && regionMatches(true, 0, anotherString, 0, count);
    }

    public native int compareTo(String anotherString);

    public boolean regionMatches(int toffset, String other, int ooffset, int len) {
        return regionMatches(false, toffset, other, ooffset, len);
    }

    public native boolean regionMatches(boolean ignoreCase, int toffset, String other, int ooffset, int len);

    public native boolean startsWith(String prefix, int toffset);

    public boolean startsWith(String prefix) {
        return startsWith(prefix, 0);
    }

    public boolean endsWith(String suffix) {
        return startsWith(suffix, count - suffix.count);
    }

    public native int hashCode();

    public native int indexOf(int ch);

    public native int indexOf(int ch, int fromIndex);

    public int lastIndexOf(int ch) {
        return lastIndexOfChar(ch, count - 1);
    }

    public int lastIndexOf(int ch, int fromIndex) {
        return lastIndexOfChar(ch, fromIndex);
    }

    private native int lastIndexOfChar(int ch, int fromIndex);

    public int indexOf(String str) {
        return indexOfString(str, 0);
    }

    public int indexOf(String str, int fromIndex) {
        return indexOfString(str, fromIndex);
    }

    private native int indexOfString(String str, int fromIndex);

    public String substring(int beginIndex) {
        return substring(beginIndex, count);
    }

    public String substring(int beginIndex, int endIndex) {
        if (beginIndex < 0) {
            throw outOfRange(beginIndex);
        }
        if (endIndex > count) {
            throw outOfRange(endIndex);
        }
        if (beginIndex > endIndex) {
            throw outOfRange(endIndex - beginIndex);
        }
        if (beginIndex == 0 && endIndex == count) {
            return this;
        }
        return new String(offset + beginIndex, endIndex - beginIndex, value);
    }

    public String concat(String str) {
        int otherLength = str.count;
        if (otherLength == 0) {
            return this;
        }
        char[] chars = new char[count + otherLength];
        System.arraycopy(value, offset, chars, 0, count);
        System.arraycopy(str.value, str.offset, chars, count, otherLength);
        return new String(0, chars.length, chars);
    }

    public native String replace(char oldChar, char newChar);

    /** Only ISO-8859-1 letters change case. */
    public native String toLowerCase();

    public native String toUpperCase();

    public native String trim();

    public String toString() {
        return this;
    }

    public char[] toCharArray() {
        char[] chars = new char[count];
        System.arraycopy(value, offset, chars, 0, count);
        return chars;
    }

    public static String valueOf(Object obj) {
        return obj == null ? "null" : obj.toString();
    }

    public static String valueOf(char[] data) {
        return new String(data);
    }

    public static String valueOf(char[] data, int offset, int count) {
        return new String(data, offset, count);
    }

    public static String valueOf(boolean b) {
        return b ? "true" : "false";
    }

    public static String valueOf(char c) {
        char[] chars = {c};
        return new String(0, 1, chars);
    }

    public static String valueOf(int i) {
        return Integer.toString(i);
    }

    public static String valueOf(long l) {
        return Long.toString(l);
    }

    public static String valueOf(float f) {
        return Float.toString(f);
    }

    public static String valueOf(double d) {
        return Double.toString(d);
    }

    /** The one shared instance with these characters. */
    public native String intern();
}
