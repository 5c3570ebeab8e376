package com.sun.cldc.i18n.uclc;

/**
 * Case and digit rules of the handset: ASCII and Latin-1, basic Greek and Cyrillic, and
 * the full-width Latin letters and digits of Japanese text.
 */
public class DefaultCaseConverter {
    public DefaultCaseConverter() {
    }

    public static boolean isLowerCase(char ch) {
        if (ch < 0x80) {
            return ch >= 'a' && ch <= 'z';
        }
        if (ch < 0x100) {
            return ch == 0xB5 || (ch >= 0xDF && ch != 0xF7);
        }
        return (ch >= 0x3B1 && ch <= 0x3C9) || (ch >= 0x430 && ch <= 0x45F)
            || (ch >= 0xFF41 && ch <= 0xFF5A);
    }

    public static boolean isUpperCase(char ch) {
        if (ch < 0x80) {
            return ch >= 'A' && ch <= 'Z';
        }
        if (ch < 0x100) {
            return ch >= 0xC0 && ch <= 0xDE && ch != 0xD7;
        }
        return (ch >= 0x391 && ch <= 0x3A9 && ch != 0x3A2) || (ch >= 0x400 && ch <= 0x42F)
            || (ch >= 0xFF21 && ch <= 0xFF3A);
    }

    public static char toLowerCase(char ch) {
        if (!isUpperCase(ch)) {
            return ch;
        }
        if (ch < 0x100) {
            return (char) (ch + 0x20);
        }
        if (ch < 0x400) {
            return (char) (ch + 0x20);
        }
        if (ch < 0x410) {
            return (char) (ch + 0x50);
        }
        if (ch < 0x430) {
            return (char) (ch + 0x20);
        }
        return (char) (ch + 0x20);
    }

    public static char toUpperCase(char ch) {
        if (!isLowerCase(ch)) {
            return ch;
        }
        if (ch < 0x100) {
            if (ch == 0xB5) {
                return 0x39C;
            }
            if (ch == 0xDF) {
                return ch;
            }
            if (ch == 0xFF) {
                return 0x178;
            }
            return (char) (ch - 0x20);
        }
        if (ch < 0x3CA) {
            return ch == 0x3C2 ? 0x3A3 : (char) (ch - 0x20);
        }
        if (ch >= 0x450 && ch <= 0x45F) {
            return (char) (ch - 0x50);
        }
        return (char) (ch - 0x20);
    }

    public static boolean isDigit(char ch) {
        return (ch >= '0' && ch <= '9') || (ch >= 0xFF10 && ch <= 0xFF19)
            || (ch >= 0x660 && ch <= 0x669) || (ch >= 0x6F0 && ch <= 0x6F9)
            || (ch >= 0x966 && ch <= 0x96F);
    }

    /** The value of ch as a digit of radix, or -1. */
    public static int digit(char ch, int radix) {
        if (radix < 2 || radix > 36) {
            return -1;
        }
        int value = -1;
        if (ch >= '0' && ch <= '9') {
            value = ch - '0';
        } else if (ch >= 'a' && ch <= 'z') {
            value = ch - 'a' + 10;
        } else if (ch >= 'A' && ch <= 'Z') {
            value = ch - 'A' + 10;
        } else if (ch >= 0xFF10 && ch <= 0xFF19) {
            value = ch - 0xFF10;
        } else if (ch >= 0xFF41 && ch <= 0xFF5A) {
            value = ch - 0xFF41 + 10;
        } else if (ch >= 0xFF21 && ch <= 0xFF3A) {
            value = ch - 0xFF21 + 10;
        } else if (ch >= 0x660 && ch <= 0x669) {
            value = ch - 0x660;
        } else if (ch >= 0x6F0 && ch <= 0x6F9) {
            value = ch - 0x6F0;
        } else if (ch >= 0x966 && ch <= 0x96F) {
            value = ch - 0x966;
        }
        return value < radix ? value : -1;
    }
}
