package com.ombrel.util;

/** ASCII case conversion: only 'A' to 'Z' and 'a' to 'z' change, every other character stays. */
public final class Case {
    private Case() {
    }

    /** null for null; the same String when nothing changes. */
    public static native String toLower(String s);

    /** null for null; the same String when nothing changes. */
    public static String toUpper(String s) {
        return convert(s, 'a', 'z', -32);
    }

    private static String convert(String s, char first, char last, int shift) {
        if (s == null) {
            return null;
        }
        int n = s.length();
        int i = 0;
        while (i < n && (s.charAt(i) < first || s.charAt(i) > last)) {
            i++;
        }
        if (i == n) {
            return s;
        }
        char[] chars = s.toCharArray();
        for (; i < n; i++) {
            if (chars[i] >= first && chars[i] <= last) {
                chars[i] = (char) (chars[i] + shift);
            }
        }
        return new String(chars);
    }
}
