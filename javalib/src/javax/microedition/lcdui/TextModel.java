package javax.microedition.lcdui;

/**
 * The text, maximum size and constraints shared by TextField and TextBox, with the
 * checks MIDP asks for: a size above 0, a text no longer than the maximum, constraints
 * of a known kind and a text the kind accepts, whether it comes from the constructor,
 * setString, setChars, insert, delete or the input-method window. Entering text with
 * the keys is the input method's.
 */
final class TextModel {
    private static final int MODIFIERS = 0x3F0000;
    private StringBuffer text = new StringBuffer();
    private int maxSize;
    private int constraints;
    private int caret;

    TextModel(String text, int maxSize, int constraints) {
        setMaxSize(maxSize);
        setConstraints(constraints);
        setString(text);
    }

    private static void checkConstraints(int constraints) {
        int kind = constraints & TextField.CONSTRAINT_MASK;
        if (kind < TextField.ANY || kind > TextField.DECIMAL || (constraints & ~(TextField.CONSTRAINT_MASK | MODIFIERS)) != 0) {
            throw new IllegalArgumentException();
        }
    }

    /**
     * Whether a text passes the constraint kind, as the handset checks entered text: NUMERIC
     * digits with "-" only first; DECIMAL the same with at most one "." and, with the
     * ".", at least one digit; PHONENUMBER digits and "#()*+,-P"; EMAILADDR and URL no
     * line break, no-break space, half-width katakana or pictograph. "-" alone passes
     * NUMERIC and DECIMAL, so that a number can be typed from its sign.
     */
    private boolean fits(String s) {
        switch (constraints & TextField.CONSTRAINT_MASK) {
        case TextField.NUMERIC:
            return signedDigits(s, false);
        case TextField.DECIMAL:
            return signedDigits(s, true);
        case TextField.PHONENUMBER:
            return phoneNumber(s);
        case TextField.EMAILADDR:
        case TextField.URL:
            return mailOrUrl(s);
        default:
            return true;
        }
    }

    private static boolean signedDigits(String s, boolean decimal) {
        boolean dot = false;
        boolean digit = false;
        for (int i = 0; i < s.length(); ++i) {
            char c = s.charAt(i);
            if (c >= '0' && c <= '9') {
                digit = true;
            } else if (c == '-' && i == 0) {
                continue;
            } else if (c == '.' && decimal && !dot) {
                dot = true;
            } else {
                return false;
            }
        }
        return !dot || digit;
    }

    private static boolean phoneNumber(String s) {
        for (int i = 0; i < s.length(); ++i) {
            char c = s.charAt(i);
            if ((c < '0' || c > '9') && "#()*+,-P".indexOf(c) < 0) {
                return false;
            }
        }
        return true;
    }

    private static boolean mailOrUrl(String s) {
        for (int i = 0; i < s.length(); ++i) {
            char c = s.charAt(i);
            // Pictographs: U+E001 to U+E05E, U+E101 to U+E15E and so on up to U+E55E.
            int cell = c & 0xFF;
            boolean pictograph = c >= 0xE000 && c <= 0xE5FF && cell >= 0x01 && cell <= 0x5E;
            if (c == '\n' || c == '\r' || c == 0x00A0 || (c >= 0xFF61 && c <= 0xFF9F) || pictograph) {
                return false;
            }
        }
        return true;
    }

    String getString() {
        return text.toString();
    }

    void setString(String s) {
        String next = s == null ? "" : s;
        if (next.length() > maxSize || !fits(next)) {
            throw new IllegalArgumentException();
        }
        text = new StringBuffer(next);
        caret = next.length();
    }

    int getChars(char[] data) {
        if (data == null) {
            throw new NullPointerException();
        }
        if (data.length < text.length()) {
            throw new ArrayIndexOutOfBoundsException();
        }
        text.getChars(0, text.length(), data, 0);
        return text.length();
    }

    void setChars(char[] data, int offset, int length) {
        if (data == null) {
            setString(null);
            return;
        }
        if (offset < 0 || length < 0 || offset > data.length - length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        setString(new String(data, offset, length));
    }

    void insert(String src, int position) {
        if (src == null) {
            throw new NullPointerException();
        }
        int at = Math.max(0, Math.min(position, text.length()));
        StringBuffer next = new StringBuffer(text.toString());
        next.insert(at, src);
        setString(next.toString());
        caret = at + src.length();
    }

    void insert(char[] data, int offset, int length, int position) {
        if (data == null) {
            throw new NullPointerException();
        }
        if (offset < 0 || length < 0 || offset > data.length - length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        insert(new String(data, offset, length), position);
    }

    void delete(int offset, int length) {
        if (offset < 0 || length < 0 || offset > text.length() - length) {
            throw new StringIndexOutOfBoundsException();
        }
        String s = text.toString();
        setString(s.substring(0, offset) + s.substring(offset + length));
        caret = offset;
    }

    int getMaxSize() {
        return maxSize;
    }

    int setMaxSize(int max) {
        if (max <= 0) {
            throw new IllegalArgumentException();
        }
        if (text.length() > max) {
            String cut = text.toString().substring(0, max);
            if (!fits(cut)) {
                throw new IllegalArgumentException();
            }
            text = new StringBuffer(cut);
            caret = Math.min(caret, max);
        }
        maxSize = max;
        return max;
    }

    int size() {
        return text.length();
    }

    int getCaretPosition() {
        return caret;
    }

    void setConstraints(int c) {
        checkConstraints(c);
        constraints = c;
        if (!fits(text.toString())) {
            text = new StringBuffer();
            caret = 0;
        }
    }

    int getConstraints() {
        return constraints;
    }
}
