package com.sun.cldc.i18n.uclc;

/**
 * Case and digit rules of the handset: ASCII, Latin-1 and Latin Extended-A, basic Greek
 * and Cyrillic, and the full-width Latin letters and digits of Japanese text. Other
 * characters have no case.
 */
public class DefaultCaseConverter {
    public DefaultCaseConverter() {
    }

    public static boolean isLowerCase(char ch) {
        if (ch < 0x80) {
            return ch >= 'a' && ch <= 'z';
        }
        if (ch < 0x100) {
            return ch == 0xAA || ch == 0xB5 || ch == 0xBA || (ch >= 0xDF && ch != 0xF7);
        }
        if (ch < 0x180) {
            return extendedA(ch) > 0 || ch == 0x131 || ch == 0x138 || ch == 0x149 || ch == 0x17F;
        }
        if (ch >= 0x386 && ch <= 0x3CE) {
            return ch >= 0x3AC || ch == 0x390;
        }
        return (ch >= 0x430 && ch <= 0x45F)
            || (ch >= 0xFF41 && ch <= 0xFF5A);
    }

    public static boolean isUpperCase(char ch) {
        if (ch < 0x80) {
            return ch >= 'A' && ch <= 'Z';
        }
        if (ch < 0x100) {
            return ch >= 0xC0 && ch <= 0xDE && ch != 0xD7;
        }
        if (ch < 0x180) {
            return extendedA(ch) < 0 || ch == 0x130 || ch == 0x178;
        }
        if (ch >= 0x386 && ch <= 0x3AB) {
            return ch != 0x387 && ch != 0x38B && ch != 0x38D && ch != 0x390 && ch != 0x3A2;
        }
        return (ch >= 0x400 && ch <= 0x42F)
            || (ch >= 0xFF21 && ch <= 0xFF3A);
    }

    /**
     * In Latin Extended-A: -1 for the capital of a pair, 1 for its small letter, 0 for
     * the letters without a partner there (U+0130, U+0131, U+0138, U+0149, U+0178, U+017F).
     */
    private static final String GREEK_CAPITALS = "\u0386\u0388\u0389\u038A\u038C\u038E\u038F";
    private static final String GREEK_SMALLS = "\u03AC\u03AD\u03AE\u03AF\u03CC\u03CD\u03CE";

    private static int extendedA(char ch) {
        if (ch == 0x130 || ch == 0x131 || ch == 0x138 || ch == 0x149 || ch == 0x178 || ch == 0x17F) {
            return 0;
        }
        boolean evenCapital = ch < 0x138 || (ch >= 0x14A && ch < 0x178);
        boolean even = (ch & 1) == 0;
        return even == evenCapital ? -1 : 1;
    }

    public static char toLowerCase(char ch) {
        if (ch == 0x130) {
            return 'i';
        }
        if (ch == 0x178) {
            return 0xFF;
        }
        if (!isUpperCase(ch)) {
            return ch;
        }
        if (ch >= 0x100 && ch < 0x180) {
            return (char) (ch + 1);
        }
        if (ch < 0x100) {
            return (char) (ch + 0x20);
        }
        if (ch < 0x391) {
            return GREEK_SMALLS.charAt(GREEK_CAPITALS.indexOf(ch));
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
        if (ch == 0x131) {
            return 'I';
        }
        if (ch == 0x17F) {
            return 'S';
        }
        if (!isLowerCase(ch)) {
            return ch;
        }
        if (ch >= 0x100 && ch < 0x180) {
            return extendedA(ch) > 0 ? (char) (ch - 1) : ch;
        }
        if (ch < 0x100) {
            if (ch == 0xB5) {
                return 0x39C;
            }
            if (ch == 0xDF || ch == 0xAA || ch == 0xBA) {
                return ch;
            }
            if (ch == 0xFF) {
                return 0x178;
            }
            return (char) (ch - 0x20);
        }
        if (ch == 0x390 || ch == 0x3B0) {
            return ch;
        }
        if (ch >= 0x3AC && ch <= 0x3CE) {
            int i = GREEK_SMALLS.indexOf(ch);
            if (i >= 0) {
                return GREEK_CAPITALS.charAt(i);
            }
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
